#include "dataconn/ProfileDialog.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "dataconn/ProfileMessages.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TIpAddressEdit.h"
#include "widgets/TValidEdit.h"
#include "widgets/TitleBarDrag.h"
#include "widgets/MakeWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

namespace {
constexpr int kTitleHeight = 25;
constexpr int kLabelLeft = 16;
constexpr int kLabelWidth = 120;
constexpr int kEditLeft = 140;
constexpr int kEditWidth = 320;
constexpr int kRowHeight = 20;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;

QLabel* makeLabel(QWidget* parent, const char* name, const char* key, QRect place)
{
    auto* label = makeWidget<QLabel>(parent, name, place);
    label->setText(langText(key));
    return label;
}

TValidEdit* makeEdit(QWidget* parent, const char* name, int maxLength, QRect place)
{
    auto* edit = makeWidget<TValidEdit>(parent, name, place);
    // The records measure their texts in bytes: a limit in characters alone
    // would let a longer text be cut when it is saved.
    edit->setMaxLength(maxLength);
    edit->setMaxBytes(maxLength);
    return edit;
}

QRadioButton* makeRadio(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* radio = makeWidget<QRadioButton>(parent, name, place);
    radio->setText(text);
    return radio;
}

void pair(QObject* owner, QRadioButton* a, QRadioButton* b)
{
    auto* group = new QButtonGroup(owner);
    group->addButton(a);
    group->addButton(b);
}
} // namespace

ProfileDialogBase::ProfileDialogBase(TSet_netsub& page, const Skin& skin, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), page_(page)
{
    setFixedSize(Width, Height);
    buildControls();
    applySkin(skin);
    resetInputs();
}

void ProfileDialogBase::buildControls()
{
    BkImage = makeWidget<TYbBackImage>(this, "BkImage", {0, 0, Width, Height});
    TitleImage = makeWidget<TYbBackImage>(this, "TitleImage", {0, 0, Width, kTitleHeight});
    TitleImage->setAutoFillBackground(true);
    QPalette titlePalette = TitleImage->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    TitleImage->setPalette(titlePalette);
    TitleBarDrag::install(TitleImage);
    Label_CfgFile = makeLabel(TitleImage, "Label_CfgFile", "SET_MSG_STR_CONFIGFILE", {10, 4, 300, 17});
    ImImage_Close = makeWidget<TImImage>(TitleImage, "ImImage_Close", {Width - 19, 4, 16, 16});
    ImImage_Close->setText(QStringLiteral("\u00D7"));

    auto row = [](int i) { return 34 + i * 24; };
    Label_filename = makeLabel(this, "Label_filename", "SET_LAB_STR_CONFIGFILENAME",
                               {kLabelLeft, row(0), kLabelWidth, kRowHeight});
    Edit_filename = makeEdit(this, "Edit_filename", MaxTextLength, {kEditLeft, row(0), kEditWidth, kRowHeight});
    Label_login_no = makeLabel(this, "Label_login_no", "SET_LAB_STR_LOGINNUM",
                               {kLabelLeft, row(1), kLabelWidth, kRowHeight});
    Edit_login_no = makeEdit(this, "Edit_login_no", MaxTextLength, {kEditLeft, row(1), kEditWidth, kRowHeight});
    Label_user_name = makeLabel(this, "Label_user_name", "SET_LAB_STR_USERNAME",
                                {kLabelLeft, row(2), kLabelWidth, kRowHeight});
    Edit_user_name = makeEdit(this, "Edit_user_name", MaxTextLength, {kEditLeft, row(2), kEditWidth, kRowHeight});
    Label_password = makeLabel(this, "Label_password", "SET_LAB_STR_PASSWORD",
                               {kLabelLeft, row(3), kLabelWidth, kRowHeight});
    Edit_password = makeEdit(this, "Edit_password", MaxTextLength, {kEditLeft, row(3), kEditWidth, kRowHeight});
    Edit_password->setEchoMode(QLineEdit::Password);
    Edit_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    Check_Save = makeWidget<QCheckBox>(this, "Check_Save", {kLabelLeft, row(4) + 2, Width - 2 * kLabelLeft, kRowHeight});
    Check_Save->setText(langText("SET_SAVE_USER_PASSWORD"));
    Check_Ask = makeWidget<QCheckBox>(this, "Check_Ask", {kLabelLeft, row(5), Width - 2 * kLabelLeft, kRowHeight});
    Check_Ask->setText(langText("SET_ASK_USER_PASSWORD"));

    const int groupWidth = Width - 20;
    GroupBox_APN = makeWidget<QGroupBox>(this, "GroupBox_APN", {10, 178, groupWidth, 68});
    Radio_auto_APN = makeRadio(GroupBox_APN, "Radio_auto_APN", langText("SET_LAB_STR_AUTOAPN"), {10, 18, 440, 20});
    Radio_manul_APN = makeRadio(GroupBox_APN, "Radio_manul_APN", langText("SET_LAB_STR_USE_APN_NAME"),
                                {10, 42, 130, 20});
    Label_APN = makeLabel(GroupBox_APN, "Label_APN", "SET_LAB_STR_APN", {150, 42, 50, 20});
    Edit_manual_APN = makeEdit(GroupBox_APN, "Edit_manual_APN", MaxApnLength, {200, 41, 250, 20});

    GroupBox_DNS = makeWidget<QGroupBox>(this, "GroupBox_DNS", {10, 250, groupWidth, 90});
    Radio_auto_DNS = makeRadio(GroupBox_DNS, "Radio_auto_DNS", langText("SET_LAB_STR_AUTODNS"), {10, 18, 440, 20});
    Radio_manual_DNS = makeRadio(GroupBox_DNS, "Radio_manual_DNS", langText("SET_LAB_STR_USE_DNS_ADDR"),
                                 {10, 40, 440, 20});
    Label_first_DNS = makeLabel(GroupBox_DNS, "Label_first_DNS", "SET_LAB_STR_FIRST_DNS", {28, 64, 92, 20});
    IpAddress_first_DNS = makeWidget<TIpAddressEdit>(GroupBox_DNS, "IpAddress_first_DNS", {120, 63, 112, 21});
    Label_stanby_DNS = makeLabel(GroupBox_DNS, "Label_stanby_DNS", "SET_LAB_STR_STANBY_DNS", {242, 64, 94, 20});
    IpAddress_stanby_DNS = makeWidget<TIpAddressEdit>(GroupBox_DNS, "IpAddress_stanby_DNS", {338, 63, 112, 21});

    GroupBox_PDP = makeWidget<QGroupBox>(this, "GroupBox_PDP", {10, 344, groupWidth, 68});
    Radio_auto_PDP = makeRadio(GroupBox_PDP, "Radio_auto_PDP", langText("SET_LAB_STR_AUTOPDP"), {10, 18, 440, 20});
    Radio_manual_PDP = makeRadio(GroupBox_PDP, "Radio_manual_PDP", langText("SET_LAB_STR_USE_PDP_ADDR"),
                                 {10, 42, 220, 20});
    Label_PDP_addr = makeLabel(GroupBox_PDP, "Label_PDP_addr", "SET_LAB_STR_ADDR", {242, 42, 94, 20});
    IpAddress_PDP_addr = makeWidget<TIpAddressEdit>(GroupBox_PDP, "IpAddress_PDP_addr", {338, 41, 112, 21});

    GroupBox_PDP_type = makeWidget<QGroupBox>(this, "GroupBox_PDP_type", {10, 416, groupWidth / 2 - 5, 48});
    GroupBox_PDP_type->setTitle(langText("SET_LAB_STR_PDP_TYPE"));
    Radio_IP_PDP = makeRadio(GroupBox_PDP_type, "Radio_IP_PDP", langText("SET_LAB_STR_IP"), {10, 20, 90, 20});
    Radio_PPP_PDP = makeRadio(GroupBox_PDP_type, "Radio_PPP_PDP", langText("SET_LAB_STR_PPP"), {110, 20, 90, 20});
    GroupBox_Auth = makeWidget<QGroupBox>(this, "GroupBox_Auth", {15 + groupWidth / 2, 416, groupWidth / 2 - 5, 48});
    GroupBox_Auth->setTitle(langText("SET_AUTH_TYPE"));
    Radio_PAP = makeRadio(GroupBox_Auth, "Radio_PAP", QStringLiteral("PAP"), {10, 20, 90, 20});
    Radio_CHAP = makeRadio(GroupBox_Auth, "Radio_CHAP", QStringLiteral("CHAP"), {110, 20, 90, 20});

    pair(this, Radio_auto_APN, Radio_manul_APN);
    pair(this, Radio_auto_DNS, Radio_manual_DNS);
    pair(this, Radio_auto_PDP, Radio_manual_PDP);
    pair(this, Radio_IP_PDP, Radio_PPP_PDP);
    pair(this, Radio_PAP, Radio_CHAP);

    OkButton = makeWidget<TImButton>(this, "OkButton", {Width / 2 - kButtonWidth - 8, 474, kButtonWidth, kButtonHeight});
    OkButton->setText(langText("PUB_CAP_STR_YES"));
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {Width / 2 + 8, 474, kButtonWidth, kButtonHeight});
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));

    // A pair toggles both its buttons; following the manual one is enough.
    connect(Radio_manul_APN, &QRadioButton::toggled, this, &ProfileDialogBase::followApn);
    connect(Radio_manual_DNS, &QRadioButton::toggled, this, &ProfileDialogBase::followDns);
    connect(Radio_manual_PDP, &QRadioButton::toggled, this, &ProfileDialogBase::followPdp);
    connect(Check_Save, &QCheckBox::toggled, this, &ProfileDialogBase::followSave);
    connect(OkButton, &TImButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &TImButton::clicked, this, &ProfileDialogBase::CancelButtonClick);
    connect(ImImage_Close, &TImImage::clicked, this, &ProfileDialogBase::CancelButtonClick);
}

void ProfileDialogBase::applySkin(const Skin& sections)
{
    ScopedOthersSkin skin;
    applySkinTo(BkImage, sections.back);
    applySkinTo(TitleImage, sections.title);
    applySkinTo(Check_Ask, sections.checkAsk);
    applySkinTo(Check_Save, sections.checkSave);
    applySkinTo(OkButton, sections.ok);
    applySkinTo(CancelButton, sections.cancel);
}

void ProfileDialogBase::resetInputs()
{
    for (TValidEdit* edit : {Edit_filename, Edit_login_no, Edit_user_name, Edit_password, Edit_manual_APN})
        edit->clear();
    for (TIpAddressEdit* address : {IpAddress_first_DNS, IpAddress_stanby_DNS, IpAddress_PDP_addr})
        address->clear();
    Check_Save->setChecked(false);
    Check_Ask->setChecked(false);
    Radio_auto_APN->setChecked(true);
    Radio_auto_DNS->setChecked(true);
    Radio_auto_PDP->setChecked(true);
    Radio_IP_PDP->setChecked(true);
    Radio_PAP->setChecked(true);
    followChoices();
}

void ProfileDialogBase::followChoices()
{
    followApn();
    followDns();
    followPdp();
    followSave();
}

void ProfileDialogBase::followApn()
{
    const bool manual = Radio_manul_APN->isChecked();
    Edit_manual_APN->setEnabled(manual);
    Label_APN->setEnabled(manual);
    if (!manual)
        Edit_manual_APN->clear();
    // A switched-off APN edit is painted like the dialog's 3-D light, not
    // like an edit that takes input.
    QPalette p = Edit_manual_APN->palette();
    const QPalette standard = Edit_manual_APN->style()->standardPalette();
    const QColor back = manual ? standard.color(QPalette::Active, QPalette::Base)
                               : standard.color(QPalette::Active, QPalette::Midlight);
    p.setColor(QPalette::Base, back);
    Edit_manual_APN->setPalette(p);
}

void ProfileDialogBase::followDns()
{
    const bool manual = Radio_manual_DNS->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{IpAddress_first_DNS, IpAddress_stanby_DNS, Label_first_DNS,
                                                      Label_stanby_DNS})
        w->setEnabled(manual);
    if (!manual) {
        IpAddress_first_DNS->clear();
        IpAddress_stanby_DNS->clear();
    }
}

void ProfileDialogBase::followPdp()
{
    const bool manual = Radio_manual_PDP->isChecked();
    IpAddress_PDP_addr->setEnabled(manual);
    Label_PDP_addr->setEnabled(manual);
    if (!manual)
        IpAddress_PDP_addr->clear();
}

void ProfileDialogBase::followSave()
{
    const bool save = Check_Save->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_user_name, Edit_password, Label_user_name, Label_password})
        w->setEnabled(save);
    if (!save) {
        Edit_user_name->clear();
        Edit_password->clear();
    }
}

ProfileInput ProfileDialogBase::input() const
{
    ProfileInput in;
    in.name = Edit_filename->text();
    in.userName = Edit_user_name->text();
    in.password = Edit_password->text();
    in.dialNumber = Edit_login_no->text();
    in.manualApn = Radio_manul_APN->isChecked();
    in.apn = Edit_manual_APN->text();
    in.manualDns = Radio_manual_DNS->isChecked();
    in.mainDns = IpAddress_first_DNS->text();
    in.altDns = IpAddress_stanby_DNS->text();
    in.manualPdp = Radio_manual_PDP->isChecked();
    in.pdpAddress = IpAddress_PDP_addr->text();
    in.pdpTypeIp = Radio_IP_PDP->isChecked();
    in.authPap = Radio_PAP->isChecked();
    in.askUserAndPass = Check_Ask->isChecked();
    in.saveUserAndPass = Check_Save->isChecked();
    return in;
}

bool ProfileDialogBase::passes(const ProfileInput& in, const QStringList& otherNames)
{
    const ProfileInputCheck check = checkProfileInput(in, otherNames);
    if (const char* key = inputCheckMessageKey(check, in)) {
        ShowMessage(this, langText(key), MsgIcon::Information);
        return false;
    }
    return true;
}

void ProfileDialogBase::showFailure(ProfileResult result)
{
    if (const char* key = profileResultMessageKey(result))
        ShowMessage(this, langText(key), MsgIcon::Warning);
}

void ProfileDialogBase::CancelButtonClick()
{
    reject();
}
