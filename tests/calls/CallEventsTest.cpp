// The card's call events: a call coming in, answered, missed or released,
// every call over; the card state; the call timer.

#include "PackedField.h"
#include "CallFakes.h"
#include "LogCapture.h"

#include "business/CardState.h"

#include <gtest/gtest.h>

namespace {
using S = CallSituation;
using Strings = std::vector<std::string>;
} // namespace

// Each row gives the situation a ring from a new number leads to from one starting situation,
// where an empty target means the ring is ignored. Rows with a dial in progress, and the two where
// a conference sits beside a held or active call, are the ignored ones.
TEST(CallIncoming, WhereANewCallCanRing)
{
    struct Row {
        S from;
        std::optional<S> to;  // nothing: ignored
    };
    const Row rows[] = {
        {S::Idle, S::Incoming},
        {S::Dialling, {}},
        {S::Incoming, S::Incoming},
        {S::Active, S::ActiveWaiting},
        {S::ActiveWaiting, S::ActiveWaiting},
        {S::Held, S::HeldIncoming},
        {S::HeldDialling, {}},
        {S::HeldIncoming, S::HeldIncoming},
        {S::HeldActive, S::HeldActiveWaiting},
        {S::HeldActiveWaiting, S::HeldActiveWaiting},
        {S::Conference, S::ConferenceWaiting},
        {S::ConferenceWaiting, S::ConferenceWaiting},
        {S::ConferenceHeldActive, {}},
        {S::HeldConferenceActive, {}},
        {S::ConferenceHeld, S::ConferenceHeldIncoming},
        {S::ConferenceHeldDialling, {}},
        {S::ConferenceHeldIncoming, S::ConferenceHeldIncoming},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(situationName(row.from));
        // Every row starts from the typical calls of its situation with the card Ready, so one
        // more slot is free for the new caller.
        CallBench bench(typicalState(row.from), Ready);
        // Taken before the ring so the slot count afterwards can be compared: one more for a new
        // call, none for a ring the machine already tracks.
        const int inUse = bench.machine.callSlots().inUseCount();
        // The contact lookup turns the number into a name, which is what the window, the number
        // field and the slot's name must show.
        bench.host.contacts["0309999"] = "Bea";
        bench.machine.IncomingCall("0309999");
        // An ignored ring leaves everything as it was: the situation, the host actions and the
        // slots in use.
        if (!row.to) {
            EXPECT_EQ(bench.machine.CallSituationNow(), row.from);
            EXPECT_TRUE(bench.host.actions.empty());
            EXPECT_EQ(bench.machine.callSlots().inUseCount(), inUse);
            continue;
        }
        // A situation that already rings keeps its one incoming slot and only fills in the number.
        // The situation does not change, so situationShown is not called, though the calls page is
        // still asked for and the ring is marked repeated.
        const bool repeated = isRinging(row.from);
        EXPECT_EQ(bench.machine.CallSituationNow(), *row.to);
        EXPECT_EQ(bench.slotOf(RoleIncoming).numberText(), "0309999");
        EXPECT_EQ(bench.slotOf(RoleIncoming).nameText(), "Bea");
        // A new incoming call starts as Missed. It only becomes Received once answered, as
        // ByTheDialButton checks.
        EXPECT_EQ(bench.slotOf(RoleIncoming).kind, mecCall::Missed);
        EXPECT_EQ(bench.machine.callSlots().inUseCount(), inUse + (repeated ? 0 : 1));
        EXPECT_EQ(bench.host.field, "Bea");
        EXPECT_EQ(bench.host.actions, (Strings{"callsPage", repeated ? "incoming(Bea,repeated)" : "incoming(Bea)"}));
        EXPECT_EQ(bench.host.shown.size(), repeated ? 0u : 1u);
    }
}

// A ring without the caller's number first takes a slot, and a later ring with the number
// completes that same call.
TEST(CallIncoming, TheSameCallRingingAgainTakesNoFurtherSlot)
{
    CallBench bench({}, Ready);
    // The first RING may come before the caller's number.
    bench.machine.IncomingCall("");
    // The host returns keys as texts, so a call with no number is named by the no-number key.
    EXPECT_EQ(bench.slotOf(RoleIncoming).nameText(), "CALL_MEMO_STR_NONUM");
    EXPECT_EQ(bench.host.actions.back(), "incoming(CALL_MEMO_STR_NONUM)");

    bench.machine.IncomingCall("0309999");
    EXPECT_EQ(describe(bench.machine), "Incoming: incoming=0309999");
    // No contact matches 0309999, so the name the number brings replaces the no-number text with
    // an empty one.
    EXPECT_EQ(bench.slotOf(RoleIncoming).nameText(), "");
    EXPECT_EQ(bench.host.actions.back(), "incoming(0309999,repeated)");

    // Once the number is known, a further RING changes nothing.
    bench.forget();
    bench.machine.IncomingCall("0309999");
    EXPECT_TRUE(bench.host.actions.empty());
    EXPECT_EQ(bench.machine.callSlots().inUseCount(), 1);

    // A call from the number of a call in hand is that call.
    CallBench held(typicalState(S::Held), Ready);
    held.machine.IncomingCall("222");
    EXPECT_EQ(describe(held.machine), "Held: held=222");
    EXPECT_TRUE(held.host.actions.empty());
}

// While dataState reports 1, the call is tracked but the window keeps showing Idle and nothing is
// sent to the host.
TEST(CallIncoming, WhileTheDataConnectionIsBeingSetUpTheWindowStaysHidden)
{
    CallBench bench({}, Ready);
    bench.host.data = 1;
    bench.machine.IncomingCall("");
    bench.machine.IncomingCall("0309999");
    EXPECT_EQ(describe(bench.machine), "Incoming: incoming=0309999");
    EXPECT_EQ(bench.machine.shownSituation(), S::Idle);
    EXPECT_TRUE(bench.host.actions.empty());
    EXPECT_TRUE(bench.host.shown.empty());

    // Rung again once the connection is up, this time without the number:
    // shown, still one call, and the number it has is kept.
    bench.host.data = 3;
    bench.machine.IncomingCall("");
    EXPECT_EQ(describe(bench.machine), "Incoming: incoming=0309999");
    EXPECT_EQ(bench.host.shown, std::vector<S>{S::Incoming});
    EXPECT_EQ(bench.host.actions, (Strings{"callsPage", "incoming(0309999)"}));
}

// The stray slot has role 0 and id 9, so stateOf leaves it in use without naming it.
TEST(CallIncoming, AFourthCallCannotBeTracked)
{
    // Three slots in use: the held and the active call, and one the card
    // left behind.
    CallBench bench(stateOf(S::HeldActive, {{"111", RoleCurrent, 1}, {"222", RoleHeld, 2}, {"999", 0, 9}}), Ready);
    bench.machine.IncomingCall("0309999");
    // The warning key comes with icon 1, and the situation, the host actions and the saved records
    // stay untouched.
    EXPECT_EQ(bench.host.warnings, Strings{"CALL_MSG_STR_OVER_MAXCALLNUM/1"});
    EXPECT_EQ(bench.machine.CallSituationNow(), S::HeldActive);
    EXPECT_TRUE(bench.host.actions.empty());
    EXPECT_TRUE(bench.host.records.empty());
}

// Each row scripts the card's answer: result is the value answer reports, and code is the MecCode
// it completes with. Result 1 with code 0 connects. Results 2, 3 and 7 fail, with a warning only
// for 2. A Failed code leaves the call ringing.
TEST(CallAnswering, ByTheDialButton)
{
    struct Row {
        const char* name;
        S from;
        std::uint8_t result;
        MecCode code;
        std::string after;
        Strings records;
        Strings warnings;
    };
    // A failed answer saves 333 as kind 2. That is the kind the received call 222 is saved with in
    // these tests, and not the 1 a missed call gets.
    const Row rows[] = {
        {"connected", S::Incoming, 1, 0, "Active: current=333", {}, {}},
        {"failed", S::Incoming, 2, 0, "Idle:", {"2:333"}, {"CALL_MSG_STR_ANSWERFAILED/2"}},
        {"failed without a message", S::Incoming, 7, 0, "Idle:", {"2:333"}, {}},
        {"refused by the card", S::Incoming, 1, mec::Failed, "Incoming: incoming=333", {}, {}},
        {"beside a held call", S::HeldIncoming, 1, 0, "HeldActive: current=333 held=222", {}, {}},
        {"failed beside a held call", S::HeldIncoming, 2, 0, "Held: held=222", {"2:333"},
         {"CALL_MSG_STR_ANSWERFAILED/2"}},
        {"beside a held conference", S::ConferenceHeldIncoming, 1, 0,
         "ConferenceHeldActive: current=333 A=444 B=555", {}, {}},
        {"failed beside a held conference", S::ConferenceHeldIncoming, 3, 0, "ConferenceHeld: A=444 B=555",
         {"2:333"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench(typicalState(row.from), Ready);
        bench.library.answerResult = row.result;
        bench.library.codes["answer"] = row.code;
        // Id 3 is the listed entry no tracked call owns, and the answered call takes it, as
        // checked below.
        bench.library.callListed = {{2, 1}, {4, 1}, {5, 1}, {3, 0}};
        bench.machine.DialAction();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        EXPECT_TRUE(bench.host.did("stopRinging"));
        // The earphone is checked first only when the ringing call is the only call, that is, from
        // Incoming.
        const bool earphoneChecked = bench.library.calls.front() == "checkEarphone";
        EXPECT_EQ(earphoneChecked, row.from == S::Incoming);
        // Only a connected answer puts a current call in place to inspect.
        if (row.result == 1 && row.code == 0) {
            const CallSlot& call = bench.slotOf(RoleCurrent);
            EXPECT_EQ(call.kind, mecCall::Received);
            EXPECT_EQ(valueOf(call.status), callStatus::Connected);
            EXPECT_EQ(valueOf(call.callId), 3);
            // The connection time is the host's clock at the moment of the answer, not setupStart.
            EXPECT_EQ(call.startTime.toDateTime(), bench.host.clock);
        }
    }
}

// The card reports the answer itself. The new current call still gets its id from the call list,
// here 3, the entry no tracked call owns.
TEST(CallAnswering, ByTheCard)
{
    CallBench bench(typicalState(S::HeldIncoming), Ready);
    bench.library.callListed = {{2, 1}, {3, 0}};
    bench.machine.CallAnswered();
    EXPECT_EQ(describe(bench.machine), "HeldActive: current=333 held=222");
    EXPECT_EQ(bench.slotOf(RoleCurrent).kind, mecCall::Received);
    EXPECT_EQ(valueOf(bench.slotOf(RoleCurrent).callId), 3);
    EXPECT_TRUE(bench.host.did("stopRinging"));

    // The card telling of an answer the program has already taken in.
    bench.forget();
    bench.machine.CallAnswered();
    EXPECT_EQ(describe(bench.machine), "HeldActive: current=333 held=222");
    EXPECT_TRUE(bench.host.shown.empty());
}

// When a ringing call stops, it is saved as kind 1, stamped with the host's clock, and reported as
// missed. The calls beside it stay in place, and answerIgnored ends up set.
TEST(CallIncoming, ARingingCallThatStopsIsMissed)
{
    struct Row {
        S from;
        std::string after;
    };
    const Row rows[] = {
        {S::Incoming, "Idle:"},
        {S::ActiveWaiting, "Active: current=111"},
        {S::HeldIncoming, "Held: held=222"},
        {S::HeldActiveWaiting, "HeldActive: current=111 held=222"},
        {S::ConferenceWaiting, "Conference: A=444 B=555"},
        {S::ConferenceHeldIncoming, "ConferenceHeld: A=444 B=555"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(situationName(row.from));
        CallBench bench(typicalState(row.from), Ready);
        bench.machine.IncomingEnded();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.host.recordTexts(), Strings{"1:333"});
        EXPECT_EQ(bench.host.records[0].start, bench.host.clock);
        EXPECT_TRUE(bench.host.did("missedCall"));
        EXPECT_TRUE(bench.machine.answerIgnored());
    }

    // No ringing call: no missed call either.
    CallBench bench(typicalState(S::Active), Ready);
    bench.machine.IncomingEnded();
    EXPECT_FALSE(bench.host.did("missedCall"));
    EXPECT_EQ(describe(bench.machine), "Active: current=111");
}

// The card says a call ended but not which: the current call, or else the
// only call that can be meant.
TEST(CallReleased, WithoutTheCardsCallList)
{
    // From each situation, the row gives the situation left behind and the records saved. Where a
    // call is waiting, the current call is released and the waiting call becomes the only call.
    struct Row {
        S from;
        std::string after;
        Strings records;
    };
    const Row rows[] = {
        {S::Dialling, "Idle:", {"3:111"}},
        {S::Incoming, "Idle:", {"1:333"}},
        {S::Active, "Idle:", {"3:111"}},
        {S::ActiveWaiting, "Incoming: incoming=333", {"3:111"}},
        {S::Held, "Idle:", {"2:222"}},
        {S::HeldDialling, "Held: held=222", {"3:111"}},
        {S::HeldIncoming, "Incoming: incoming=333", {"2:222"}},
        {S::HeldActive, "Held: held=222", {"3:111"}},
        {S::HeldActiveWaiting, "HeldIncoming: held=222 incoming=333", {"3:111"}},
        {S::ConferenceHeldActive, "ConferenceHeld: A=444 B=555", {"3:111"}},
        {S::ConferenceHeldDialling, "ConferenceHeld: A=444 B=555", {"3:111"}},
        // Which member went cannot be told: the situation stays.
        {S::Conference, "Conference: A=444 B=555", {}},
        {S::ConferenceWaiting, "ConferenceWaiting: incoming=333 A=444 B=555", {}},
        {S::HeldConferenceActive, "HeldConferenceActive: held=222 A=444 B=555", {}},
        {S::ConferenceHeld, "ConferenceHeld: A=444 B=555", {}},
        {S::ConferenceHeldIncoming, "ConferenceHeldIncoming: incoming=333 A=444 B=555", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(situationName(row.from));
        // Card state 11: the call list is not asked.
        CallBench bench(typicalState(row.from), NetworkCheck);
        // Captures log output so the row can check whether the machine logged that no call can be
        // named.
        LogCapture log;
        bench.machine.CallReleased();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        // In this card state the library is never asked, not even for the call list.
        EXPECT_TRUE(bench.library.calls.empty());
        // The window is told the situation once, even where the situation does not change.
        EXPECT_EQ(bench.host.shown.size(), 1u);
        EXPECT_TRUE(bench.machine.answerIgnored());
        EXPECT_FALSE(bench.machine.dialTimer().isActive());
        // The message is logged only in the conference rows, where nothing is saved.
        EXPECT_EQ(LogCapture::count("datacard.calls", "none can be named"), row.records.empty() ? 1 : 0);
    }
}

// Each row scripts the list of id and state entries. A tracked id missing from the list counts as
// released. For example, in "member B" id 5 is gone, so 555 is saved and 444 stays as the active
// call. With an empty list, every tracked call goes.
TEST(CallReleased, TheCardsCallListNamesTheCallThatWent)
{
    struct Row {
        const char* name;
        S from;
        std::vector<RecordingLibrary::Listed> listed;
        std::string after;
        Strings records;
    };
    const Row rows[] = {
        {"held call of two", S::HeldActive, {{1, 0}}, "Active: current=111", {"2:222"}},
        {"active call of two", S::HeldActive, {{2, 1}}, "Held: held=222", {"3:111"}},
        {"both at once", S::HeldActive, {}, "Idle:", {"3:111", "2:222"}},
        {"member B", S::Conference, {{4, 0}}, "Active: current=444", {"2:555"}},
        {"member A, a call waiting", S::ConferenceWaiting, {{5, 0}, {3, 5}}, "ActiveWaiting: current=555 incoming=333",
         {"3:444"}},
        {"the held conference", S::ConferenceHeldActive, {{1, 0}}, "Active: current=111", {"3:444", "2:555"}},
        {"member of the active conference", S::HeldConferenceActive, {{2, 1}, {5, 0}},
         "HeldActive: current=555 held=222", {"3:444"}},
        {"member of the held conference", S::ConferenceHeld, {{4, 1}}, "Held: held=444", {"2:555"}},
        {"the held call beside a dial", S::HeldDialling, {{6, 2}}, "Dialling: current=111", {"2:222"}},
        {"a member beside a ringing call", S::ConferenceHeldIncoming, {{5, 1}, {3, 5}},
         "HeldIncoming: held=555 incoming=333", {"3:444"}},
        // Nothing named is gone and nothing new is listed: the call without
        // an id went.
        {"the ringing call", S::ConferenceWaiting, {{4, 0}, {5, 0}}, "Conference: A=444 B=555", {"1:333"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench(typicalState(row.from), Ready);
        bench.library.callListed = row.listed;
        bench.machine.CallReleased();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        // Exactly one list query is made per release when the list reads without error.
        EXPECT_EQ(bench.library.calls, Strings{"callList"});
    }

    // A call that lost its place is still saved when the card drops it.
    CallBench stray(stateOf(S::Active, {{"111", RoleCurrent, 1}, {"999", 0, 9}}), Ready);
    stray.library.callListed = {{1, 0}};
    stray.machine.CallReleased();
    EXPECT_EQ(describe(stray.machine), "Active: current=111");
    EXPECT_EQ(stray.host.recordTexts(), Strings{"3:999"});

    // A list that cannot be read: the current call, as without the list.
    CallBench bench(typicalState(S::HeldActive), Ready);
    // Every query fails with a timeout. The machine gives up after three queries and releases the
    // current call, as it does when the card is not asked.
    bench.library.callListFailures = 5;
    bench.machine.CallReleased();
    EXPECT_EQ(describe(bench.machine), "Held: held=222");
    EXPECT_EQ(bench.library.calls, (Strings{"callList", "callList", "callList"}));
}

// Every tracked call is saved in role order: current, then held, then incoming. All slots are then
// freed, the roles are cleared, and Idle is shown once.
TEST(CallEvents, AllCallsIdleSavesWhatIsStillTracked)
{
    CallBench bench(typicalState(S::HeldActiveWaiting), Ready);
    bench.machine.AllCallsIdle();
    EXPECT_EQ(describe(bench.machine), "Idle:");
    EXPECT_EQ(bench.host.recordTexts(), (Strings{"3:111", "2:222", "1:333"}));
    EXPECT_EQ(bench.machine.callSlots().inUseCount(), 0);
    EXPECT_EQ(bench.machine.roles(), CallRoles{});
    EXPECT_EQ(bench.host.shown, std::vector<S>{S::Idle});
}

TEST(CallEvents, CardStates)
{
    // The dial and earphone fields are optional: an empty value means the effect leaves that
    // control as it is. Pause is in milliseconds.
    struct Row {
        int state;
        int data;
        std::optional<bool> dial;
        std::optional<bool> earphone;
        bool readEarphone;
        bool volumeSetup;
        int pause;
    };
    const Row rows[] = {
        {NotDetected, 0, false, false, false, false, 0},
        {Detected, 0, true, {}, false, false, 0},
        {ModeCheck, 0, true, true, false, false, 0},
        {NoSim, 0, {}, {}, false, false, 0},
        {Online, 0, true, true, true, false, 3000},
        {Offline, 0, false, false, false, false, 0},
        {WaitPin, 0, true, true, false, false, 0},
        {WaitPuk, 0, true, true, false, false, 0},
        {PinCancelled, 0, true, true, true, false, 0},
        {NetworkCheck, 0, true, true, false, true, 0},
        {Ready, 0, true, true, false, true, 0},
        {Ready, 3, {}, {}, false, false, 0},  // a data connection keeps the volumes as they are
        {NetLockCheck, 0, {}, {}, false, false, 0},
    };
    // Only Online asks for a 3000 ms pause, and only NetworkCheck and Ready ask for volume setup,
    // and Ready does so only without a data connection.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // The default bench starts with no calls, in card state 11.
        CallBench bench;
        bench.host.data = row.data;
        const CardStateEffects e = bench.machine.CardStateChanged(row.state);
        EXPECT_EQ(e.dialButton, row.dial);
        EXPECT_EQ(e.earphoneBar, row.earphone);
        EXPECT_EQ(e.readEarphoneLevel, row.readEarphone);
        EXPECT_EQ(e.volumeSetup, row.volumeSetup);
        EXPECT_EQ(e.pauseMs, row.pause);
        EXPECT_EQ(bench.machine.cardState(), row.state);
        // CardStateChanged only returns effects and never calls the library itself.
        EXPECT_TRUE(bench.library.calls.empty());
    }
}

// When the card is no longer detected, both calls are saved in role order and the machine falls
// back to Idle.
TEST(CallEvents, TheCardGoingAwayEndsTheCalls)
{
    CallBench bench(typicalState(S::HeldActive), Ready);
    bench.machine.CardStateChanged(NotDetected);
    EXPECT_EQ(describe(bench.machine), "Idle:");
    EXPECT_EQ(bench.host.recordTexts(), (Strings{"3:111", "2:222"}));
    EXPECT_EQ(bench.host.shown, std::vector<S>{S::Idle});
}

// The library starts with its own default list, yet no number counts as an emergency number until
// OnlineSettled reads the list.
TEST(CallEvents, EmergencyNumbersAfterTheCardWentOnline)
{
    CallBench bench;
    EXPECT_FALSE(bench.machine.IsEmergencyNumber("112"));
    bench.library.emergency = {"112", "999"};
    bench.machine.OnlineSettled();
    EXPECT_EQ(bench.library.calls, Strings{"emergencyList"});
    EXPECT_TRUE(bench.machine.IsEmergencyNumber("999"));
    // An empty number is never an emergency number.
    EXPECT_FALSE(bench.machine.IsEmergencyNumber(""));

    // A failed read keeps what was known.
    bench.library.emergency = {"000"};
    // The list read completes with Failed, so the new list is dropped and the one read before
    // stays.
    bench.library.codes["emergencyList"] = mec::Failed;
    bench.machine.OnlineSettled();
    EXPECT_TRUE(bench.machine.IsEmergencyNumber("999"));
    EXPECT_FALSE(bench.machine.IsEmergencyNumber("000"));
}

// Ticks are in milliseconds. Each whole second goes to every connected call, and the leftover is
// carried into the next tick. For example, 1500 gives 1 second and keeps 500, and 500 + 600 = 1100
// gives a second and keeps 100.
TEST(CallTimer, WholeSecondsGoToTheConnectedCallsAndTheRestIsKept)
{
    CallBench bench(typicalState(S::ConferenceHeldActive), Ready);
    // The returned value is the shown call's duration in seconds. Here that is the current call.
    EXPECT_EQ(bench.machine.CallTimerTick(1500), 1u);
    EXPECT_EQ(bench.machine.CallTimerTick(600), 2u);  // 500 kept + 600
    EXPECT_EQ(bench.machine.CallTimerTick(999), 3u);  // 100 kept + 999
    EXPECT_EQ(valueOf(bench.slotOf(RoleMemberA).duration), 3u);
    EXPECT_EQ(valueOf(bench.slotOf(RoleMemberB).duration), 3u);
    EXPECT_EQ(valueOf(bench.slotOf(RoleCurrent).duration), 3u);

    // A call being dialled does not count; the held one does; nothing is
    // shown while no connected call is shown.
    CallBench dialling(typicalState(S::HeldDialling), Ready);
    // The shown call is still being dialled, so no duration is returned, while the held call's
    // seconds still count.
    EXPECT_FALSE(dialling.machine.CallTimerTick(2000).has_value());
    EXPECT_EQ(valueOf(dialling.slotOf(RoleHeld).duration), 2u);
    EXPECT_EQ(valueOf(dialling.slotOf(RoleCurrent).duration), 0u);

    // The conference shows member A; a new active call starts from 0.
    CallBench conference(typicalState(S::Conference), Ready);
    // 2700 gives both members 2 seconds and keeps 700.
    conference.machine.CallTimerTick(2700);
    conference.machine.sendHoldCommand(14);  // A leaves, B becomes the active call
    EXPECT_EQ(describe(conference.machine), "Active: current=555");
    EXPECT_EQ(conference.machine.CallTimerTick(400), 3u);  // 2 + (700 kept + 400)

    CallBench answered(typicalState(S::Incoming), Ready);
    answered.machine.CallTimerTick(700);
    answered.machine.CallAnswered();
    EXPECT_EQ(answered.machine.CallTimerTick(400), 0u);  // the base starts with the call
}
