#include "Ui_messagebox.h"

#include "Logo.h"
#include "ResStringManager.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

namespace {
MessageBoxRecorder& recorder()
{
    static MessageBoxRecorder r;
    return r;
}

QStyle::StandardPixmap iconPicture(int icon)
{
    switch (icon) {
    case 1:
        return QStyle::SP_MessageBoxInformation;
    case 2:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 118;
constexpr int kLabelTop = 61;
constexpr int kLabelTopNoButtons = 73;
} // namespace

TMessageBoxForm::TMessageBoxForm(QWidget* owner, int icon, MsgButtonMode mode)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      icon_(icon), mode_(mode)
{
    setObjectName(QStringLiteral("TMessageBoxForm"));
    setFixedSize(Width, Height);

    CaptionImage = new QLabel(this);
    CaptionImage->setObjectName(QStringLiteral("CaptionImage"));
    CaptionImage->setGeometry(0, 0, Width, 25);
    CaptionImage->setStyleSheet(QStringLiteral("background: #1f6fd1;"));

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setGeometry(5, 4, 80, 17);
    LogoImage->setPixmap(LoadLogo(LogoKind::Small));

    ImImage_Close = new QToolButton(this);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    ImImage_Close->setGeometry(Width - 19, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));
    ImImage_Close->setAutoRaise(true);
    connect(ImImage_Close, &QToolButton::clicked, this, [this] { buttonPressed(2); });

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(10, 40, 32, 32);
    if (icon >= 1 && icon <= 5)
        IconImage->setPixmap(style()->standardIcon(iconPicture(icon)).pixmap(32, 32));
    else
        IconImage->hide();

    MessageStrLabel = new QLabel(this);
    MessageStrLabel->setObjectName(QStringLiteral("MessageStrLabel"));
    MessageStrLabel->setGeometry(46, mode == MsgButtonMode::MSG_BUTTON_NO ? kLabelTopNoButtons : kLabelTop,
                                 184, 49);
    MessageStrLabel->setAlignment(Qt::AlignCenter);
    MessageStrLabel->hide();

    MessageMemo = new QTextEdit(this);
    MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
    MessageMemo->setGeometry(46, 34, 184, 78);
    MessageMemo->setReadOnly(true);
    MessageMemo->setFrameShape(QFrame::NoFrame);
    MessageMemo->setFocusPolicy(Qt::NoFocus);
    MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MessageMemo->hide();

    // Button captions by icon: 4 and 5 ask differently worded questions.
    const char* first = icon == 4 ? "PUB_BTN_STR_YES_SHI" : "PUB_CAP_STR_YES";
    const char* second = icon == 4   ? "PUB_BTN_STR_NO_FOU"
                         : icon == 5 ? "PUB_BTN_STR_NO_BACK"
                                     : "PUB_CAP_STR_CANCLE";
    OkImButton = new QPushButton(LangText(first), this);
    OkImButton->setObjectName(QStringLiteral("OkImButton"));
    OkImButton->setDefault(true);
    CancleImButton = new QPushButton(LangText(second), this);
    CancleImButton->setObjectName(QStringLiteral("CancleImButton"));
    connect(OkImButton, &QPushButton::clicked, this, [this] { buttonPressed(1); });
    connect(CancleImButton, &QPushButton::clicked, this, [this] { buttonPressed(2); });
    layoutButtons();
}

void TMessageBoxForm::layoutButtons()
{
    const bool two = mode_ == MsgButtonMode::MSG_BUTTON_DOUBLE;
    const bool none = mode_ == MsgButtonMode::MSG_BUTTON_NO;
    OkImButton->setVisible(!none);
    CancleImButton->setVisible(two);
    ImImage_Close->setVisible(!none);
    if (two) {
        OkImButton->setGeometry(Width / 2 - kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight);
        CancleImButton->setGeometry(Width / 2 + 8, kButtonTop, kButtonWidth, kButtonHeight);
    } else {
        OkImButton->setGeometry((Width - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
    }
}

void TMessageBoxForm::setText(const QString& text)
{
    text_ = text;
    const bool shortText = text.toUtf8().size() < LabelLimitBytes;
    MessageStrLabel->setVisible(shortText);
    MessageMemo->setVisible(!shortText);
    if (shortText) {
        MessageStrLabel->setText(text);
        MessageMemo->clear();
    } else {
        MessageMemo->setPlainText(text);
        MessageMemo->setAlignment(Qt::AlignCenter);
        MessageStrLabel->clear();
    }
}

void TMessageBoxForm::buttonPressed(int result)
{
    switch (mode_) {
    case MsgButtonMode::MSG_BUTTON_NOMODAL:
        emit closeNotice();
        break;
    case MsgButtonMode::MSG_NONE_MODAL:
        close();
        break;
    default:
        done(result);
    }
}

int TMessageBoxForm::runModal()
{
    if (recorder())
        return recorder()(*this);
    return exec();
}

void SetMessageBoxRecorder(MessageBoxRecorder r)
{
    recorder() = std::move(r);
}

void ShowMessage(QWidget* owner, const QString& text, int icon)
{
    TMessageBoxForm box(owner, icon, MsgButtonMode::MSG_BUTTON_SINGLE);
    box.setText(text);
    box.runModal();
}

int Ask(QWidget* owner, const QString& text, int icon)
{
    TMessageBoxForm box(owner, icon, MsgButtonMode::MSG_BUTTON_DOUBLE);
    box.setText(text);
    return box.runModal() == 1 ? 1 : 2;
}

TMessageBoxForm* CreateBox(QWidget* owner, int icon, MsgButtonMode mode)
{
    return new TMessageBoxForm(owner, icon, mode);
}
