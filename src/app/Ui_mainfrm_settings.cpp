// The settings pages of the main window's panel beyond the profiles and
// messages: security, sound and the supplementary services, the factory
// reset that the settings menu runs for the tray menu, and the update
// settings dialog.

#include "app/Ui_mainfrm.h"

#include "business/TBL_base.h"
#include "business/TBL_pb.h"
#include "business/TBL_sms.h"
#include "network/Ui_setnetfrm.h"
#include "phonebook/Ui_pbmain.h"
#include "platform/DataPaths.h"
#include "services/Ui_setsupply.h"
#include "settings/Ui_setdownloadfrm.h"
#include "settings/Ui_setmenufrm.h"
#include "settings/Ui_setsecurityfrm.h"
#include "settings/Ui_setsoundfrm.h"
#include "sms/Ui_setmsgfrm.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "widgets/TImButton.h"

namespace {
// The device-control library's own store of the PC's data.
constexpr const char* kPcDatabase = "datacard.db";
} // namespace

void TMainform::buildSecurityAndSoundPages()
{
    const auto caption = [this](const QString& text) { setCaption(text); };
    const auto backToProfiles = [this] { SetMenuForm->ShowPage(TSetMenuForm::Profiles); };

    Set_securityform = new TSet_securityform(
        generalSettings(), DataPaths::current().dataFile(QString::fromLatin1(kPcDatabase)), Mainpanel);
    Set_securityform->hide();
    Set_securityform->setCaptionSetter(caption);
    Set_securityform->setCancelHandler(backToProfiles);
    Set_securityform->setPinCancelledHandler([this] { postCardState(PinCancelled); });
    Set_securityform->setRestoredHandler([this] { reloadPcData(); });
    SetMenuForm->setPage(TSetMenuForm::Security, Set_securityform,
                         QRect(TSet_securityform::Left, TSet_securityform::Top, TSet_securityform::Width,
                               TSet_securityform::Height),
                         [this] { updateSecurityControls(); });

    Set_soundform = new TSet_soundform(generalSettings(), Mainpanel);
    Set_soundform->hide();
    Set_soundform->setCaptionSetter(caption);
    Set_soundform->setCancelHandler(backToProfiles);
    SetMenuForm->setPage(TSetMenuForm::Sound, Set_soundform,
                         QRect(TSet_soundform::Left, TSet_soundform::Top, TSet_soundform::Width,
                               TSet_soundform::Height));
    connect(ConfigButton, &TImButton::clicked, this, [this] { updateSecurityControls(); });

    Set_SS = new TSet_SS(generalSettings(), Mainpanel);
    Set_SS->hide();
    Set_SS->setCaptionSetter(caption);
    Set_SS->setSecurityPageOpener([this] { SetMenuForm->ShowPage(TSetMenuForm::Security); });
    Set_SS->setLoadingHost(this, [this](bool busy) {
        if (!busy && isVisible() && isEnabled())
            activateWindow();
    });
    SetMenuForm->setPage(TSetMenuForm::Services, Set_SS,
                         QRect(TSet_SS::Left, TSet_SS::Top, TSet_SS::Width, TSet_SS::Height));

    // The factory reset's card steps; the network page may take over the
    // network step with its own (FactoryReset::setCardStep).
    SetMenuForm->factoryReset().addDeviceSteps([this](const FactoryReset::StepDone& done) {
        if (profiles_->resetToFactoryDefault() != ProfileResult::Ok) {
            done(false);
            return;
        }
        // The card takes the profile's context on its own time.
        pushDefaultProfile(profiles_->defaultProfile());
        done(true);
    });
    // The network page forgets its choice as it puts the card back.
    if (Set_netform)
        SetMenuForm->factoryReset().setCardStep("SET_FCTRY_ADD_STR_Net", [this](FactoryReset::StepDone done) {
            Set_netform->FactoryReset(std::move(done));
        });
    SetMenuForm->addAfterReset([this] {
        if (Set_msgform && cardState() == Ready)
            Set_msgform->CardStateChanged(Ready);
        // The dial-up window shows the default profile anew.
        if (Data_connectform && Data_connectform->isVisible()) {
            Data_connectform->hide();
            Data_connectform->show();
        }
    });
}

void TMainform::updateSecurityControls()
{
    if (!Set_securityform)
        return;
    Set_securityform->CardStateChanged(cardState());
    if (callState_ != 0 || dataState_ != 0)
        Set_securityform->setPinControlsEnabled(false);
}

void TMainform::reloadPcData()
{
    TBL_base* business = businessRoot();
    if (!business)
        return;
    business->pb().ReloadContacts(pbstorage::Pc);
    business->sms().LoadStorage(mecsms::Pc);
    if (FrmContacts)
        FrmContacts->PcStoreReloaded();
    if (FrmSmsMain)
        FrmSmsMain->RefreshCounts();
    if (FrmSmsList)
        FrmSmsList->Reload();
}

void TMainform::Menu_FSettingsClick()
{
    if (SetMenuForm)
        SetMenuForm->RestoreFactorySettings();
}

void TMainform::UpdateClick()
{
    // One dialog: the tray's item stays reachable while it is open.
    if (updateDialog_) {
        updateDialog_->raise();
        updateDialog_->activateWindow();
        return;
    }
    updateDialog_ = new TSetDownloadForm(this);
    updateDialog_->setAttribute(Qt::WA_DeleteOnClose);
    updateDialog_->open();
}
