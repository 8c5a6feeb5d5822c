/*
 * Fills the shared profile dialog from a stored record, switches its inputs between editing and
 * viewing, and on OK writes the edited record over the loaded one. loadProfile must run before
 * OkButtonClick: OK replaces the record kept in loaded_ and checks the new name against the other
 * names in the list page's list. After the store accepts the update, the page's current entry
 * takes the new name. When the loaded profile was the default, the page's default field is renamed
 * too and the default is offered to the card.
 */
#include "dataconn/Ui_set_netpopeditform.h"

#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_set_netsub.h"
#include "widgets/TIpAddressEdit.h"
#include "widgets/TValidEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

// Label_CFGFile is copied from the base's Label_CfgFile pointer, so both names refer to the same
// label.
TSet_netpopeditform::TSet_netpopeditform(TSet_netsub& page, QWidget* parent)
    : ProfileDialogBase(page,
                        {"SETNETEDIT.BKIMAGE", "SETNETEDIT.TITLEIMAGE", "SETNETEDIT.CHECK_ASK",
                         "SETNETEDIT.CHECK_SAVE", "SETNETEDIT.BTOK", "SETNETEDIT.BTCANCEL"},
                        parent),
      Label_CFGFile(Label_CfgFile)
{
    setObjectName(QStringLiteral("TSet_netpopeditform"));
    Label_CFGFile->setObjectName(QStringLiteral("Label_CFGFile"));
}

void TSet_netpopeditform::loadProfile(const DialProfile& profile)
{
    loaded_ = profile;
    // Fields below are filled only under a condition: the user name and password, the manual APN,
    // the addresses. They start from the reset state rather than keeping what a previous profile
    // left.
    resetInputs();
    Edit_filename->setText(profileText(profile.Name));
    Edit_login_no->setText(profileText(profile.DialNum));
    Check_Ask->setChecked(profileFlag(profile.askUserAndPass));
    Check_Save->setChecked(profileFlag(profile.SaveuserAndPass));
    // The user name and password are shown only when the record says they were saved; otherwise
    // they stay as reset.
    if (Check_Save->isChecked()) {
        Edit_user_name->setText(profileText(profile.UserName));
        Edit_password->setText(profileText(profile.UserPass));
    }
    // For each automatic/manual pair, the APN or address fields are filled only when the record
    // chooses the manual side.
    if (profileFlag(profile.IsAutoGetAPN)) {
        Radio_auto_APN->setChecked(true);
    } else {
        Radio_manul_APN->setChecked(true);
        Edit_manual_APN->setText(profileText(profile.APN));
    }
    // An address that is not one (a damaged or foreign record) shows blank.
    if (profileFlag(profile.IsAutoGetDNS)) {
        Radio_auto_DNS->setChecked(true);
    } else {
        Radio_manual_DNS->setChecked(true);
        IpAddress_first_DNS->setText(profileText(profile.MainDNSaddr));
        IpAddress_stanby_DNS->setText(profileText(profile.AltDNSAddr));
    }
    if (profileFlag(profile.IsAutoGetPDP)) {
        Radio_auto_PDP->setChecked(true);
    } else {
        Radio_manual_PDP->setChecked(true);
        IpAddress_PDP_addr->setText(profileText(profile.pdpAddr));
    }
    (profileText(profile.pdpType) == QLatin1String("IP") ? Radio_IP_PDP : Radio_PPP_PDP)->setChecked(true);
    (profileText(profile.AuthType) == QLatin1String("PAP") ? Radio_PAP : Radio_CHAP)->setChecked(true);
    // Runs after every radio button and check box is set, so the dependent fields are enabled to
    // match the loaded choices.
    followChoices();
}

void TSet_netpopeditform::setViewOnly(bool viewOnly)
{
    viewOnly_ = viewOnly;
    const QList<QWidget*> inputs{Edit_filename,    Edit_login_no,     Edit_user_name, Edit_password, Label_user_name,
                                 Label_password,   Check_Save,        Check_Ask,      GroupBox_APN,  GroupBox_DNS,
                                 GroupBox_PDP,     GroupBox_PDP_type, GroupBox_Auth};
    for (QWidget* w : inputs)
        w->setEnabled(!viewOnly);
    // A child disabled on its own stays disabled when its group box is enabled again, so each
    // child is switched explicitly as well.
    for (QWidget* w : GroupBox_APN->findChildren<QWidget*>())
        w->setEnabled(!viewOnly);
    for (QWidget* w : GroupBox_DNS->findChildren<QWidget*>())
        w->setEnabled(!viewOnly);
    for (QWidget* w : GroupBox_PDP->findChildren<QWidget*>())
        w->setEnabled(!viewOnly);
    if (!viewOnly) {
        // What the choices switch off stays off, the addresses included.
        followApn();
        followDns();
        followPdp();
        // The user name and password inputs and labels follow the save check box, as they do while
        // the dialog is edited.
        const bool save = Check_Save->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_user_name, Edit_password, Label_user_name,
                                                          Label_password})
            w->setEnabled(save);
    }
}

void TSet_netpopeditform::OkButtonClick()
{
    // The built-in profile is delivered with the program and a factory reset
    // goes back to it: the view-only dialog has nothing to save.
    if (viewOnly_) {
        accept();
        return;
    }
    const ProfileInput in = input();
    const QString loadedName = profileText(loaded_.Name);
    // passes() gets every listed name except the loaded one, so the profile is not compared with
    // its own name. With the list "A", "B" and "A" being edited, others is {"B"}.
    QStringList others;
    for (int i = 0; i < page_.ListBoxFileName->count(); ++i)
        if (page_.ListBoxFileName->item(i)->text() != loadedName)
            others << page_.ListBoxFileName->item(i)->text();
    if (!passes(in, others))
        return;
    const DialProfile edited = makeDialProfile(in, ProfileDialog::Edit);
    ProfileStore& store = page_.store();
    // Asked before the update, which may rename the default record; after that, the old name would
    // no longer match it.
    const bool wasDefault = store.isDefault(loadedName);
    // The store writes "defaultcfg.ran" and its default record itself when
    // the loaded profile is the default.
    if (const ProfileResult updated = store.updateProfile(loaded_, edited); updated != ProfileResult::Ok) {
        // On a failed update, the dialog stays open and neither the list nor the default field
        // changes.
        showFailure(updated);
        return;
    }
    // The current entry is the one the dialog was opened for, so it is renamed in place and keeps
    // its row, which matches the record's position.
    if (QListWidgetItem* item = page_.ListBoxFileName->currentItem())
        item->setText(in.name);
    // pushDefaultIfReady does nothing without a host or while the card is not Ready.
    if (wasDefault) {
        page_.Edit_Default->setText(in.name);
        page_.pushDefaultIfReady();
    }
    accept();
}
