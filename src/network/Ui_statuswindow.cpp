/*
 * Shows a frameless, application-modal waiting window centred over its owner. The kind given to
 * ShowStatusWindow decides whether the cancel button shows and how tall the window is. The
 * cancelled signal is the user's only way to affect the work. Any close request that does not come
 * through CloseStatusWindow is refused.
 */
#include "network/Ui_statuswindow.h"

#include "config/ResStringManager.h"
#include "widgets/DesignColors.h"
#include "widgets/TImButton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 300;
constexpr int kHeight = 80;
constexpr int kHeightWithButton = 110;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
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
    CancelButton = makeImButton(this, "CancelButton", {0, 0, kButtonWidth, kButtonHeight});
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    CancelButton->setFixedSize(kButtonWidth, kButtonHeight);
    CancelButton->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Label_Text);
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    connect(CancelButton, &TImButton::clicked, this, &TStatusWindow::cancelled);
}

void TStatusWindow::ShowStatusWindow(int kind, const QString& text)
{
    kind_ = kind;
    Label_Text->setText(text);
    // A search gets the button and grows from 80 to 110 pixels high. Any other kind has no button.
    const bool cancellable = kind == Searching;
    CancelButton->setVisible(cancellable);
    setFixedSize(kWidth, cancellable ? kHeightWithButton : kHeight);
    // Over the owner, or over the nearest window around it that shows.
    const QWidget* over = owner_;
    while (over && !over->isVisible())
        over = over->parentWidget();
    // When no window up the chain is visible, the window keeps its last position.
    if (over) {
        const QPoint centre = over->mapToGlobal(over->rect().center());
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    // Shown without a loop of its own: the work's completions keep coming.
    show();
    raise();
}

void TStatusWindow::CloseStatusWindow()
{
    // Resetting the kind means an Escape reaching a closed window emits nothing.
    kind_ = 0;
    // The flag is set only around this close(), so closeEvent accepts just this one request.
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
    // Escape gives a search up; the registration has nothing to cancel.
    event->accept();
    if (event->key() == Qt::Key_Escape && kind_ == Searching)
        emit cancelled();
}
