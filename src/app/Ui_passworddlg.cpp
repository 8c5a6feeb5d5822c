#include "app/Ui_passworddlg.h"

#include "app/Logo.h"
#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"
#include "widgets/TitleBarDrag.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace {
constexpr int kTitleHeight = 25;
constexpr int kLeft = 20;
constexpr int kRowWidth = 198;
constexpr int kCaptionHeight = 16;
constexpr int kEditHeight = 20;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 118;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TValidEdit* makeCodeEdit(QWidget* parent, const char* name)
{
    auto* edit = new TValidEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAllowedCharacters(QStringLiteral("0123456789"));
    edit->setMaxBytes(password::MaxCodeLength);
    edit->setMaxLength(password::MaxCodeLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    return edit;
}
} // namespace

TPasswordDlg::TPasswordDlg(PasswordMode mode, QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), mode_(mode), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("TPasswordDlg"));
    setFixedSize(Width, Height);

    PwdFrmBack = new TYbBackImage(this);
    PwdFrmBack->setObjectName(QStringLiteral("PwdFrmBack"));
    PwdFrmBack->setGeometry(0, 0, Width, Height);
    BkImage = new TYbBackImage(this);
    BkImage->setObjectName(QStringLiteral("BkImage"));
    BkImage->setGeometry(1, kTitleHeight, Width - 2, Height - kTitleHeight - 1);

    // The accent colour shows until the skin gives the title bar a picture.
    TitleImage = new TYbBackImage(this);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setGeometry(0, 0, Width, kTitleHeight);
    TitleImage->setAutoFillBackground(true);
    QPalette titlePalette = TitleImage->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    TitleImage->setPalette(titlePalette);
    TitleBarDrag::install(TitleImage);

    ImImage_Logo = new TImImage(TitleImage);
    ImImage_Logo->setObjectName(QStringLiteral("ImImage_Logo"));
    ImImage_Logo->setGeometry(5, 4, 17, 17);
    ImImage_Logo->setPicture(loadLogo(LogoKind::Small).toImage());
    ImImage_Logo->setCursor(Qt::ArrowCursor);
    LblTitle = makeLabel(TitleImage, "LblTitle");
    LblTitle->setGeometry(28, 5, 180, kCaptionHeight);
    ImImage_Close = new TImImage(TitleImage);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    ImImage_Close->setGeometry(Width - 19, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));

    Label_Password1Caption = makeLabel(this, "Label_Password1Caption");
    Edit_Password1 = makeCodeEdit(this, "Edit_Password1");
    Label_Password2Caption = makeLabel(this, "Label_Password2Caption");
    Edit_Password2 = makeCodeEdit(this, "Edit_Password2");
    PINLeftTimes = makeLabel(this, "PINLeftTimes");
    PINLeftTimes->setGeometry(kLeft, 96, kRowWidth, kCaptionHeight);
    PINLeftTimes->hide();

    ImButton_OK = new TImButton(this);
    ImButton_OK->setObjectName(QStringLiteral("ImButton_OK"));
    ImButton_OK->setText(langText("PUB_CAP_STR_YES"));
    ImButton_OK->setGeometry(Width / 2 - kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight);
    ImButton_Cancel = new TImButton(this);
    ImButton_Cancel->setObjectName(QStringLiteral("ImButton_Cancel"));
    ImButton_Cancel->setText(langText("PUB_CAP_STR_CANCLE"));
    ImButton_Cancel->setGeometry(Width / 2 + 8, kButtonTop, kButtonWidth, kButtonHeight);

    connect(ImButton_OK, &TImButton::clicked, this, &TPasswordDlg::ImButton_OKClick);
    connect(ImButton_Cancel, &TImButton::clicked, this, &TPasswordDlg::ImButton_CancelClick);
    connect(ImImage_Close, &TImImage::clicked, this, &TPasswordDlg::ImButton_CancelClick);
    // OK is the default button: Enter in either edit presses it.
    connect(Edit_Password1, &QLineEdit::returnPressed, this, &TPasswordDlg::ImButton_OKClick);
    connect(Edit_Password2, &QLineEdit::returnPressed, this, &TPasswordDlg::ImButton_OKClick);

    if (const char* key = firstCaptionKey(mode))
        Label_Password1Caption->setText(langText(key));
    if (const char* key = secondCaptionKey(mode))
        Label_Password2Caption->setText(langText(key));
    layoutCodes();
    applySkin();
    Edit_Password1->setFocus();
}

void TPasswordDlg::layoutCodes()
{
    const bool twoCodes = mode_ == PasswordMode::NewPin;
    Label_Password2Caption->setVisible(twoCodes);
    Edit_Password2->setVisible(twoCodes);
    if (twoCodes) {
        Label_Password1Caption->setGeometry(kLeft, 32, kRowWidth, kCaptionHeight);
        Edit_Password1->setGeometry(kLeft, 48, kRowWidth, kEditHeight);
        Label_Password2Caption->setGeometry(kLeft, 72, kRowWidth, kCaptionHeight);
        Edit_Password2->setGeometry(kLeft, 88, kRowWidth, kEditHeight);
        return;
    }
    // One code: its rows hang below the title label, the start-up prompts
    // a little higher than the security settings' ones.
    const int titleBottom = LblTitle->geometry().bottom() + 1;
    const bool startup = mode_ == PasswordMode::StartupPin || mode_ == PasswordMode::StartupPuk;
    const int captionTop = titleBottom + (startup ? 20 : 30);
    const int editTop = startup ? captionTop + 24 : titleBottom + 45;
    Label_Password1Caption->setGeometry(kLeft, captionTop, kRowWidth, kCaptionHeight);
    Edit_Password1->setGeometry(kLeft, editTop, kRowWidth, kEditHeight);
}

void TPasswordDlg::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(PwdFrmBack, "PASSWD.PWDFRMBACK");
    applySkinTo(BkImage, "PASSWD.BKIMAGE");
    applySkinTo(TitleImage, "PASSWD.TITLEIMAGE");
    applySkinTo(ImImage_Close, "PASSWD.IMIMAGE_CLOSE");
    applySkinTo(LblTitle, "PASSWD.LBLTITLE");
    applySkinTo(Label_Password1Caption, "PASSWD.LBLPASSWORD1CAPTION");
    applySkinTo(Label_Password2Caption, "PASSWD.LBLPASSWORD2CAPTION");
    applySkinTo(ImButton_OK, "PASSWD.BTOK");
    applySkinTo(ImButton_Cancel, "PASSWD.BTCANCEL");
}

QString TPasswordDlg::firstCode() const
{
    return Edit_Password1->text();
}

QString TPasswordDlg::secondCode() const
{
    return Edit_Password2->text();
}

void TPasswordDlg::setEmergencyNumbers(EmergencyCheck isEmergency, std::function<QString()> callNumberField)
{
    isEmergency_ = std::move(isEmergency);
    callNumberField_ = std::move(callNumberField);
}

void TPasswordDlg::setStayOnTop(bool stayOnTop)
{
    // Changing a widget's flags hides it (and would end a modal run), so the
    // window system is told directly and the widget only keeps the record.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

bool TPasswordDlg::isStayOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TPasswordDlg::ImButton_OKClick()
{
    // The messages must show above the dialog.
    const bool wasOnTop = isStayOnTop();
    setStayOnTop(false);
    const std::vector<const char*> failures = codeFailures(mode_, firstCode(), secondCode());
    if (!failures.empty()) {
        // The dialog stays open; once the last message was read it goes back
        // on top so that it cannot hide behind the disabled main window.
        const auto backOnTop = [dialog = QPointer<TPasswordDlg>(this), wasOnTop] {
            if (dialog)
                dialog->setStayOnTop(wasOnTop);
        };
        for (std::size_t i = 0; i < failures.size(); ++i)
            ShowMessage(this, langText(failures[i]), MsgIcon::Warning,
                        i + 1 == failures.size() ? std::function<void()>(backOnTop) : nullptr);
        return;
    }
    if (const auto answer = enteredAnswer(mode_))
        postMessage(mainWindow_, answer->message, answer->wParam, 0);
    done(QDialog::Accepted);
}

void TPasswordDlg::ImButton_CancelClick()
{
    const QString callNumber = callNumberField_ ? callNumberField_() : QString();
    if (cancelsForEmergency(firstCode(), callNumber, isEmergency_)) {
        // No answer: the card stays where it is and the main window is
        // usable, so the emergency number can be dialled.
        done(CancelResult);
        enableMainWindow();
        return;
    }
    if (const auto answer = cancelledAnswer(mode_)) {
        postMessage(mainWindow_, answer->message, answer->wParam, 0);
        done(0);
    } else {
        done(CancelResult);
    }
    enableMainWindow();
}

void TPasswordDlg::reject()
{
    ImButton_CancelClick();
}

void TPasswordDlg::enableMainWindow()
{
    if (auto* window = qobject_cast<QWidget*>(mainWindow_.data()))
        window->setEnabled(true);
}

void TPasswordDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        LblTitle->setText(windowTitle());
    QDialog::changeEvent(event);
}
