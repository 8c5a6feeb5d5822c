// The main window as the card-state machine's host: drawing the status row
// and the tray from the machine's display, running its timers, and the
// actions it asks for.

#include "app/Ui_mainfrm.h"

#include "app/CardAccessAdvice.h"

#include "phonebook/Ui_pbmain.h"
#include "network/Ui_setnetfrm.h"
#include "services/Satmenudisplay.h"
#include "services/Ui_setsupply.h"
#include "services/Ui_ussd.h"
#include "settings/Ui_setmenufrm.h"
#include "sms/Ui_setmsgfrm.h"
#include "sms/Ui_sms_main.h"

#include "calls/Ui_call_managerform.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "platform/SleepInhibitor.h"
#include "platform/WindowMessage.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TImageList.h"

#include <QAction>
#include <QLabel>
#include <QSystemTrayIcon>

namespace {
// Sets the picture at the index without checking the range; the list decides what an out-of-range
// index gives.
void showPicture(QLabel* label, const TImageList* list, int index)
{
    label->setPixmap(list->picture(index));
}

// A negative index hides the label, and a null hint key leaves its tooltip empty.
void showStatusPicture(QLabel* label, const TImageList* list, const StatusPicture& picture)
{
    label->setVisible(picture.index >= 0);
    if (picture.index >= 0)
        label->setPixmap(list->picture(picture.index));
    label->setToolTip(picture.hintKey ? langText(picture.hintKey) : QString());
}
} // namespace

// Copies the monitor's current display into the status row and tray menu. It then brings the
// timers, the tray icon and the standby lock in line with the same state, so a single call after
// any monitor change redraws everything.
void TMainform::render()
{
    const StatusDisplay& d = monitor_.display();
    showPicture(Image_RSSI, ImageList_RSSILevel, d.signalPicture);
    Image_power->setVisible(d.batteryShown);
    showPicture(Image_power, ImageList_power, d.batteryPicture);
    showStatusPicture(Image_Netcard, ImageList_TrayMain, d.card);
    showStatusPicture(Image_Simcard, ImageList_TrayMain, d.sim);
    Label_NetWorkType->setText(d.networkType);
    Label_OperaName->setText(d.operatorName);
    Label_Roam->setText(d.roam);
    Label_Roam->setToolTip(d.roamHint);
    Label_Domain->setText(d.domain);
    Label_Domain->setToolTip(d.domainHint);

    Menu_PowerOff->setVisible(d.menuPowerOff);
    Menu_Offline->setVisible(d.menuOffline);
    Menu_Online->setVisible(d.menuOnline);
    Menu_N1->setVisible(d.menuN1);
    Menu_FSettings->setVisible(d.menuFSettings);
    Menu_About->setVisible(d.menuAbout);
    Menu_Exit->setVisible(d.menuExit);
    UnlockDataCard->setVisible(d.unlockDataCard);
    // STK is enabled only when the display allows it, callState_ is 0, and dataState_ is not 1, 2
    // or 4.
    StkButton->setEnabled(d.stkEnabled && callState_ == 0 && dataState_ != 1 && dataState_ != 2 && dataState_ != 4);

    syncMonitorTimers();
    drawTray();
    updateStandbyLock();
}

// For example, if a timer is wanted running at 500 ms but is stopped at 1000 ms, it is set to 500
// and started. A wanted interval of 0 keeps the timer's current interval.
void TMainform::syncMonitorTimers()
{
    for (std::size_t i = 0; i < monitorTimers_.size(); ++i) {
        const TimerState& want = monitor_.timer(static_cast<MonitorTimer>(i));
        QTimer& timer = *monitorTimers_[i];
        if (want.intervalMs > 0 && timer.interval() != want.intervalMs)
            timer.setInterval(want.intervalMs);
        if (want.running && !timer.isActive())
            timer.start();
        else if (!want.running && timer.isActive())
            timer.stop();
    }
}

void TMainform::monitorTimerTick(MonitorTimer timer)
{
    // The tick may change the display or timers, so render follows at once.
    monitor_.tick(timer);
    render();
}

void TMainform::RefreshTimerTimer()
{
    YbBackImage_Under->update();
}

// ---------------------------------------------------------------- host

void TMainform::postCardState(CardState state)
{
    // The state is posted as WM_CARD_STATE rather than applied here, so it is handled later
    // through the event loop.
    postMessage(this, wm::WM_CARD_STATE, state, 0);
}

// Updates the dial-up service when the state is Ready and checks card access when it is
// NotDetected. It then passes the state to every page that was built. updateSecurityControls also
// disables the PIN controls while a call or data state is non-zero.
void TMainform::tellWindows(CardState state)
{
    // The other windows learn the state from here as they come.
    if (state == Ready)
        updateDialupService();
    // A real card that is there but kept from this user is told, not just
    // shown as missing.
    if (state == NotDetected)
        cardAccessAdvice().check(this);
    if (SetMenuForm)
        SetMenuForm->CardStateChanged(static_cast<int>(state));
    if (Set_msgform)
        Set_msgform->CardStateChanged(static_cast<int>(state));
    updateSecurityControls();
    if (Set_netform)
        Set_netform->CardStateChanged(static_cast<int>(state));
    if (FrmSmsMain)
        FrmSmsMain->CardStateChanged(static_cast<int>(state));
    if (FrmContacts)
        FrmContacts->CardStateChanged(static_cast<int>(state));
    if (Call_managerform)
        Call_managerform->CardStateChanged(static_cast<int>(state));
    if (Data_connectform)
        Data_connectform->cardStateChanged(state);
    if (SatMenuDisplayForm)
        SatMenuDisplayForm->CardStateChanged(static_cast<int>(state));
    if (Set_SS)
        Set_SS->CardStateChanged(static_cast<int>(state));
    if (Ussdfrm)
        Ussdfrm->CardStateChanged(static_cast<int>(state));
}

void TMainform::clearEventIndications()
{
    Timer_IncomingCall.stop();
    ImImage_IncomingCall->hide();
    Timer_NewSms.stop();
    ImImage_NewSms->hide();
    Timer_Tray.stop();
    // Stays on the current picture if the main list is already showing; otherwise it starts at
    // picture 0 of the main list.
    tray_.show(TrayList::Main, tray_.list() == TrayList::Main ? tray_.index() : 0);
}

void TMainform::showInternetOff()
{
    Timer_Internet.stop();
    Image_Internet->setPixmap(ImageList_TrayMain->picture(6));
    Image_Internet->setToolTip(langText("Main_NoInternet_STR"));
}

void TMainform::setTrayIcon(int mainListIndex)
{
    Timer_Tray.stop();
    tray_.show(TrayList::Main, mainListIndex);
}

void TMainform::showSignalInTray(bool signal)
{
    // Only the static main list is changed: picture 3 with signal, 2 without.
    if (tray_.list() == TrayList::Main && !tray_.animating())
        tray_.show(TrayList::Main, signal ? 3 : 2);
}

void TMainform::trayOnService(bool ready)
{
    // A dataState_ of 3 counts as connected. When connected and on the Internet list, the tray
    // goes to main picture 3; when neither connected nor ready, it goes to main picture 2;
    // otherwise it is left as it is.
    const bool connected = dataState_ == 3;
    if (connected && tray_.list() == TrayList::Internet)
        tray_.show(TrayList::Main, 3);
    else if (!connected && !ready)
        tray_.show(TrayList::Main, 2);
}

void TMainform::showDialUpPanel()
{
    showPage(Data_connectform);
}

void TMainform::setMainWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

void TMainform::showMessage(const QString& text, int icon)
{
    ShowMessage(this, text, icon);
}

bool TMainform::callBusy() const
{
    // Only call states 1, 6 and 15 count as busy.
    return callState_ == 1 || callState_ == 6 || callState_ == 15;
}

void TMainform::savePinEnabled(bool enabled)
{
    generalSettings().record().pinEnabled = enabled ? 1 : 0;
}

void TMainform::updateStandbyLock()
{
    // Does nothing without a sleep inhibitor. Otherwise standby is blocked according to the
    // current busy sources and the no-standby setting.
    if (sleep_)
        sleep_->setBlocking(refusesStandby(busySources(), generalSettings().record().noStandby != 0));
}

// ---------------------------------------------------------------- tray drawing

void TMainform::drawTray()
{
    // Picks the image list for the tray's current list. A null picture falls back to the window
    // icon, and the tray timer runs only while the tray is animating.
    if (!TrayIcon_Main)
        return;
    const TImageList* list = ImageList_TrayMain;
    switch (tray_.list()) {
    case TrayList::Main:
        break;
    case TrayList::NewSms:
        list = ImageList_NewSms;
        break;
    case TrayList::IncomingCall:
        list = ImageList_IncomingCall;
        break;
    case TrayList::Internet:
        list = ImageList_Internet;
        break;
    }
    const QPixmap picture = list->picture(tray_.index());
    TrayIcon_Main->setIcon(picture.isNull() ? windowIcon() : QIcon(picture));
    if (tray_.animating() && !Timer_Tray.isActive())
        Timer_Tray.start();
    else if (!tray_.animating())
        Timer_Tray.stop();
}

void TMainform::Timer_TrayTimer()
{
    // The flashing lists have four pictures, the Internet list three.
    tray_.tick(tray_.list() == TrayList::Internet ? 3 : 4);
    drawTray();
}

void TMainform::Timer_UpdateTrayHintTimer()
{
    if (!TrayIcon_Main)
        return;
    const QString connection = Data_connectform ? Data_connectform->statusText() : QString();
    // A null hint leaves the previous tooltip in place.
    const QString hint = TrayState::hint(cardState(), tray_.list(), tray_.index(), ringing_, connection);
    if (!hint.isNull())
        TrayIcon_Main->setToolTip(hint);
}
