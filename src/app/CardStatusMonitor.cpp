/*
 * Drives the data card through its card states: each WM_CARD_STATE that reaches handleCardState
 * enters one state, whose step asks the CardDevice and continues in a completion that usually
 * posts the next state through the host. Completions are wrapped by inState, which drops them once
 * another state is entered, or by whileCard and poll, which drop them once the card has gone; each
 * completion that runs has the host redraw from display(). Timers here are only flags and
 * intervals: the window runs them and calls tick. The code dialogs' answers, the tray's offline
 * and online actions, the call-time suspension and standby feed the same machine from outside.
 */
#include "app/CardStatusMonitor.h"

#include "app/Ui_messagebox.h"
#include "business/DeviceCallbacks.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(monitorLog, "datacard.state")

bool isNetLockPrompt(CardState s)
{
    // The unlock prompts are tested as a range of CardState values from NetUnlockPrompt to
    // NetUnlockPromptOffline3, so any state placed between them in the enum would count as a
    // prompt too.
    return s >= NetUnlockPrompt && s <= NetUnlockPromptOffline3;
}

} // namespace

// Only the intervals are set here, and every timer starts stopped; RadioRetry gets its interval in
// tryRadioOn just before each start.
CardStatusMonitor::CardStatusMonitor(CardDevice& device, CardStatusHost& host) : device_(device), host_(host)
{
    display_.networkType = langText("Main_NServer_STR");
    display_.operatorName = langText("Main_NFind_STR");
    setTimerInterval(MonitorTimer::StateRetry, StateRetryMs);
    setTimerInterval(MonitorTimer::Cpms, CpmsMs);
    setTimerInterval(MonitorTimer::SimBusy, SimBusyMs);
    setTimerInterval(MonitorTimer::CardSettings, CardSettingsMs);
    setTimerInterval(MonitorTimer::Rssi, RssiFastMs);
    setTimerInterval(MonitorTimer::Power, PowerMs);
    setTimerInterval(MonitorTimer::Spn, SpnFirstMs);
    setTimerInterval(MonitorTimer::NetLockWait, NetLockWaitMs);
}

void CardStatusMonitor::start(bool libraryStarted)
{
    // The first state is posted rather than entered, so it is handled as an ordinary WM_CARD_STATE
    // once the window's message loop runs.
    host_.postCardState(libraryStarted ? Detected : NotDetected);
    startTimer(MonitorTimer::Spn);
}

// ---------------------------------------------------------------- timers

// Each timer keeps its interval; only the signal poll and the provider
// name change theirs as they go.
void CardStatusMonitor::startTimer(MonitorTimer t)
{
    // Starting or stopping only flips the flag read through timer(); starting a timer that already
    // runs, or stopping one already stopped, changes nothing here.
    timers_[static_cast<std::size_t>(t)].running = true;
}

void CardStatusMonitor::stopTimer(MonitorTimer t)
{
    timers_[static_cast<std::size_t>(t)].running = false;
}

void CardStatusMonitor::setTimerInterval(MonitorTimer t, int intervalMs)
{
    timers_[static_cast<std::size_t>(t)].intervalMs = intervalMs;
}

void CardStatusMonitor::tick(MonitorTimer t)
{
    // A late tick of a stopped timer is ignored, and so is a tick while that timer's last poll is
    // unanswered: a card that takes 7 s to answer a 3000 ms SimBusy poll gets no second request in
    // between.
    if (!timer(t).running || polling(t))
        return;
    switch (t) {
    case MonitorTimer::StateRetry:
        enterDetected();
        break;
    case MonitorTimer::Cpms:
        // The timer may have been stopped meanwhile, for example by the testSimState answer in
        // networkCheckGoesOn, and then Ready is not posted a second time.
        device_.testSimState(poll(t, [this](MecCode code) {
            if (code == 0 && timer(MonitorTimer::Cpms).running) {
                stopTimer(MonitorTimer::Cpms);
                host_.postCardState(Ready);
            }
        }));
        break;
    case MonitorTimer::SimBusy:
        // After SimBusyMaxRetries failed reads (5, at 3000 ms apart, about 15 s) the timer stops;
        // only enterOnline sets the count back to zero.
        if (SimBusyRetries >= SimBusyMaxRetries) {
            stopTimer(MonitorTimer::SimBusy);
            break;
        }
        // Each non-zero answer counts as one try; a zero answer goes on through simAnswer.
        device_.getPinState(poll<std::uint8_t>(t, [this](MecCode code, std::uint8_t pin) {
            if (code != 0) {
                ++SimBusyRetries;
                return;
            }
            simAnswer(pin);
        }));
        break;
    case MonitorTimer::CardSettings:
        // Field sizes are read only in Ready; once the state has moved on, the retry ends.
        if (cardState_ != Ready) {
            stopTimer(MonitorTimer::CardSettings);
            break;
        }
        device_.readFieldSizes(poll(t, [this](MecCode code) {
            if (code == 0)
                stopTimer(MonitorTimer::CardSettings);
        }));
        break;
    case MonitorTimer::Rssi:
        readSignal();
        break;
    case MonitorTimer::Power:
        // Only answered values reach the battery evaluation; a failed read waits for the next
        // tick.
        device_.getCspower(poll<int>(t, [this](MecCode code, int value) {
            if (code == 0)
                evaluateBattery(value);
        }));
        break;
    case MonitorTimer::Spn:
        readServiceProviderName();
        break;
    case MonitorTimer::NetLockWait:
        // NetLockWait and RadioRetry fire once: each one stops itself before acting.
        stopTimer(MonitorTimer::NetLockWait);
        host_.postCardState(NetLockCheck);
        break;
    case MonitorTimer::RadioRetry:
        stopTimer(MonitorTimer::RadioRetry);
        // The try is dropped if the card left Offline meanwhile, for example because the user went
        // online.
        if (cardState_ == Offline)
            askRadioOn();
        break;
    case MonitorTimer::Count:
        break;
    }
}

// ---------------------------------------------------------------- WM_CARD_STATE

void CardStatusMonitor::handleCardState(CardState state)
{
    // NotDetected is entered even when it is already the current state, so a repeated report of a
    // missing card resets everything again; any other repeated state only refreshes stkEnabled
    // below.
    if (state == NotDetected || state != cardState_) {
        const CardState previous = cardState_;
        // What was asked for the state left behind no longer counts.
        ++stateEpoch_;
        // Losing the card bumps the card epoch as well, so readings and polls asked of the old
        // card are dropped when they answer; a poll's waiting flag is still cleared by its answer.
        if (state == NotDetected)
            ++cardEpoch_;
        // enter runs before cardState_ changes, so the enter functions still see the old state
        // there; the states they post are handled later, after this call has stored the new one.
        enter(state, previous);
        // The online unlock prompts and the locked-out state are not passed to the other windows;
        // the offline prompts are.
        const bool told = state != NetUnlockPrompt && state != NetUnlockPrompt2 && state != NetUnlockPrompt3
            && state != NetLockedOut;
        if (told)
            host_.tellWindows(state);
        cardState_ = state;
    }
    // Recomputed on every message, including a repeated state.
    display_.stkEnabled = cardState_ == Ready;
}

void CardStatusMonitor::enter(CardState state, CardState previous)
{
    switch (state) {
    case NotDetected:
        enterNotDetected();
        break;
    case Detected:
        enterDetected();
        break;
    case ModeCheck:
        enterModeCheck();
        break;
    case NoSim:
        enterNoSim();
        break;
    case Online:
        enterOnline();
        break;
    case Offline:
        enterOffline(previous);
        break;
    case WaitPin:
        enterWaitCode(false);
        break;
    case WaitPuk:
        enterWaitCode(true);
        break;
    case PinCancelled:
        enterPinCancelled();
        break;
    case NetworkCheck:
        enterNetworkCheck();
        break;
    case Ready:
        enterReady();
        break;
    case NetLockCheck:
    case NetLockCheckOffline:
        enterNetLockCheck(state == NetLockCheck);
        break;
    case NetLockWait:
        // The lock status is busy: read it again after a pause (a timer,
        // never a blocked window).
        startTimer(MonitorTimer::NetLockWait);
        break;
    // The second and third prompts repost the first one. Because it differs from the current
    // state, it is entered on the next message: lock status 3 leads to NetUnlockPrompt2, then
    // NetUnlockPrompt, then enterUnlockPrompt.
    case NetUnlockPrompt2:
    case NetUnlockPrompt3:
        host_.postCardState(NetUnlockPrompt);
        break;
    case NetUnlockPromptOffline2:
    case NetUnlockPromptOffline3:
        host_.postCardState(NetUnlockPromptOffline);
        break;
    case NetUnlockPrompt:
    case NetUnlockPromptOffline:
        enterUnlockPrompt(state == NetUnlockPrompt);
        break;
    case NetLockedOut:
        enterLockedOut();
        break;
    // An unknown state enters nothing, but it still becomes the current state.
    case CardStateUnknown:
        break;
    }
}

void CardStatusMonitor::enterNotDetected()
{
    // The card is gone: nothing may retry it on a timer.
    stopTimer(MonitorTimer::StateRetry);
    stopTimer(MonitorTimer::Cpms);
    stopTimer(MonitorTimer::SimBusy);
    stopTimer(MonitorTimer::NetLockWait);
    // The radio also gets its full count of tries back for the next card.
    forgetRadioTries();
    clearNetworkDisplay();
    stopTimer(MonitorTimer::Power);
    display_.batteryShown = false;
    host_.showInternetOff();
    SetSpnText({});
    SpnFirstRead = true;
    display_.card = {0, "Main_NotDetected1_Str"};
    display_.sim = {4, "Main_NetstatNosim_STR"};
    host_.setTrayIcon(0);
    display_.menuPowerOff = display_.menuOffline = display_.menuOnline = false;
    display_.menuN1 = display_.menuFSettings = false;
    host_.stopSound();
    host_.showDialUpPanel();
    host_.closeCodeDialogs();
    // The window is enabled again in case a PIN or unlock dialog had disabled it.
    host_.setMainWindowEnabled(true);
    display_.unlockDataCard = false;
}

void CardStatusMonitor::enterDetected()
{
    clearNetworkDisplay();
    host_.showInternetOff();
    display_.sim.index = 4;
    display_.menuPowerOff = display_.menuOffline = display_.menuOnline = display_.menuN1 = false;
    display_.card = {7, "Main_Detected1_Str"};
    host_.setTrayIcon(7);
    // Asked on entering and again by the retry timer, whose tick waits for it.
    device_.echo(poll(MonitorTimer::StateRetry, [this, epoch = stateEpoch_](MecCode code) {
        if (epoch != stateEpoch_)
            return;
        if (code != 0) {
            // A failed echo leaves the rows as they are drawn and asks again in 5000 ms through
            // tick, which calls this function again.
            startTimer(MonitorTimer::StateRetry);
            return;
        }
        stopTimer(MonitorTimer::StateRetry);
        // A failed query counts as no lock support; ModeCheck follows either way.
        device_.isNetSupportLock(inState<std::uint8_t>([this](MecCode code, std::uint8_t supported) {
            NetLockSupported = code == 0 && supported != 0;
            host_.postCardState(ModeCheck);
        }));
    }));
}

void CardStatusMonitor::enterModeCheck()
{
    stopTimer(MonitorTimer::RadioRetry);
    // The battery poll starts here, so the battery is watched from the mode check on, before the
    // card is online.
    startTimer(MonitorTimer::Power);
    display_.batteryShown = true;
    BatteryWarmUp = true;
    device_.getOperationMode(inState<std::uint8_t>([this](MecCode code, std::uint8_t mode) {
        if (code != 0)
            return;
        // Mode 5 leads to Online, and modes 6 and 1 lead to Offline, through the lock check when
        // the card supports it. Any other mode, or a failed read, posts nothing, and the machine
        // stays in ModeCheck.
        if (mode == 5)
            host_.postCardState(Online);
        else if (mode == 6 || mode == 1)
            host_.postCardState(NetLockSupported ? NetLockCheckOffline : Offline);
    }));
}

void CardStatusMonitor::enterNoSim()
{
    display_.sim = {4, "Main_NetstatNosim_STR"};
    display_.card.hintKey = "Main_NetstatOnline1_STR";
    host_.setTrayIcon(4);
    display_.menuOffline = display_.menuOnline = false;
    display_.menuN1 = true;
    ServicePresent = false;
}

void CardStatusMonitor::enterOnline()
{
    forgetRadioTries();
    // The mode is set without waiting for its answer; the PIN state is read straight after.
    device_.setOperationMode(5, {});
    startTimer(MonitorTimer::Power);
    host_.setTrayIcon(1);
    display_.card = {1, "Main_NetstatOnline1_STR"};
    display_.menuOffline = display_.menuN1 = true;
    display_.menuOnline = false;
    SimBusyRetries = 0;
    // A failure that reports no SIM posts NoSim; the SIM-busy timer starts on every failure, that
    // one included.
    device_.getPinState(inState<std::uint8_t>([this](MecCode code, std::uint8_t pin) {
        if (code != 0) {
            if (code == mec::NoSim)
                host_.postCardState(NoSim);
            startTimer(MonitorTimer::SimBusy);
            return;
        }
        simAnswer(pin);
    }));
}

// What follows a PIN state: the code dialogs, or the network. The SIM-busy
// timer stops once one of them is under way; when the card refuses to
// report the network it keeps trying, if it runs.
void CardStatusMonitor::simAnswer(std::uint8_t pin)
{
    // PIN state 1 opens the PIN dialog and 2 the PUK dialogs; every other value goes on toward the
    // network.
    if (pin == 1 || pin == 2) {
        stopTimer(MonitorTimer::SimBusy);
        host_.postCardState(pin == 1 ? WaitPin : WaitPuk);
        host_.closeStartScreen();
        return;
    }
    // With net-lock support the network is started later, in enterNetworkCheck, once the lock
    // check has passed.
    if (NetLockSupported) {
        stopTimer(MonitorTimer::SimBusy);
        host_.postCardState(NetLockCheck);
        return;
    }
    // A failed start posts nothing; the SIM-busy timer, if it runs, reads the PIN state again and
    // comes back here.
    device_.netcardStart(inState([this](MecCode code) {
        if (code != 0)
            return;
        stopTimer(MonitorTimer::SimBusy);
        device_.clearEcho({});
        host_.postCardState(NetworkCheck);
    }));
}

void CardStatusMonitor::enterOffline(CardState previous)
{
    // Reaching Offline from a bring-up step means the card came up with its radio off. Any other
    // previous state, such as the one goOffline leaves, shows offline at once.
    if (previous == ModeCheck || previous == NetLockCheck || previous == NetLockCheckOffline
        || isNetLockPrompt(previous)) {
        // Found offline on the way up: switched online by itself.
        display_.menuAbout = display_.menuExit = true;
        tryRadioOn();
        return;
    }
    showOffline();
}

void CardStatusMonitor::showOffline()
{
    clearNetworkDisplay();
    stopTimer(MonitorTimer::Power);
    host_.showInternetOff();
    display_.card = {7, "Main_NetstatOffline1_STR"};
    display_.sim = {4, "Main_NetstatNosim_STR"};
    host_.setTrayIcon(7);
    display_.menuOnline = true;
    display_.menuOffline = display_.menuN1 = display_.menuFSettings = false;
    host_.stopSound();
    host_.showDialUpPanel();
}

// A card in flight mode, or behind rfkill, takes +CFUN=1 and keeps its
// radio off: switched on again at once it would go round ModeCheck and
// Offline hundreds of times a second. So the first try is at once, the
// later ones wait on a timer that backs off, and after the last one the
// card shows offline until the user goes online or the card reports a
// network by itself.
void CardStatusMonitor::tryRadioOn()
{
    if (radioOnTries_ >= RadioOnMaxTries) {
        giveUpRadio();
        return;
    }
    // With 3 tries and 1000 ms, try 0 asks at once, try 1 waits 1000 ms and try 2 waits 2000 ms;
    // the next call gives up. Each try that succeeds passes through ModeCheck, whose offline
    // answer returns here through enterOffline.
    const int tries = radioOnTries_++;
    if (tries == 0) {
        askRadioOn();
        return;
    }
    setTimerInterval(MonitorTimer::RadioRetry, std::min(RadioRetryFirstMs << (tries - 1), StateRetryMs));
    startTimer(MonitorTimer::RadioRetry);
}

void CardStatusMonitor::askRadioOn()
{
    // Success re-enters ModeCheck to see whether the radio stayed on; failure counts as another
    // try.
    device_.setOperationMode(5, inState([this](MecCode code) {
        if (code == 0)
            host_.postCardState(ModeCheck);
        else
            tryRadioOn();
    }));
}

void CardStatusMonitor::giveUpRadio()
{
    // The message is logged only on the first give-up; later calls while the count stays at its
    // limit come back here without logging.
    if (!radioGaveUp_)
        qCInfo(monitorLog) << "the card keeps its radio off after" << radioOnTries_
                           << "tries: shown offline until Go online or a network report";
    radioGaveUp_ = true;
    stopTimer(MonitorTimer::RadioRetry);
    showOffline();
    // The registration reports tell when the radio comes up (onNetType).
    device_.netcardStart({});
}

void CardStatusMonitor::forgetRadioTries()
{
    radioOnTries_ = 0;
    radioGaveUp_ = false;
    stopTimer(MonitorTimer::RadioRetry);
}

void CardStatusMonitor::enterWaitCode(bool puk)
{
    display_.menuOffline = display_.menuOnline = false;
    display_.menuN1 = true;
    display_.menuFSettings = false;
    // The PUK path leaves the main window enabled and the power-off entry as it was; only the PIN
    // dialog disables the window, until pinEntered or pinCancelled enables it.
    if (puk) {
        host_.openPukDialogs();
        return;
    }
    host_.setMainWindowEnabled(false);
    display_.menuPowerOff = false;
    host_.openPinDialog();
}

void CardStatusMonitor::enterPinCancelled()
{
    clearNetworkDisplay();
    display_.sim = {9, "Main_SIMCANCLEVALIDATE_STR"};
    display_.card.hintKey = "Main_NetstatOnline1_STR";
    host_.setTrayIcon(9);
    display_.menuOffline = display_.menuOnline = false;
    display_.menuN1 = true;
    host_.stopSound();
}

void CardStatusMonitor::enterNetworkCheck()
{
    // Without net-lock support, simAnswer already started the network before posting NetworkCheck;
    // with it, the start happens here, after the lock check.
    if (!NetLockSupported) {
        networkCheckGoesOn();
        return;
    }
    device_.netcardStart(inState([this](MecCode code) {
        if (code != 0)
            return;
        device_.clearEcho({});
        networkCheckGoesOn();
    }));
}

void CardStatusMonitor::networkCheckGoesOn()
{
    display_.menuAbout = display_.menuExit = true;
    display_.sim = {8, "Mian_SimExist_STR"};
    display_.card.hintKey = "Main_NetstatOnline1_STR";
    host_.showInternetOff();
    host_.trayOnService(false);
    display_.menuOffline = display_.menuN1 = true;
    display_.menuOnline = false;
    // Network and signal are read once now, and the signal again on every Rssi tick.
    readNetwork();
    readSignal();
    startTimer(MonitorTimer::Rssi);
    device_.ifPinEnable(inState<std::uint8_t>([this](MecCode code, std::uint8_t enabled) {
        if (code == 0)
            host_.savePinEnabled(enabled != 0);
    }));
    // A failed SIM test retries every 10000 ms through the Cpms timer; the first success posts
    // Ready.
    device_.testSimState(inState([this](MecCode code) {
        if (code == 0) {
            stopTimer(MonitorTimer::Cpms);
            host_.postCardState(Ready);
        } else {
            startTimer(MonitorTimer::Cpms);
        }
    }));
}

void CardStatusMonitor::enterReady()
{
    display_.card = {1, "Main_NetstatOnline1_STR"};
    display_.sim = {5, "Main_SIMREAD_STR"};
    // Coming from NetworkCheck, the signal poll already runs; it is started here only when Ready
    // was reached another way.
    if (!timer(MonitorTimer::Rssi).running) {
        readSignal();
        startTimer(MonitorTimer::Rssi);
    }
    host_.trayOnService(true);
    display_.menuOffline = display_.menuN1 = display_.menuFSettings = true;
    display_.menuOnline = false;
    pushModemParameters();
    // The SIM's limits (names, numbers, message capacity) can be read now.
    device_.readFieldSizes(inState([this](MecCode code) {
        // A failed read retries every 3000 ms through CardSettings, whose tick ends the retry once
        // Ready is left.
        if (code != 0)
            startTimer(MonitorTimer::CardSettings);
    }));
}

void CardStatusMonitor::pushModemParameters()
{
    QString problem;
    const std::optional<ModemParameters> parameters = host_.defaultModemParameters(&problem);
    if (!parameters) {
        host_.showMessage(problem, 2);
        // Without the profile the card keeps the context it has: blank
        // values would wipe an APN that works.
        return;
    }
    // The profile is sent without waiting for the card's answer.
    device_.setModemPara(*parameters, {});
}

void CardStatusMonitor::enterNetLockCheck(bool online)
{
    // A failed read posts nothing. For example, status 5 online waits NetLockWaitMs (3000 ms) and
    // reads the lock again, while status 5 offline just shows offline; status 0 and every value
    // above 5 lock the card out.
    device_.getNetLockStatus(inState<std::uint8_t>([this, online](MecCode code, std::uint8_t status) {
        if (code != 0)
            return;
        switch (status) {
        case 1:
            host_.postCardState(online ? NetworkCheck : Offline);
            break;
        case 2:
            host_.postCardState(online ? NetUnlockPrompt : NetUnlockPromptOffline);
            break;
        case 3:
            host_.postCardState(online ? NetUnlockPrompt2 : NetUnlockPromptOffline2);
            break;
        case 4:
            host_.postCardState(online ? NetUnlockPrompt3 : NetUnlockPromptOffline3);
            break;
        case 5:
            host_.postCardState(online ? NetLockWait : Offline);
            break;
        default:
            host_.postCardState(NetLockedOut);
            break;
        }
    }));
}

void CardStatusMonitor::enterUnlockPrompt(bool online)
{
    display_.unlockDataCard = display_.menuPowerOff = display_.menuOffline = display_.menuOnline = false;
    display_.menuAbout = display_.menuExit = false;
    display_.menuN1 = true;
    host_.setMainWindowEnabled(false);
    // Kept so that unlockAnswered goes back to the online or offline path the prompt came from.
    unlockOnline_ = online;
    host_.openUnlockDialog();
}

void CardStatusMonitor::unlockAnswered(const std::optional<std::string>& code)
{
    // The window is enabled first, so it stays usable even when the answer is dropped below.
    host_.setMainWindowEnabled(true);
    // An answer that comes after the card went away belongs to nothing.
    if (cardState_ != NetUnlockPrompt && cardState_ != NetUnlockPromptOffline)
        return;
    // A cancelled dialog locks the card out.
    if (!code) {
        host_.postCardState(NetLockedOut);
        return;
    }
    device_.unlockNet(*code, inState<std::uint8_t>([this](MecCode result, std::uint8_t status) {
        if (result != 0)
            return;
        // Status 0 shows a message and then checks the lock again (online) or shows offline; 1 or
        // 2 check the lock again; 3 warns and locks out; higher values lock out with no message.
        if (status == 0) {
            host_.showMessage(langText(" Main_Lock_Please_Unlock"), MsgIcon::Information);
            host_.postCardState(unlockOnline_ ? NetLockCheck : Offline);
        } else if (status <= 2) {
            host_.postCardState(unlockOnline_ ? NetLockCheck : NetLockCheckOffline);
        } else {
            if (status == 3)
                host_.showMessage(langText(" Main_UnlockTimesOut_STR"), MsgIcon::Warning);
            host_.postCardState(NetLockedOut);
        }
    }));
}

void CardStatusMonitor::enterLockedOut()
{
    display_.unlockDataCard = display_.menuAbout = display_.menuExit = true;
    host_.showMessage(langText("Main_Lock_Net"), MsgIcon::Warning);
    // A locked-out card goes on as one without a SIM.
    host_.postCardState(NoSim);
}

// ---------------------------------------------------------------- codes

void CardStatusMonitor::pinEntered(const std::string& pin)
{
    host_.setMainWindowEnabled(true);
    // Online is also posted on success, where the new PIN read finds neither code asked for and
    // goes on toward the network.
    device_.setPin(pin, {}, inState([this](MecCode code) {
        if (code != 0)
            host_.showMessage(langText(code == mec::Blocked ? "Main_PINLock_STR" : "Main_WrongPIN_STR"),
                              MsgIcon::Warning);
        // The PIN state is read again: a blocked PIN leads on to the PUK.
        host_.postCardState(Online);
    }));
}

void CardStatusMonitor::pinCancelled()
{
    host_.setMainWindowEnabled(true);
    host_.postCardState(PinCancelled);
}

void CardStatusMonitor::pukEntered(const std::string& puk)
{
    puk_ = puk;
    host_.askForNewPin();
}

void CardStatusMonitor::newPinEntered(const std::string& newPin)
{
    // The PUK is moved out and cleared, so it is not kept after use; clear leaves puk_ empty
    // whatever the move left in it.
    const std::string puk = std::move(puk_);
    puk_.clear();
    // Online is posted whatever the result, so the PIN state is read again and decides the next
    // dialog.
    device_.setPin(puk, newPin, inState([this](MecCode code) {
        if (code != 0) {
            const char* key = code == mec::WrongPassword ? "Main_WrongPUK_STR"
                : code == mec::Blocked                   ? "Main_PUKLock_STR"
                                                         : "SET_PINPUKCMD_FAILED_STR";
            host_.showMessage(langText(key), MsgIcon::Warning);
        }
        host_.postCardState(Online);
    }));
}

void CardStatusMonitor::pukCancelled()
{
    puk_.clear();
    host_.postCardState(PinCancelled);
}

// ---------------------------------------------------------------- tray menu, standby

void CardStatusMonitor::goOffline()
{
    // The network is stopped without waiting, before the mode changes.
    device_.netcardStop({});
    device_.setOperationMode(6, inState([this](MecCode code) {
        if (code != 0)
            return;
        // The answer is dropped if a state was entered meanwhile. From Offline, the mode is read
        // again through ModeCheck; from Online, NetworkCheck or Ready, the battery poll stops and
        // Offline is posted; any other state posts nothing.
        if (cardState_ == Offline) {
            host_.postCardState(ModeCheck);
        } else if (cardState_ == Online || cardState_ == NetworkCheck || cardState_ == Ready) {
            display_.batteryShown = false;
            stopTimer(MonitorTimer::Power);
            host_.postCardState(Offline);
        }
    }));
}

void CardStatusMonitor::goOnline()
{
    // The user's word: the radio gets its tries again.
    forgetRadioTries();
    // Reading the mode decides the path: a card still offline goes through Offline back into
    // tryRadioOn, starting from its first try.
    host_.postCardState(ModeCheck);
}

namespace {
// Only these three retries are held during a call; the signal and battery polls are left to
// runTimer.
constexpr std::array<MonitorTimer, 3> kRetryTimers = {MonitorTimer::Cpms, MonitorTimer::StateRetry,
                                                       MonitorTimer::CardSettings};
} // namespace

void CardStatusMonitor::suspendRetries()
{
    // A second suspend keeps the first snapshot, so timers the first one stopped are not saved as
    // stopped.
    if (suspended_)
        return;
    std::array<bool, 3> running{};
    for (std::size_t i = 0; i < kRetryTimers.size(); ++i) {
        running[i] = timer(kRetryTimers[i]).running;
        stopTimer(kRetryTimers[i]);
    }
    suspended_ = running;
}

void CardStatusMonitor::resumeRetries()
{
    if (!suspended_)
        return;
    // Only timers that ran at suspension start again; one started meanwhile by a state step keeps
    // running.
    for (std::size_t i = 0; i < kRetryTimers.size(); ++i)
        if ((*suspended_)[i])
            startTimer(kRetryTimers[i]);
    suspended_.reset();
}

void CardStatusMonitor::runTimer(MonitorTimer t, bool run)
{
    if (run)
        startTimer(t);
    else
        stopTimer(t);
}

void CardStatusMonitor::suspending()
{
    device_.setCheckCard(false, {});
    device_.poweroff({});
    // The state is entered directly rather than posted, so timers and rows are cleared and the
    // card epoch is bumped before this returns.
    handleCardState(NotDetected);
}

void CardStatusMonitor::resumed()
{
    device_.setCheckCard(true, {});
    // The card was switched off, not pulled out: no one reports it coming
    // back, so it is brought up again from here.
    host_.postCardState(Detected);
}
