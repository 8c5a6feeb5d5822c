#pragma once

// The main window's card-state machine: it brings the card up through the
// card states, watches signal, battery and network, and keeps what the
// status row shows. No widgets: the window renders `display()`, runs the
// timers as `timer()` says and calls the tick handlers; everything else it
// is asked through CardStatusHost.
//
// The card answers later: each step asks the device and goes on in the
// completion. A completion of a state the machine has left since is
// dropped (the card went, the user took it offline, another state was
// posted); a reading (signal, battery, network, provider name) counts while
// the card is there. A timer's poll is not asked again while its last one
// waits, so a slow card never gets a queue of them.

#include "app/CardDevice.h"
#include "app/CardStatusHost.h"
#include "business/CardState.h"
#include "device/MecApi.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

// One picture of the status row: an index into its picture list (-1 hidden)
// and the hint's language key.
struct StatusPicture {
    int index = -1;
    const char* hintKey = nullptr;
    // The keys' texts are compared: the same literal may sit at two
    // addresses (each file may keep its own copy).
    bool operator==(const StatusPicture& other) const
    {
        return index == other.index
               && (hintKey == other.hintKey
                   || (hintKey && other.hintKey && std::strcmp(hintKey, other.hintKey) == 0));
    }
};

// What the status row and the tray menu show.
struct StatusDisplay {
    int signalPicture = 0;   // ImageList_RSSILevel
    int batteryPicture = 4;  // ImageList_power
    bool batteryShown = false;
    StatusPicture card{0, "Main_NotDetected1_Str"};
    StatusPicture sim{4, "Main_NetstatNosim_STR"};
    QString networkType;
    QString operatorName;
    QString roam, roamHint;
    QString domain, domainHint;

    bool menuPowerOff = false;
    bool menuOffline = false;
    bool menuOnline = false;
    bool menuN1 = false;
    bool menuFSettings = false;
    bool menuAbout = true;
    bool menuExit = true;
    bool unlockDataCard = false;
    bool stkEnabled = false;
};

enum class MonitorTimer {
    StateRetry,   // Timer_StateRetry
    Cpms,         // Timer_CPMS
    SimBusy,      // SimBusyTimer
    CardSettings, // GetCardSettingsTimer
    Rssi,         // Timer_RSSI
    Power,        // Timer_power
    Spn,          // TimerSpn
    NetLockWait,  // the wait of NetLockWait before the lock is read again
    RadioRetry,   // the wait before a radio that stayed off is switched on again
    Count
};

struct TimerState {
    bool running = false;
    int intervalMs = 0;
};

class CardStatusMonitor {
public:
    static constexpr int StateRetryMs = 5000;
    static constexpr int CpmsMs = 10000;
    static constexpr int SimBusyMs = 3000;
    static constexpr int CardSettingsMs = 3000;
    static constexpr int RssiFastMs = 1500;
    static constexpr int RssiSlowMs = 10000;
    static constexpr int PowerMs = 20000;
    static constexpr int SpnFirstMs = 10000;
    static constexpr int SpnLaterMs = 60000;
    static constexpr int NetLockWaitMs = 3000;
    static constexpr int SimBusyMaxRetries = 5;
    // A card found offline on its way up is switched on this many times,
    // the later tries RadioRetryFirstMs apart and then twice as far, up to
    // StateRetryMs; then it is shown offline.
    static constexpr int RadioOnMaxTries = 3;
    static constexpr int RadioRetryFirstMs = 1000;

    CardStatusMonitor(CardDevice& device, CardStatusHost& host);

    // Main window creation: the first state comes from the start result.
    void start(bool libraryStarted);

    // WM_CARD_STATE.
    void handleCardState(CardState state);
    CardState cardState() const { return cardState_; }

    // The timers' ticks.
    void tick(MonitorTimer timer);
    const TimerState& timer(MonitorTimer t) const { return timers_[static_cast<std::size_t>(t)]; }

    // Window messages of the library and the callbacks.
    void onNetType(const QString& type);                       // WM_NET_TYPE
    void onNetInfo(const ZdonRecord& record);                   // WM_NET_INFO
    void onSimReady(std::intptr_t wParam);                      // DevSimReady

    // The code dialogs' answers.
    void pinEntered(const std::string& pin);
    void pinCancelled();
    void pukEntered(const std::string& puk);
    void newPinEntered(const std::string& newPin);
    void pukCancelled();
    void unlockAnswered(const std::optional<std::string>& code);

    // The tray menu.
    void goOffline();   // after the busy checks of the window
    void goOnline();

    // A call or a connection being set up: the retries wait, and the
    // polls of signal and battery stop or run as the window decides.
    void suspendRetries();
    void resumeRetries();
    void runTimer(MonitorTimer t, bool run);

    // Standby: the card is switched off before the computer sleeps and
    // watched again when it wakes.
    void suspending();
    void resumed();

    const StatusDisplay& display() const { return display_; }
    bool servicePresent() const { return ServicePresent; }
    bool signalPresent() const { return SignalPresent; }
    bool roaming() const { return Roaming; }
    bool netLockSupported() const { return NetLockSupported; }
    // The card kept its radio off through every try: shown offline.
    bool radioGaveUp() const { return radioGaveUp_; }

private:
    // A completion of a step of the state in force when it was asked.
    template <class... T, class Step>
    CardDone<T...> inState(Step step);
    // A completion of a reading, while the card is there.
    template <class... T, class Step>
    CardDone<T...> whileCard(Step step);
    // A timer's poll, not asked again before its last one answered.
    template <class... T, class Step>
    CardDone<T...> poll(MonitorTimer t, Step step);
    bool polling(MonitorTimer t) const { return polling_[static_cast<std::size_t>(t)]; }

    void enter(CardState state, CardState previous);
    void enterNotDetected();
    void enterDetected();
    void enterModeCheck();
    void enterNoSim();
    void enterOnline();
    void enterOffline(CardState previous);
    void showOffline();
    void tryRadioOn();
    void askRadioOn();
    void giveUpRadio();
    void forgetRadioTries();
    void enterWaitCode(bool puk);
    void enterPinCancelled();
    void enterNetworkCheck();
    void enterReady();
    void pushModemParameters();
    void enterNetLockCheck(bool online);
    void enterUnlockPrompt(bool online);
    void enterLockedOut();

    // Readings (CardStatusReadings.cpp).
    void clearNetworkDisplay();
    void readSignal();
    void showSignal(int level);
    void showNetworkType(const std::string& type, bool synchronous);
    void showDomain(const QString& letters);
    void showOperator(std::string name);
    void showRoaming(const std::string& roaming);
    void readNetwork();
    void showNetwork(const NetworkParameters& network);
    void showOperatorParameters(const OperatorParameters& op);
    void evaluateBattery(int value);
    void takeOfflineForBattery(bool includeWaitPin, const char* textKey);
    void readServiceProviderName();
    void simAnswer(std::uint8_t pin);
    void networkCheckGoesOn();

    void startTimer(MonitorTimer t);
    void stopTimer(MonitorTimer t);
    void setTimerInterval(MonitorTimer t, int intervalMs);

    CardDevice& device_;
    CardStatusHost& host_;
    StatusDisplay display_;
    std::array<TimerState, static_cast<std::size_t>(MonitorTimer::Count)> timers_{};
    CardState cardState_ = CardStateUnknown;
    // Counts the states entered, and the card's comings and goings: what a
    // completion was asked under.
    std::uint64_t stateEpoch_ = 0;
    std::uint64_t cardEpoch_ = 0;
    std::array<bool, static_cast<std::size_t>(MonitorTimer::Count)> polling_{};

    bool ServicePresent = false;
    bool SignalPresent = false;
    bool Roaming = false;
    bool NetLockSupported = false;
    int SignalTickCount = 0;
    std::array<std::int32_t, 5> BatteryRing{};
    int batteryWrite_ = 0;
    bool BatteryWarmUp = false;
    int LowBatteryCounter = 0;
    int SimBusyRetries = 0;
    // The radio switched on since the card was last seen online, and
    // whether the machine stopped trying and waits for the user or the card.
    int radioOnTries_ = 0;
    bool radioGaveUp_ = false;
    bool SpnFirstRead = true;

    // The retry timers' running states saved while a call is set up.
    std::optional<std::array<bool, 3>> suspended_;
    std::string puk_;          // kept between the PUK and the new PIN
    bool unlockOnline_ = true; // the path of the unlock dialog showing
};

template <class... T, class Step>
inline CardDone<T...> CardStatusMonitor::inState(Step step)
{
    return [this, epoch = stateEpoch_, step = std::move(step)](MecCode code, T... outputs) mutable {
        if (epoch != stateEpoch_)
            return;
        step(code, std::move(outputs)...);
        host_.displayChanged();
    };
}

template <class... T, class Step>
inline CardDone<T...> CardStatusMonitor::whileCard(Step step)
{
    return [this, epoch = cardEpoch_, step = std::move(step)](MecCode code, T... outputs) mutable {
        if (epoch != cardEpoch_)
            return;
        step(code, std::move(outputs)...);
        host_.displayChanged();
    };
}

template <class... T, class Step>
inline CardDone<T...> CardStatusMonitor::poll(MonitorTimer t, Step step)
{
    polling_[static_cast<std::size_t>(t)] = true;
    return [this, t, epoch = cardEpoch_, step = std::move(step)](MecCode code, T... outputs) mutable {
        polling_[static_cast<std::size_t>(t)] = false;
        if (epoch != cardEpoch_)
            return;
        step(code, std::move(outputs)...);
        host_.displayChanged();
    };
}
