#include "network/Ui_statuswindow.h"

#include "widgets/DesignColors.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 300;
constexpr int kHeight = 80;
} // namespace

TStatusWindow::TStatusWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), owner_(owner)
{
    setObjectName(QStringLiteral("TStatusWindow"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    design::fillBackground(*this);
    setStyleSheet(QStringLiteral("#TStatusWindow { border: 1px solid #808080; }"));
    Label_Text = new QLabel(this);
    Label_Text->setObjectName(QStringLiteral("Label_Text"));
    Label_Text->setAlignment(Qt::AlignCenter);
    Label_Text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Label_Text);
}

void TStatusWindow::ShowStatusWindow(int kind, const QString& text)
{
    kind_ = kind;
    Label_Text->setText(text);
    // Over the owner, or over the nearest window around it that shows.
    const QWidget* over = owner_;
    while (over && !over->isVisible())
        over = over->parentWidget();
    if (over) {
        const QPoint centre = over->mapToGlobal(over->rect().center());
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    // Shown without a loop of its own: the work's messages keep coming in.
    show();
    raise();
}

void TStatusWindow::CloseStatusWindow()
{
    kind_ = 0;
    closing_ = true;
    close();
    closing_ = false;
}

void TStatusWindow::closeEvent(QCloseEvent* event)
{
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void TStatusWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this window has nothing to cancel.
    event->accept();
}
