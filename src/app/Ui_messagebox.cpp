#include "app/Ui_messagebox.h"

#include "app/BoxParts.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"

#include <QLabel>
#include <QStyle>
#include <QTextEdit>

namespace {
QStyle::StandardPixmap iconPicture(int icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case MsgIcon::Warning:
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

    BgImage = new TYbBackImage(this);
    BgImage->setObjectName(QStringLiteral("BgImage"));
    BgImage->setGeometry(0, 25, Width, Height - 25);

    const CaptionBar caption = CaptionBar::make(this, Width);
    CaptionImage = caption.image;
    LogoImage = caption.logo;

    ImImage_Close = new TImImage(CaptionImage);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    ImImage_Close->setGeometry(Width - 19, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));
    connect(ImImage_Close, &TImImage::clicked, this, [this] { buttonPressed(2); });

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(10, 40, 32, 32);
    if (MsgIcon::hasPicture(icon))
        IconImage->setPixmap(style()->standardIcon(iconPicture(icon)).pixmap(32, 32));
    else
        IconImage->hide();

    const BoxText text = BoxText::make(
        this, {46, mode == MsgButtonMode::MSG_BUTTON_NO ? kLabelTopNoButtons : kLabelTop, 184, 49}, {46, 34, 184, 78});
    MessageStrLabel = text.label;
    MessageMemo = text.memo;

    // Button captions by icon: two of the questions are worded differently.
    const char* first = icon == MsgIcon::QuestionYesNo ? "PUB_BTN_STR_YES_SHI" : "PUB_CAP_STR_YES";
    const char* second = icon == MsgIcon::QuestionYesNo  ? "PUB_BTN_STR_NO_FOU"
                         : icon == MsgIcon::QuestionBack ? "PUB_BTN_STR_NO_BACK"
                                                         : "PUB_CAP_STR_CANCLE";
    OkImButton = new TImButton(this);
    OkImButton->setObjectName(QStringLiteral("OkImButton"));
    OkImButton->setText(langText(first));
    CancleImButton = new TImButton(this);
    CancleImButton->setObjectName(QStringLiteral("CancleImButton"));
    CancleImButton->setText(langText(second));
    connect(OkImButton, &TImButton::clicked, this, [this] { buttonPressed(1); });
    connect(CancleImButton, &TImButton::clicked, this, [this] { buttonPressed(2); });
    layoutButtons();
    applySkin();
}

void TMessageBoxForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BgImage, "MESSAGEBOX.BGIMAGE");
    applySkinTo(CaptionImage, "MESSAGEBOX.CAPTIONIMAGE");
    applySkinTo(OkImButton, "MESSAGEBOX.BTOK");
    applySkinTo(CancleImButton, "MESSAGEBOX.BTCANCEL");
    applySkinTo(MessageStrLabel, "MESSAGEBOX.MESSAGESTRLABEL");
    applySkinTo(MessageMemo, "MESSAGEBOX.MESSAGEMEMO");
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
    BoxText{MessageStrLabel, MessageMemo}.show(text, text.toUtf8().size() < LabelLimitBytes);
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

TMessageBoxForm* createBox(QWidget* owner, int icon, MsgButtonMode mode)
{
    return new TMessageBoxForm(owner, icon, mode);
}
