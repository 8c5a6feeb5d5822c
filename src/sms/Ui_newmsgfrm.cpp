/*
 * Builds the corner popup for a new message, an incoming call or a notice. The constructor lays
 * out a title bar and a body panel by hand, then lets the look for the kind (look_) decide which
 * buttons show, whether the notice text takes the whole body and when the close timer fires. A
 * button click emits the popup's signal and then closes it. Closing stops the timer unless the
 * popup frees itself, and emits released for kinds that tell their release. The skin is applied
 * last, over the fallback palette colours.
 */
#include "sms/Ui_newmsgfrm.h"

#include "app/Logo.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TitleBarDrag.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

namespace {
constexpr int kTitleHeight = 22;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 62;
constexpr QRect kNumberPlace{56, 24, 114, 32};

QLabel* makeLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

// Every button starts hidden; the constructor shows only those the look asks for.
TImButton* makeButton(QWidget* parent, const char* name, const char* key, int left)
{
    auto* button = new TImButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(langText(key));
    button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    button->hide();
    return button;
}
} // namespace

TNewMsgForm::TNewMsgForm(int kind, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), kind_(kind),
      look_(newMsgLook(kind))
{
    setObjectName(QStringLiteral("TNewMsgForm"));
    setFixedSize(Width, Height);
    // It must not take the focus from what the user is doing, nor keep the
    // program alive after the main window has gone.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);

    NewMsgBackImage = new TYbBackImage(this);
    NewMsgBackImage->setObjectName(QStringLiteral("NewMsgBackImage"));
    NewMsgBackImage->setGeometry(0, 0, Width, Height);

    // The accent colour and a light body show until the skin gives pictures.
    ImPanel_Title = new TImPanel(this);
    ImPanel_Title->setObjectName(QStringLiteral("ImPanel_Title"));
    ImPanel_Title->setGeometry(0, 0, Width, kTitleHeight);
    ImPanel_Title->setAutoFillBackground(true);
    QPalette titlePalette = ImPanel_Title->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    ImPanel_Title->setPalette(titlePalette);
    ImImage_Logo = new TImImage(ImPanel_Title);
    ImImage_Logo->setObjectName(QStringLiteral("ImImage_Logo"));
    ImImage_Logo->setGeometry(3, 2, 17, 17);
    ImImage_Logo->setPicture(loadLogo(LogoKind::Small).toImage());
    ImImage_Logo->setCursor(Qt::ArrowCursor);
    // The title label runs from x 24 to Width - 20 = 159, leaving the right end of the bar to the
    // close image.
    Label_Title = makeLabel(ImPanel_Title, "Label_Title", {24, 0, Width - 24 - 20, kTitleHeight});
    Label_Title->setText(langText("Main_Title_LAB_STR"));
    TitleBarDrag::install(Label_Title);
    ImImage_Close = new TImImage(ImPanel_Title);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    // Width - 19 = 160: the 16-pixel close image ends at 176, 3 pixels inside the popup's right
    // edge.
    ImImage_Close->setGeometry(Width - 19, 3, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));

    ImPanel_Wnd = new TImPanel(this);
    ImPanel_Wnd->setObjectName(QStringLiteral("ImPanel_Wnd"));
    ImPanel_Wnd->setGeometry(0, kTitleHeight, Width, Height - kTitleHeight);
    ImPanel_Wnd->setAutoFillBackground(true);
    QPalette bodyPalette = ImPanel_Wnd->palette();
    bodyPalette.setColor(QPalette::Window, design::Background);
    ImPanel_Wnd->setPalette(bodyPalette);
    Label_MsgTitle = makeLabel(ImPanel_Wnd, "Label_MsgTitle", {10, 4, 160, 16});
    QFont bold = Label_MsgTitle->font();
    bold.setBold(true);
    Label_MsgTitle->setFont(bold);
    Label_Caption = makeLabel(ImPanel_Wnd, "Label_Caption", {10, 24, 44, 16});
    Label_Caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_Number = makeLabel(ImPanel_Wnd, "Label_Number", kNumberPlace);
    Label_Number->setWordWrap(true);
    Label_Number->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The lone message button is centred: (179 - 64) / 2 = 57. The two call buttons sit 6 pixels
    // either side of the middle: 179 / 2 = 89, so Answer starts at 89 - 64 - 6 = 19 and Reject at
    // 89 + 6 = 95.
    SMS_IMbutton = makeButton(ImPanel_Wnd, "SMS_IMbutton", "SMS_BTN_STR_Read", (Width - kButtonWidth) / 2);
    Call_IMbutton = makeButton(ImPanel_Wnd, "Call_IMbutton", "CALL_BTN_STR_ANSWER", Width / 2 - kButtonWidth - 6);
    Reject_IMbutton = makeButton(ImPanel_Wnd, "Reject_IMbutton", "CALL_BTN_STR_REJECT", Width / 2 + 6);

    Label_Caption->setText(langText("Main_Comefrom_STR"));
    // Every kind other than a new message gets the incoming-call heading; a notice hides the
    // heading anyway.
    Label_MsgTitle->setText(kind == newmsg::NewMessage ? langText("Main_NewSMS_STR")
                                                       : langText("Main_Incomingcall_STR"));
    Label_Number->setText(text);
    SMS_IMbutton->setVisible(look_.smsButton);
    Call_IMbutton->setVisible(look_.callButtons);
    Reject_IMbutton->setVisible(look_.callButtons);
    // A notice has neither heading nor caption, so its text takes their room. The number place (y
    // 24, height 32) becomes y 4 and height 72, and it is 160 wide from x 10.
    if (look_.notice) {
        Label_MsgTitle->hide();
        Label_Caption->hide();
        Label_Number->setGeometry(10, kNumberPlace.y() - 20, 160, kNumberPlace.height() + 40);
    }

    // The signals are emitted through pressAndClose, so a handler may act before the popup closes.
    connect(SMS_IMbutton, &TImButton::clicked, this, [this] { pressAndClose(&TNewMsgForm::smsClicked); });
    connect(Call_IMbutton, &TImButton::clicked, this, [this] { pressAndClose(&TNewMsgForm::acceptCall); });
    connect(Reject_IMbutton, &TImButton::clicked, this, [this] { pressAndClose(&TNewMsgForm::rejectCall); });
    connect(ImImage_Close, &TImImage::clicked, this, &QWidget::close);

    Timer_Close.setSingleShot(true);
    connect(&Timer_Close, &QTimer::timeout, this, &TNewMsgForm::Timer_CloseTimer);
    // With no positive delay the timer never starts, and the popup stays until it is closed.
    if (look_.closeAfterMs > 0)
        Timer_Close.start(look_.closeAfterMs);

    // Applied after the fallback colours so that the skin's pictures, where the skin gives them,
    // take over.
    applySkin();
}

void TNewMsgForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(NewMsgBackImage, "NEWMSG.NewMsgBackImage");
    applySkinTo(ImPanel_Title, "NEWMSG.IMPANEL_TITLE");
    applySkinTo(ImPanel_Wnd, "NEWMSG.IMPANEL_WND");
    applySkinTo(ImImage_Close, "NEWMSG.IMIMAGE_CLOSE");
    applySkinTo(Label_Title, "NEWMSG.LABEL_TITLE");
    applySkinTo(Label_MsgTitle, "NEWMSG.LABEL_MSGTITLE");
    applySkinTo(Label_Caption, "NEWMSG.LABEL_CAPTION");
    applySkinTo(Label_Number, "NEWMSG.LABEL_NUMBER");
}

void TNewMsgForm::setText(const QString& text)
{
    Label_Number->setText(text);
    // repaint() draws the new text at once rather than on a later pass of the event loop.
    Label_Number->repaint();
}

QString TNewMsgForm::text() const
{
    return Label_Number->text();
}

void TNewMsgForm::pressAndClose(void (TNewMsgForm::*signal)())
{
    // The QPointer becomes null if a handler deleted the popup during the emit; close() is then
    // skipped.
    QPointer<TNewMsgForm> self(this);
    emit(this->*signal)();
    if (self)
        close();
}

void TNewMsgForm::Timer_CloseTimer()
{
    Timer_Close.stop();
    close();
    // deleteLater lets this timer slot return before the popup is freed.
    if (look_.freesItself)
        deleteLater();
}

void TNewMsgForm::closeEvent(QCloseEvent* event)
{
    // A notice's timer keeps running after the close image, so that it still
    // frees the popup.
    if (!look_.freesItself)
        Timer_Close.stop();
    QWidget::closeEvent(event);
    // Emitted after the base close handling, so the popup is already closed when the main window
    // lets it go.
    if (look_.tellsRelease)
        emit released();
}
