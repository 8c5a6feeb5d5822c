/*
 * A frameless dialog that asks for the user name and password before a dial. It is prefilled from
 * the store's in-memory default profile when that profile's save flag is set. OK first checks both
 * fields with isCredentialFieldText. If the typed values or the save tick differ from the default,
 * OK writes an updated copy through ProfileStore::saveDefaultCredentials. OK closes with result 1,
 * while Cancel and the close glyph close with result 2. The caller then reads userName() and
 * password(), which hold what was typed whether or not it was kept.
 */
#include "dataconn/Ui_checkpasswordform.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "dataconn/ProfileInput.h"
#include "dataconn/ProfileStore.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TitleBarDrag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Layout in pixels: captions start at x 16 and are 70 wide, and the edits start at x 90 and are
// 130 wide, so a 4-pixel gap separates them.
constexpr int kTitleHeight = 25;
constexpr int kLeft = 16;
constexpr int kCaptionWidth = 70;
constexpr int kEditLeft = 90;
constexpr int kEditWidth = 130;

// The widget is a child of parent, so Qt deletes it with the dialog; the object name set here is
// the one the widget carries at run time.
template <class T>
T* make(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TCheckPasswordForm::TCheckPasswordForm(ProfileStore& profiles, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), profiles_(profiles)
{
    setObjectName(QStringLiteral("TCheckPasswordForm"));
    setFixedSize(Width, Height);
    BkImage = make<TYbBackImage>(this, "BkImage");
    BkImage->setGeometry(0, 0, Width, Height);
    TitleImage = make<TYbBackImage>(this, "TitleImage");
    TitleImage->setGeometry(0, 0, Width, kTitleHeight);
    TitleImage->setAutoFillBackground(true);
    QPalette titlePalette = TitleImage->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    TitleImage->setPalette(titlePalette);
    TitleBarDrag::install(TitleImage);
    ImImage_Close = make<TImImage>(TitleImage, "ImImage_Close");
    ImImage_Close->setGeometry(Width - 19, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));

    Label_Username = make<QLabel>(this, "Label_Username");
    Label_Username->setGeometry(kLeft, 40, kCaptionWidth, 20);
    Label_Username->setText(langText("SET_LAB_STR_USERNAME"));
    Edit_username = make<QLineEdit>(this, "Edit_username");
    Edit_username->setGeometry(kEditLeft, 40, kEditWidth, 20);
    Edit_username->setMaxLength(MaxInput);
    Label_Password = make<QLabel>(this, "Label_Password");
    Label_Password->setGeometry(kLeft, 66, kCaptionWidth, 20);
    Label_Password->setText(langText("SET_LAB_STR_PASSWORD"));
    Edit_password = make<QLineEdit>(this, "Edit_password");
    Edit_password->setGeometry(kEditLeft, 66, kEditWidth, 20);
    Edit_password->setMaxLength(MaxInput);
    Edit_password->setEchoMode(QLineEdit::Password);
    Edit_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    CheckBox_Save = make<QCheckBox>(this, "CheckBox_Save");
    CheckBox_Save->setGeometry(kLeft, 92, Width - 2 * kLeft, 20);
    CheckBox_Save->setText(langText("DATA_MSG_STR_SAVEPASSWORD"));

    ImButton_OK = make<TImButton>(this, "ImButton_OK");
    ImButton_OK->setText(langText("PUB_CAP_STR_YES"));
    ImButton_OK->setGeometry(Width / 2 - 72, 118, 64, 22);
    ImButton_Cancel = make<TImButton>(this, "ImButton_Cancel");
    ImButton_Cancel->setText(langText("PUB_CAP_STR_CANCLE"));
    ImButton_Cancel->setGeometry(Width / 2 + 8, 118, 64, 22);
    connect(ImButton_OK, &TImButton::clicked, this, &TCheckPasswordForm::ImButton_OKClick);
    connect(ImButton_Cancel, &TImButton::clicked, this, &TCheckPasswordForm::ImButton_CancelClick);
    connect(ImImage_Close, &TImImage::clicked, this, &TCheckPasswordForm::ImButton_CancelClick);
    // Runs after every control exists, because applySkin writes to each of them.
    applySkin();

    // This reads the store's copy held in memory, not "defaultcfg.ran", so the prompt shows the
    // default as it was last loaded or saved.
    const DialProfile& profile = profiles_.defaultProfile();
    // With the save flag off, both fields start empty and the box unticked, so the user types the
    // credentials for every dial.
    if (profileFlag(profile.SaveuserAndPass)) {
        Edit_username->setText(profileText(profile.UserName));
        Edit_password->setText(profileText(profile.UserPass));
        CheckBox_Save->setChecked(true);
    }
}

void TCheckPasswordForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BkImage, "CHECKPASSWD.BKIMAGE");
    applySkinTo(ImImage_Close, "CHECKPASSWD.IMIMAGE_CLOSE");
    applySkinTo(Label_Username, "CHECKPASSWD.LABEL_USERNAME");
    applySkinTo(Label_Password, "CHECKPASSWD.LABEL_PASSWORD");
    applySkinTo(CheckBox_Save, "CHECKPASSWD.CHECKBOX_SAVE");
    applySkinTo(ImButton_OK, "CHECKPASSWD.CHECKPWD_OKBUTTON");
    applySkinTo(ImButton_Cancel, "CHECKPASSWD.CHECKPWD_CANCELBUTTON");
}

QString TCheckPasswordForm::userName() const
{
    return Edit_username->text();
}

QString TCheckPasswordForm::password() const
{
    return Edit_password->text();
}

void TCheckPasswordForm::ImButton_OKClick()
{
    // Told here, with the prompt still open to correct them, rather than
    // as a connection entry that cannot be written.
    if (!isCredentialFieldText(userName()) || !isCredentialFieldText(password())) {
        ShowMessage(this, langText("SET_MSG_STR_INPUT_CREDENTIALS"), MsgIcon::Warning);
        return;
    }
    const DialProfile& current = profiles_.defaultProfile();
    const bool save = CheckBox_Save->isChecked();
    // Stored "bob"/"pw" with save ticked, and the same typed with save still ticked, makes this
    // true, so no file is written.
    const bool unchanged = userName() == profileText(current.UserName) && password() == profileText(current.UserPass)
        && save == profileFlag(current.SaveuserAndPass);
    if (!unchanged) {
        DialProfile updated = current;
        // With save unticked, the copy gets an empty user name and password, so the stored profile
        // forgets them; the typed ones still reach this dial through userName() and password().
        setProfileText(updated.UserName, save ? userName() : QString());
        setProfileText(updated.UserPass, save ? password() : QString());
        setProfileFlag(updated.SaveuserAndPass, save);
        // The dial goes on with what was typed even when it cannot be kept.
        // The prompt goes at once: the message is the page's.
        if (profiles_.saveDefaultCredentials(updated) != ProfileResult::Ok)
            ShowMessage(parentWidget(), langText("SET_MSG_STR_OPENDEFAULTCONFIGERROR"), 2);
    }
    // 1 equals QDialog::Accepted, but Cancel's 2 is not QDialog::Rejected (0), so a caller must
    // tell the two apart by these values.
    done(1);
}

void TCheckPasswordForm::ImButton_CancelClick()
{
    // Closing this way writes nothing, even if the fields were edited.
    done(2);
}
