// The card-state machine without a window: a table of (state, event) →
// (states posted, library calls), then its readings and code answers.

#include "CardStatusFakes.h"
#include "MessageBoxRecording.h"
#include "app/CardStatusMonitor.h"
#include "business/DeviceCallbacks.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using Calls = std::vector<std::string>;
using States = std::vector<CardState>;

// The texts are loaded before the machine looks up its first one.
struct ShippedLanguage {
    // A base class is built before Machine's members, so the texts are loaded before the monitor
    // is constructed.
    ShippedLanguage() { useShippedLanguage(); }
};

struct Machine : ShippedLanguage {
    ScriptedDevice device;
    RecordingHost host;
    // Declared after device and host, so both exist when the monitor is built with references to
    // them.
    CardStatusMonitor monitor{device, host};

    // Goes through the states as the window would, then forgets what that
    // cost, so that a test sees only its own event.
    void walk(const States& path)
    {
        // The states are handled directly; the states they post are not handled, and forget() then
        // drops them.
        for (CardState s : path)
            monitor.handleCardState(s);
        forget();
    }
    void forget()
    {
        // Only the logs are cleared: the state, timers, display, redraw count and scripted codes
        // all stay as the walk left them.
        device.calls.clear();
        host.posted.clear();
        host.told.clear();
        host.actions.clear();
        host.messages.clear();
    }
};

TEST(CardStatusMonitor, StateEntriesPostTheNextStateAndCallTheLibrary)
{
    struct Row {
        const char* name;
        States path;
        CardState event;
        std::function<void(ScriptedDevice&)> card;
        States posted;
        Calls calls;
    };
    const auto none = [](ScriptedDevice&) {};
    // Each row starts a fresh machine, scripts the card before the walk, then handles one event
    // and compares the states posted and the calls made. The lock rows show the mapping of lock
    // status: 1 goes on to NetworkCheck, 2 and 3 to the two prompts, 5 to NetLockWait and 6 to
    // NetLockedOut.
    const Row rows[] = {
        {"card answers", {NotDetected}, Detected, none, {ModeCheck}, {"echo", "isNetSupportLock"}},
        {"card silent", {NotDetected}, Detected, [](ScriptedDevice& d) { d.codes["echo"] = mec::Timeout; }, {},
         {"echo"}},
        {"mode online", {Detected}, ModeCheck, none, {Online}, {"getOperationMode"}},
        {"mode offline", {Detected}, ModeCheck, [](ScriptedDevice& d) { d.mode = 6; }, {Offline},
         {"getOperationMode"}},
        {"mode 1 counts as offline", {Detected}, ModeCheck, [](ScriptedDevice& d) { d.mode = 1; }, {Offline},
         {"getOperationMode"}},
        {"mode unreadable", {Detected}, ModeCheck, [](ScriptedDevice& d) { d.codes["getOperationMode"] = 1; }, {},
         {"getOperationMode"}},
        {"PIN asked", {ModeCheck}, Online, [](ScriptedDevice& d) { d.pinState = 1; }, {WaitPin},
         {"setOperationMode(5)", "getPinState"}},
        {"PUK asked", {ModeCheck}, Online, [](ScriptedDevice& d) { d.pinState = 2; }, {WaitPuk},
         {"setOperationMode(5)", "getPinState"}},
        {"SIM ready", {ModeCheck}, Online, none, {NetworkCheck},
         {"setOperationMode(5)", "getPinState", "netcardStart", "clearEcho"}},
        {"no SIM", {ModeCheck}, Online, [](ScriptedDevice& d) { d.codes["getPinState"] = mec::NoSim; }, {NoSim},
         {"setOperationMode(5)", "getPinState"}},
        {"reports refused", {ModeCheck}, Online, [](ScriptedDevice& d) { d.codes["netcardStart"] = 1; }, {},
         {"setOperationMode(5)", "getPinState", "netcardStart"}},
        {"found offline: switched online", {Detected, ModeCheck}, Offline, none, {ModeCheck},
         {"setOperationMode(5)"}},
        {"taken offline by the user", {NetworkCheck, Ready}, Offline, none, {}, {}},
        {"network check", {Online}, NetworkCheck, none, {Ready},
         {"getNetworkPara", "getZdonPara", "getCsq", "ifPinEnable", "testSimState"}},
        {"SIM storage not ready", {Online}, NetworkCheck, [](ScriptedDevice& d) { d.codes["testSimState"] = 14; },
         {}, {"getNetworkPara", "getZdonPara", "getCsq", "ifPinEnable", "testSimState"}},
        {"ready", {Online, NetworkCheck}, Ready, none, {}, {"setModemPara(IP,internet,)", "readFieldSizes"}},
        {"a repeated state does nothing", {Online, NetworkCheck, Ready}, Ready, none, {}, {}},
        {"lock: not locked", {}, NetLockCheck, none, {NetworkCheck}, {"getNetLockStatus"}},
        {"lock: code needed", {}, NetLockCheck, [](ScriptedDevice& d) { d.lockStatus = 2; }, {NetUnlockPrompt},
         {"getNetLockStatus"}},
        {"lock: code needed (3)", {}, NetLockCheck, [](ScriptedDevice& d) { d.lockStatus = 3; }, {NetUnlockPrompt2},
         {"getNetLockStatus"}},
        {"lock: busy", {}, NetLockCheck, [](ScriptedDevice& d) { d.lockStatus = 5; }, {NetLockWait},
         {"getNetLockStatus"}},
        {"lock: locked for good", {}, NetLockCheck, [](ScriptedDevice& d) { d.lockStatus = 6; }, {NetLockedOut},
         {"getNetLockStatus"}},
        {"lock unreadable", {}, NetLockCheck, [](ScriptedDevice& d) { d.codes["getNetLockStatus"] = 1; }, {},
         {"getNetLockStatus"}},
        {"offline lock: not locked", {}, NetLockCheckOffline, none, {Offline}, {"getNetLockStatus"}},
        {"offline lock: busy", {}, NetLockCheckOffline, [](ScriptedDevice& d) { d.lockStatus = 5; }, {Offline},
         {"getNetLockStatus"}},
        {"offline lock: code needed", {}, NetLockCheckOffline, [](ScriptedDevice& d) { d.lockStatus = 4; },
         {NetUnlockPromptOffline3}, {"getNetLockStatus"}},
        {"prompt 2 leads to 16", {}, NetUnlockPrompt2, none, {NetUnlockPrompt}, {}},
        {"prompt 21 leads to 19", {}, NetUnlockPromptOffline3, none, {NetUnlockPromptOffline}, {}},
        {"locked out", {}, NetLockedOut, none, {NoSim}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Machine m;
        // The script is applied before the walk, so it also governs the states walked through.
        row.card(m.device);
        m.walk(row.path);
        m.monitor.handleCardState(row.event);
        EXPECT_EQ(m.host.posted, row.posted);
        EXPECT_EQ(m.device.calls, row.calls);
        // The machine takes the event as its state even when the card fails; a failure shows only
        // as nothing posted (for example "card silent" stays in Detected).
        EXPECT_EQ(m.monitor.cardState(), row.event);
    }
}

TEST(CardStatusMonitor, ALockedCardOnTheWayUp)
{
    Machine m;
    m.device.netLockSupported = 1;
    // Detected asks isNetSupportLock, and the 1 set above makes every later state take the lock
    // path.
    m.walk({Detected});
    m.device.mode = 6;
    m.monitor.handleCardState(ModeCheck);
    EXPECT_EQ(m.host.posted, States{NetLockCheckOffline}) << "offline and locked: the offline path";
    m.forget();
    m.device.mode = 5;
    m.monitor.handleCardState(Online);
    EXPECT_EQ(m.host.posted, States{NetLockCheck}) << "online: the lock is read before the network";
    EXPECT_EQ(m.device.calls, (Calls{"setOperationMode(5)", "getPinState"}));
    m.forget();
    m.monitor.handleCardState(NetworkCheck);
    // With a lock, Online skips netcardStart (compare the "SIM ready" row), and it is the first
    // call on NetworkCheck instead.
    EXPECT_EQ(m.device.calls.front(), "netcardStart") << "with a lock the reports start here";
}

TEST(CardStatusMonitor, TheOtherWindowsHearOfEveryStateButTheUnlockPrompts)
{
    Machine m;
    for (CardState s : {Detected, ModeCheck, NetUnlockPrompt, NetUnlockPromptOffline, NetLockedOut, Ready})
        m.monitor.handleCardState(s);
    // Of the six states handled, NetUnlockPrompt and NetLockedOut are not passed on to the other
    // windows, while NetUnlockPromptOffline is.
    EXPECT_EQ(m.host.told, (States{Detected, ModeCheck, NetUnlockPromptOffline, Ready}));
    EXPECT_TRUE(m.monitor.display().stkEnabled);
    m.monitor.handleCardState(NotDetected);
    // stkEnabled is set by the time the card is Ready and cleared again when it is NotDetected.
    EXPECT_FALSE(m.monitor.display().stkEnabled);
}

TEST(CardStatusMonitor, RetriesRunOnTheirTimers)
{
    Machine m;
    m.device.codes["echo"] = mec::Timeout;
    // The echo times out, so nothing is posted and the retry timer is started instead.
    m.monitor.handleCardState(Detected);
    ASSERT_TRUE(m.monitor.timer(MonitorTimer::StateRetry).running);
    EXPECT_EQ(m.monitor.timer(MonitorTimer::StateRetry).intervalMs, CardStatusMonitor::StateRetryMs);
    m.forget();
    m.device.codes.erase("echo");
    // Timers are driven by tick(); a tick with the echo now answering posts ModeCheck and stops
    // the retry.
    m.monitor.tick(MonitorTimer::StateRetry);
    EXPECT_EQ(m.host.posted, States{ModeCheck});
    EXPECT_FALSE(m.monitor.timer(MonitorTimer::StateRetry).running);

    // The SIM is busy: the PIN state is asked five more times, no more.
    Machine busy;
    busy.device.codes["getPinState"] = mec::SimBusy;
    // Entering Online asks for the PIN state once; forget() then drops that ask from the log.
    busy.monitor.handleCardState(Online);
    ASSERT_TRUE(busy.monitor.timer(MonitorTimer::SimBusy).running);
    busy.forget();
    for (int i = 0; i < 8; ++i)
        busy.monitor.tick(MonitorTimer::SimBusy);
    // Eight ticks, but only five asks: once the retries are used up the timer stops and further
    // ticks ask nothing.
    EXPECT_EQ(std::count(busy.device.calls.begin(), busy.device.calls.end(), "getPinState"), 5);
    EXPECT_FALSE(busy.monitor.timer(MonitorTimer::SimBusy).running);

    // The SIM's storage becomes ready.
    Machine storage;
    storage.device.codes["testSimState"] = 14;
    storage.walk({Online, NetworkCheck});
    ASSERT_TRUE(storage.monitor.timer(MonitorTimer::Cpms).running);
    // While the code persists, a tick asks again and posts nothing; the first tick after the code
    // is cleared posts Ready.
    storage.monitor.tick(MonitorTimer::Cpms);
    EXPECT_TRUE(storage.host.posted.empty());
    storage.device.codes.erase("testSimState");
    storage.monitor.tick(MonitorTimer::Cpms);
    EXPECT_EQ(storage.host.posted, States{Ready});
    EXPECT_FALSE(storage.monitor.timer(MonitorTimer::Cpms).running);

    // The field sizes that cannot be read on Ready are read again until
    // they can, or the card leaves Ready.
    Machine sizes;
    sizes.device.codes["readFieldSizes"] = mec::SimBusy;
    sizes.monitor.handleCardState(Ready);
    ASSERT_TRUE(sizes.monitor.timer(MonitorTimer::CardSettings).running);
    sizes.monitor.tick(MonitorTimer::CardSettings);
    EXPECT_TRUE(sizes.monitor.timer(MonitorTimer::CardSettings).running);
    sizes.device.codes.erase("readFieldSizes");
    sizes.monitor.tick(MonitorTimer::CardSettings);
    EXPECT_FALSE(sizes.monitor.timer(MonitorTimer::CardSettings).running);
    // Three reads: one on entering Ready, one failing tick and the tick that succeeds.
    EXPECT_EQ(std::count(sizes.device.calls.begin(), sizes.device.calls.end(), "readFieldSizes"), 3);

    // Without a readable default profile the card keeps its own context,
    // and the user is told which file is wrong.
    Machine noProfile;
    noProfile.host.modemParametersReadable = false;
    noProfile.monitor.handleCardState(Ready);
    // Without a profile the machine does not set the card's modem parameters at all.
    EXPECT_EQ(std::count(noProfile.device.calls.begin(), noProfile.device.calls.end(), "setModemPara(IP,internet,)"), 0);
    ASSERT_EQ(noProfile.host.messages.size(), 1u);
    EXPECT_TRUE(noProfile.host.messages[0].endsWith(QStringLiteral("defaultcfg.ran")));

    // A busy lock status is read again after a pause that blocks nothing.
    Machine lockWait;
    lockWait.monitor.handleCardState(NetLockWait);
    ASSERT_TRUE(lockWait.monitor.timer(MonitorTimer::NetLockWait).running);
    EXPECT_TRUE(lockWait.host.posted.empty());
    // The tick rereads the lock by posting NetLockCheck, not by reading it inside the timer.
    lockWait.monitor.tick(MonitorTimer::NetLockWait);
    EXPECT_EQ(lockWait.host.posted, States{NetLockCheck});
}

TEST(CardStatusMonitor, SignalBarsAndPollingPace)
{
    struct Row {
        int level;
        bool service;
        int picture;
    } const rows[] = {
        {2, true, 0}, {3, true, 1}, {6, true, 1}, {7, true, 2}, {10, true, 3}, {13, true, 4}, {16, true, 5},
        {31, true, 5}, {99, true, 0}, {-1, true, 0}, {20, false, 0},
    };
    for (const Row& r : rows) {
        Machine m;
        m.device.csq = r.level;
        m.device.network.type = r.service ? "UMTS" : "No Service";
        m.monitor.handleCardState(NetworkCheck);
        EXPECT_EQ(m.monitor.display().signalPicture, r.picture) << r.level << (r.service ? "" : " no service");
        // signalPresent() is true exactly when a bar picture is shown.
        EXPECT_EQ(m.monitor.signalPresent(), r.picture != 0);
    }

    Machine m;
    m.monitor.handleCardState(NetworkCheck);
    std::vector<int> intervals;
    // The interval is read before each tick, so the list shows the pace each poll was set to run
    // at.
    for (int i = 0; i < 5; ++i) {
        intervals.push_back(m.monitor.timer(MonitorTimer::Rssi).intervalMs);
        m.monitor.tick(MonitorTimer::Rssi);
    }
    // The reading on entering counts as the first of the three quick ones.
    EXPECT_EQ(intervals, (std::vector<int>{1500, 1500, 1500, 10000, 10000}));
    // Leaving for NotDetected stops the poll and puts the pace back to the quick interval.
    m.monitor.handleCardState(NotDetected);
    EXPECT_EQ(m.monitor.timer(MonitorTimer::Rssi).intervalMs, 1500) << "reset with the display";
    EXPECT_FALSE(m.monitor.timer(MonitorTimer::Rssi).running);
}

TEST(CardStatusMonitor, BatteryRingPicturesPopupsAndOffline)
{
    struct Row {
        const char* name;
        std::vector<int> readings;
        int picture;
        bool shown;
        std::vector<std::string> popups;
        States posted;
    };
    // Each row walks to Ready, then feeds its readings one Power tick each. At 180 the low warning
    // pops up on the 1st and the 16th of sixteen readings. A too-low or empty reading hides the
    // ring, warns and takes the card offline. A reading of 300 hides the ring without a warning.
    const Row rows[] = {
        {"full", {255}, 4, true, {}, {}},
        {"average over the warm-up", {255, 191}, 4, true, {}, {}},  // (255+191)/2 = 223
        {"middle", {190}, 3, true, {}, {}},
        {"low once", {180}, 1, true, {"batteryPopup10"}, {}},
        {"low again only every 15th reading", std::vector<int>(16, 180), 1, true,
         {"batteryPopup10", "batteryPopup10"}, {}},
        {"too low", {175}, 0, false, {"batteryPopup11"}, {Offline}},
        {"empty", {0}, 4, false, {"batteryPopup11"}, {Offline}},
        {"external power", {300}, 4, false, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Machine m;
        m.walk({ModeCheck, Online, NetworkCheck, Ready});
        for (int v : r.readings) {
            m.device.power = v;
            m.monitor.tick(MonitorTimer::Power);
        }
        EXPECT_EQ(m.monitor.display().batteryPicture, r.picture);
        EXPECT_EQ(m.monitor.display().batteryShown, r.shown);
        EXPECT_EQ(m.host.actions, r.popups);
        EXPECT_EQ(m.host.posted, r.posted);
        if (!r.posted.empty()) {
            EXPECT_FALSE(m.monitor.timer(MonitorTimer::Power).running);
            // A single reading, then going offline stops the card's reports and switches it to
            // mode 6; the Power poll stops.
            EXPECT_EQ(m.device.calls, (Calls{"getCspower", "netcardStop", "setOperationMode(6)"}));
        }
    }
}

TEST(CardStatusMonitor, NetworkTypeOperatorRoamingAndServiceProviderName)
{
    Machine m;
    // The service provider name and roaming flag are process-wide, so they are cleared before the
    // test and again at its end.
    SetSpnText({});
    m.monitor.start(true);
    // A limited service read on entering NetworkCheck is shown with its translated name; the same
    // name reported through onNetType clears the service flag.
    m.device.network = {"Limited Service", 255};
    m.monitor.handleCardState(NetworkCheck);
    EXPECT_EQ(m.monitor.display().networkType, langText("Main_LServer_STR"));
    EXPECT_TRUE(m.monitor.servicePresent()) << "read synchronously: bars shown";
    m.monitor.onNetType(QStringLiteral("Limited Service"));
    EXPECT_FALSE(m.monitor.servicePresent()) << "reported: no bars";
    m.monitor.onNetType(QStringLiteral("HSDPA"));
    EXPECT_EQ(m.monitor.display().networkType, "HSDPA");
    EXPECT_TRUE(m.monitor.servicePresent());
    EXPECT_EQ(m.monitor.display().operatorName, langText("Main_Operator_ChinaUnicom_STR"));

    // The SIM's own name replaces the network's at home, not when roaming.
    m.device.spn = "My Provider";
    // At home the name read from the SIM replaces the operator's and is stored globally. After the
    // first read the poll runs at SpnFirstMs, and after the second at SpnLaterMs.
    m.monitor.tick(MonitorTimer::Spn);
    EXPECT_EQ(m.monitor.display().operatorName, "My Provider");
    EXPECT_EQ(SpnText(), "My Provider");
    EXPECT_EQ(m.monitor.timer(MonitorTimer::Spn).intervalMs, CardStatusMonitor::SpnFirstMs);
    m.monitor.tick(MonitorTimer::Spn);
    EXPECT_EQ(m.monitor.timer(MonitorTimer::Spn).intervalMs, CardStatusMonitor::SpnLaterMs);

    m.device.op = {"Vodafone", "ROAM_ON"};
    // Re-entering Online and NetworkCheck rereads the operator. When roaming, the network's name
    // is kept over the SIM's, and the roaming mark and global flag are set.
    m.monitor.handleCardState(Online);
    m.monitor.handleCardState(NetworkCheck);
    EXPECT_EQ(m.monitor.display().operatorName, "Vodafone");
    EXPECT_EQ(m.monitor.display().roam, "R");
    EXPECT_TRUE(Roaming());

    m.device.op = {"Not Found", "ROAM_OFF"};
    m.monitor.handleCardState(Online);
    m.monitor.handleCardState(NetworkCheck);
    EXPECT_EQ(m.monitor.display().operatorName, langText("Main_NFind_STR")) << "no operator: no SIM name either";
    EXPECT_EQ(m.monitor.display().roam, "");

    ZdonRecord record{};
    // The record is zero-initialised, so each copied name is terminated.
    std::strcpy(record.operatorName, "China Mobile");
    std::strcpy(record.domain, "PS_ONLY");
    std::strcpy(record.roaming, "ROAM_ON");
    // A network report also updates the display: PS_ONLY shows as domain "P" and ROAM_ON as "R".
    m.monitor.onNetInfo(record);
    EXPECT_EQ(m.monitor.display().operatorName, langText("Main_Operator_ChinaMobile_STR"));
    EXPECT_EQ(m.monitor.display().domain, "P");
    EXPECT_EQ(m.monitor.display().roam, "R");
    SetSpnText({});
    SetRoaming(false);
}

TEST(CardStatusMonitor, PinAndPukAnswers)
{
    struct Row {
        const char* name;
        std::function<void(CardStatusMonitor&)> answer;
        MecCode code;
        Calls calls;
        const char* messageKey;  // null: none
        States posted;
    };
    // Each row enters WaitPin (which disables the window), scripts setPin's code, and answers. A
    // wrong or blocked code shows its message and still posts Online, whose entry asks the PIN
    // state again. A cancel asks the card nothing and posts PinCancelled.
    const Row rows[] = {
        {"right PIN", [](CardStatusMonitor& c) { c.pinEntered("1234"); }, 0, {"setPin(1234)"}, nullptr, {Online}},
        {"wrong PIN", [](CardStatusMonitor& c) { c.pinEntered("9999"); }, mec::WrongPassword, {"setPin(9999)"},
         "Main_WrongPIN_STR", {Online}},
        {"PIN blocked", [](CardStatusMonitor& c) { c.pinEntered("9999"); }, mec::Blocked, {"setPin(9999)"},
         "Main_PINLock_STR", {Online}},
        {"PIN cancelled", [](CardStatusMonitor& c) { c.pinCancelled(); }, 0, {}, nullptr, {PinCancelled}},
        {"right PUK",
         [](CardStatusMonitor& c) {
             // The PUK is only kept; the card is asked once the new PIN is known, with both in one
             // setPin call.
             c.pukEntered("12345678");
             c.newPinEntered("4321");
         },
         0, {"setPin(12345678,4321)"}, nullptr, {Online}},
        {"wrong PUK",
         [](CardStatusMonitor& c) {
             c.pukEntered("87654321");
             c.newPinEntered("4321");
         },
         mec::WrongPassword, {"setPin(87654321,4321)"}, "Main_WrongPUK_STR", {Online}},
        {"PUK blocked",
         [](CardStatusMonitor& c) {
             c.pukEntered("87654321");
             c.newPinEntered("4321");
         },
         mec::Blocked, {"setPin(87654321,4321)"}, "Main_PUKLock_STR", {Online}},
        {"PUK command failed",
         [](CardStatusMonitor& c) {
             c.pukEntered("87654321");
             c.newPinEntered("4321");
         },
         mec::PukFailed, {"setPin(87654321,4321)"}, "SET_PINPUKCMD_FAILED_STR", {Online}},
        {"PUK cancelled", [](CardStatusMonitor& c) { c.pukCancelled(); }, 0, {}, nullptr, {PinCancelled}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Machine m;
        m.monitor.handleCardState(WaitPin);
        EXPECT_FALSE(m.host.windowEnabled);
        m.forget();
        m.device.codes["setPin"] = r.code;
        r.answer(m.monitor);
        EXPECT_EQ(m.device.calls, r.calls);
        EXPECT_EQ(m.host.messages, r.messageKey ? std::vector<QString>{langText(r.messageKey)} : std::vector<QString>{});
        EXPECT_EQ(m.host.posted, r.posted);
    }
}

TEST(CardStatusMonitor, UnlockAnswers)
{
    struct Row {
        const char* name;
        CardState prompt;
        std::optional<std::string> code;
        std::uint8_t status;
        const char* messageKey;
        States posted;
    };
    // Sixteen digits; every row sends the same code, and only the card's status answer differs.
    const std::string code(16, '1');
    // Status 0 leaves the card locked: online it goes back to NetLockCheck, offline to Offline. A
    // status of 1 online or 2 offline rechecks the lock, while 3 and 4 and a cancelled dialog end
    // in NetLockedOut; only 0 and 3 show a message.
    const Row rows[] = {
        {"still locked, online", NetUnlockPrompt, code, 0, " Main_Lock_Please_Unlock", {NetLockCheck}},
        {"still locked, offline", NetUnlockPromptOffline, code, 0, " Main_Lock_Please_Unlock", {Offline}},
        {"accepted, online", NetUnlockPrompt, code, 1, nullptr, {NetLockCheck}},
        {"accepted, offline", NetUnlockPromptOffline, code, 2, nullptr, {NetLockCheckOffline}},
        {"attempts used up", NetUnlockPrompt, code, 3, " Main_UnlockTimesOut_STR", {NetLockedOut}},
        {"locked for good", NetUnlockPrompt, code, 4, nullptr, {NetLockedOut}},
        {"cancelled", NetUnlockPrompt, std::nullopt, 0, nullptr, {NetLockedOut}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Machine m;
        m.monitor.handleCardState(r.prompt);
        EXPECT_EQ(m.host.actions, std::vector<std::string>{"unlockDialog"});
        EXPECT_FALSE(m.host.windowEnabled);
        // The Exit menu item is off while the unlock dialog is open.
        EXPECT_FALSE(m.monitor.display().menuExit);
        m.forget();
        m.device.unlockStatus = r.status;
        m.monitor.unlockAnswered(r.code);
        // Every answer, including a cancel, enables the window again.
        EXPECT_TRUE(m.host.windowEnabled);
        EXPECT_EQ(m.host.messages, r.messageKey ? std::vector<QString>{langText(r.messageKey)} : std::vector<QString>{});
        EXPECT_EQ(m.host.posted, r.posted);
    }

    // The card went away while the dialog was open: its answer is dropped.
    Machine gone;
    gone.monitor.handleCardState(NetUnlockPrompt);
    gone.monitor.handleCardState(NotDetected);
    gone.forget();
    // After the card has gone the answer asks the card nothing and posts nothing.
    gone.monitor.unlockAnswered(code);
    EXPECT_TRUE(gone.device.calls.empty());
    EXPECT_TRUE(gone.host.posted.empty());
}

TEST(CardStatusMonitor, StandbyAndTheTrayMenu)
{
    Machine m;
    m.walk({ModeCheck, Online, NetworkCheck, Ready});
    // From Ready, going offline stops the reports, then switches the radio off, and posts Offline.
    m.monitor.goOffline();
    EXPECT_EQ(m.device.calls, (Calls{"netcardStop", "setOperationMode(6)"}));
    EXPECT_EQ(m.host.posted, States{Offline});
    m.monitor.handleCardState(Offline);
    EXPECT_TRUE(m.monitor.display().menuOnline);
    m.forget();
    m.monitor.goOnline();
    EXPECT_EQ(m.host.posted, States{ModeCheck});

    m.forget();
    m.monitor.suspending();
    EXPECT_EQ(m.device.calls, (Calls{"setCheckCard(0)", "poweroff"}));
    // Suspending sets NotDetected at once, without posting it.
    EXPECT_EQ(m.monitor.cardState(), NotDetected);
    m.forget();
    m.monitor.resumed();
    EXPECT_EQ(m.device.calls, Calls{"setCheckCard(1)"});
    // Resuming turns card checking back on and posts Detected rather than waiting for the card to
    // be found again.
    EXPECT_EQ(m.host.posted, States{Detected}) << "switched off, not pulled out: brought up again";
}

// Plays the window for a card whose radio may stay off: the posted states
// are handled in turn and the radio retry timer is ticked by hand when it
// runs, its intervals noted. At most `steps` moves, so a machine that
// loops shows it instead of hanging.
struct RadioRun {
    std::vector<int> waits;  // the retry timer's intervals, in order
    int steps = 0;
};

// Handles the posted states oldest first, one per step. When none is left and the radio retry
// runs, it logs the interval, calls beforeTick with the 1-based count of waits so far, and ticks.
// It stops when neither applies, or after `steps` moves.
RadioRun settle(Machine& m, const std::function<void(std::size_t tick)>& beforeTick = {}, int steps = 60)
{
    RadioRun run;
    while (run.steps < steps) {
        ++run.steps;
        if (!m.host.posted.empty()) {
            const CardState next = m.host.posted.front();
            m.host.posted.erase(m.host.posted.begin());
            m.monitor.handleCardState(next);
        } else if (m.monitor.timer(MonitorTimer::RadioRetry).running) {
            run.waits.push_back(m.monitor.timer(MonitorTimer::RadioRetry).intervalMs);
            if (beforeTick)
                beforeTick(run.waits.size());
            m.monitor.tick(MonitorTimer::RadioRetry);
        } else {
            break;
        }
    }
    return run;
}

long radioOnCalls(const Machine& m)
{
    // Each try at bringing the radio on is logged as setOperationMode(5).
    return std::count(m.device.calls.begin(), m.device.calls.end(), "setOperationMode(5)");
}

TEST(CardStatusMonitor, ARadioThatStaysOffIsTriedThreeTimesThenShownOffline)
{
    struct Row {
        const char* name;
        std::function<void(ScriptedDevice&)> card;
        std::size_t comesOnAtTick;  // the radio comes on with this tick's try; 0 never
        long tries;
        std::vector<int> waits;
        CardState ends;
    };
    const auto none = [](ScriptedDevice&) {};
    // The first try is made at once and the later two wait 1000 ms and then 2000 ms, three tries
    // in all. When the radio comes on before the first timed try, the card ends Ready after only
    // one wait.
    const Row rows[] = {
        {"stays off", none, 0, 3, {1000, 2000}, Offline},
        {"switching refused", [](ScriptedDevice& d) { d.codes["setOperationMode"] = mec::Failed; }, 0, 3,
         {1000, 2000}, Offline},
        // Two tries, then Online sets the mode once more.
        {"comes on at the second try", none, 1, 3, {1000}, Ready},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Machine m;
        row.card(m.device);
        m.device.mode = 6;
        m.walk({Detected});
        // walk() dropped the ModeCheck that Detected posted; it is put back so that settle starts
        // from it.
        m.host.posted = {ModeCheck};
        // The mode changes before the numbered tick, so the try made on that tick finds the radio
        // on.
        const RadioRun run = settle(m, [&](std::size_t tick) {
            if (row.comesOnAtTick != 0 && tick == row.comesOnAtTick)
                m.device.mode = 5;
        });
        EXPECT_LT(run.steps, 60) << "the machine settles";
        EXPECT_EQ(radioOnCalls(m), row.tries);
        EXPECT_EQ(run.waits, row.waits) << "later tries wait on the timer, backing off";
        EXPECT_EQ(m.monitor.cardState(), row.ends);
        EXPECT_FALSE(m.monitor.timer(MonitorTimer::RadioRetry).running);
        if (row.ends == Offline) {
            EXPECT_EQ(m.monitor.display().card, (StatusPicture{7, "Main_NetstatOffline1_STR"}));
            EXPECT_TRUE(m.monitor.display().menuOnline) << "the user may go online";
            // After giving up, the card's reports are started, so a later network report can bring
            // the card up.
            EXPECT_EQ(m.device.calls.back(), "netcardStart") << "the card's reports may bring it back";
        }
    }
}

TEST(CardStatusMonitor, AfterGivingUpGoOnlineOrTheCardsReportStartsAgain)
{
    Machine m;
    m.device.mode = 6;
    m.walk({Detected});
    m.host.posted = {ModeCheck};
    settle(m);
    ASSERT_EQ(radioOnCalls(m), 3);
    m.forget();
    // With the radio still off, a report of no network posts nothing.
    m.monitor.onNetType(QStringLiteral("No Service"));
    EXPECT_TRUE(m.host.posted.empty()) << "no network: still off";
    settle(m);

    m.monitor.goOnline();
    const RadioRun again = settle(m);
    // forget() at the start of this block cleared the earlier tries, so these three are new, with
    // the back-off starting again at 1000 ms.
    EXPECT_EQ(radioOnCalls(m), 3) << "Go online: three more tries";
    EXPECT_EQ(again.waits, (std::vector<int>{1000, 2000}));
    EXPECT_EQ(m.monitor.cardState(), Offline);

    m.forget();
    m.device.mode = 5;
    // With the radio now on, a report naming a network brings the card from Offline all the way to
    // Ready.
    m.monitor.onNetType(QStringLiteral("UMTS"));
    settle(m);
    EXPECT_EQ(m.monitor.cardState(), Ready) << "the card reported a network: brought up";
    m.forget();
    m.monitor.onNetType(QStringLiteral("UMTS"));
    EXPECT_TRUE(m.host.posted.empty()) << "a report of a card that is up moves nothing";
}

} // namespace

// The card answers later, as a real one does: what it says for a state the
// machine has left changes nothing, and a slow card gets no queue of polls.
TEST(CardStatusMonitor, LateAnswersOfAStateLeftBehindAreDropped)
{
    struct Row {
        const char* name;
        States path;
        CardState asked;       // entered while the card holds its answer
        CardState meanwhile;   // what happens before it answers
        Calls calls;           // what the state asked
    };
    const Row rows[] = {
        {"echo while the card goes", {}, Detected, NotDetected, {"echo"}},
        {"mode while the card goes", {Detected}, ModeCheck, NotDetected, {"getOperationMode"}},
        {"PIN state while taken offline", {ModeCheck}, Online, Offline, {"setOperationMode(5)", "getPinState"}},
        {"lock status while the card goes", {}, NetLockCheck, NotDetected, {"getNetLockStatus"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Machine m;
        // A PIN is asked, so an answer for Online that got through would post WaitPin and fail the
        // check.
        m.device.pinState = 1;
        m.walk(row.path);
        // Held answers wait until answerHeld(), while the calls are still logged at once.
        m.device.hold = true;
        m.monitor.handleCardState(row.asked);
        EXPECT_EQ(m.device.calls, row.calls);
        EXPECT_TRUE(m.host.posted.empty()) << "nothing moves before the card answers";
        m.monitor.handleCardState(row.meanwhile);
        // The states the meanwhile event posted are dropped, so only what the late answer posts is
        // checked.
        m.host.posted.clear();
        m.device.hold = false;
        m.device.answerHeld();
        EXPECT_TRUE(m.host.posted.empty());
        EXPECT_EQ(m.monitor.cardState(), row.meanwhile);
    }
}

TEST(CardStatusMonitor, AnswersThatComeLaterMoveTheStateAndAreDrawn)
{
    Machine m;
    m.walk({Detected, ModeCheck});
    m.device.hold = true;
    // Online's operations are answered over three rounds of released answers before NetworkCheck
    // is posted.
    m.monitor.handleCardState(Online);
    const int redrawsBefore = m.host.redraws;
    m.device.answerHeld();  // setOperationMode, getPinState: READY
    m.device.answerHeld();  // netcardStart, then clearEcho
    m.device.answerHeld();
    EXPECT_EQ(m.host.posted, (States{NetworkCheck}));
    // More redraws show that the late answers reached the display, not just the state.
    EXPECT_GT(m.host.redraws, redrawsBefore);
}

TEST(CardStatusMonitor, ATimersPollIsNotAskedAgainWhileItsLastWaits)
{
    Machine m;
    m.walk({Online, NetworkCheck, Ready});
    m.device.hold = true;
    for (MonitorTimer t : {MonitorTimer::Rssi, MonitorTimer::Spn}) {
        // Each poll is started and ticked three times while the card holds its answers; only one
        // call per poll is logged.
        m.monitor.runTimer(t, true);
        for (int tick = 0; tick < 3; ++tick)
            m.monitor.tick(t);
    }
    EXPECT_EQ(m.device.calls, (Calls{"getCsq", "readServiceProviderName"}));
    // Releasing the answers lets the next Rssi tick ask again, bringing the log to three calls.
    m.device.answerHeld();
    m.monitor.tick(MonitorTimer::Rssi);
    EXPECT_EQ(m.device.calls.back(), "getCsq") << "asked again once the last one answered";
    EXPECT_EQ(m.device.calls.size(), 3u);
}
