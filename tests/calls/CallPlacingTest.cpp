// Placing calls: the checks before a dial, the dial and its outcomes, the
// dial timer, further calls beside a held call, the DTMF suffix, aborting
// and hanging up.

#include "PackedField.h"
#include "CallFakes.h"

#include "business/CardState.h"

#include <gtest/gtest.h>

namespace {
using S = CallSituation;
using Strings = std::vector<std::string>;

// A bench whose card knows its emergency numbers (112, 911).
CallBench& withEmergencyList(CallBench& bench)
{
    // Settling online is what gives the machine the card's emergency list; `forget()` then drops
    // whatever settling recorded, so each test's expected calls and actions start from empty.
    bench.machine.OnlineSettled();
    bench.forget();
    return bench;
}
} // namespace

// Each row sets the card state, the number field and an optional card tweak, presses Dial once,
// then checks the resulting situation, the card calls, the warnings and the host actions together.
TEST(CallPlacing, FromIdleWithTheNumberField)
{
    struct Row {
        const char* name;
        int cardState;
        const char* field;
        std::function<void(RecordingLibrary&)> card;
        S situation;
        Strings calls;
        Strings warnings;
        Strings actions;
    };
    const auto none = [](RecordingLibrary&) {};
    // Read the rows in pairs. The earphone is saved in `Ready` but not in `NetworkCheck`. An
    // emergency number gets through with `NoSim` or `WaitPin`, but not with `NotDetected` or
    // `Detected`. Text such as "12a4" or "123;ATH" is refused before any card call, so nothing
    // unchecked reaches the card.
    const Row rows[] = {
        {"empty number opens the call records", Ready, "", none, S::Idle, {}, {}, {"callRecords"}},
        {"invalid number", Ready, "12a4", none, S::Idle, {}, {"CALL_MSG_STR_INVALIDNUM/2"}, {}},
        {"no text reaches the card unchecked", Ready, "123;ATH", none, S::Idle, {}, {"CALL_MSG_STR_INVALIDNUM/2"}, {}},
        {"ready: dialled", Ready, "0301234", none, S::Dialling, {"checkEarphone", "dial(0301234)"}, {},
         {"saveEarphone", "callsPage"}},
        {"network check: dialled without the earphone saved", NetworkCheck, "0301234", none, S::Dialling,
         {"checkEarphone", "dial(0301234)"}, {}, {"callsPage"}},
        {"no earphone: the box, and the dial goes on", Ready, "0301234",
         [](RecordingLibrary& l) { l.earphonePresent = 0; }, S::Dialling, {"checkEarphone", "dial(0301234)"}, {},
         {"noEarphoneBox", "saveEarphone", "callsPage"}},
        {"earphone check fails: a warning, and the dial goes on", Ready, "0301234",
         [](RecordingLibrary& l) { l.codes["checkEarphone"] = mec::Failed; }, S::Dialling,
         {"checkEarphone", "dial(0301234)"}, {"PUB_MSG_STR_Fail/2"}, {"saveEarphone", "callsPage"}},
        {"dial refused: back to idle without a word", Ready, "0301234",
         [](RecordingLibrary& l) { l.codes["dial"] = mec::Failed; }, S::Idle, {"checkEarphone", "dial(0301234)"}, {},
         {"saveEarphone", "restoreEarphone"}},
        {"emergency number without a SIM", NoSim, "112", none, S::Dialling, {"checkEarphone", "dial(112)"}, {},
         {"callsPage"}},
        {"emergency number while the PIN is asked", WaitPin, "911", none, S::Dialling, {"checkEarphone", "dial(911)"},
         {}, {"callsPage"}},
        {"ordinary number without a SIM", NoSim, "0301234", none, S::Idle, {}, {"PUB_BTN_STR_SIMCARDUNINSET/2"}, {}},
        {"no card", NotDetected, "0301234", none, S::Idle, {}, {"PUB_BTN_STR_NETCARDUNINSET/2"}, {}},
        {"no card, emergency number", NotDetected, "112", none, S::Idle, {}, {"PUB_BTN_STR_NETCARDUNINSET/2"}, {}},
        {"ordinary number while the PIN is asked: refused silently", WaitPin, "0301234", none, S::Idle, {}, {}, {}},
        {"emergency number before the mode check: refused silently", Detected, "112", none, S::Idle, {}, {}, {}},
    };
    // A fresh bench per row keeps one row's recorded calls, timer or situation from leaking into
    // the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench({}, row.cardState);
        withEmergencyList(bench);
        // The tweak runs after the emergency list is loaded, so a forced failure code or a missing
        // earphone affects only the dial under test.
        row.card(bench.library);
        bench.host.field = QString::fromLatin1(row.field);
        bench.machine.DialAction();
        EXPECT_EQ(bench.machine.CallSituationNow(), row.situation);
        EXPECT_EQ(bench.library.calls, row.calls);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        EXPECT_EQ(bench.host.actions, row.actions);
        // No row leaves a call record, including the refused dial that returns to idle.
        EXPECT_TRUE(bench.host.records.empty());
        // The dial timer runs exactly when the row ends in `Dialling`, so a refused or rejected
        // dial never leaves it armed.
        EXPECT_EQ(bench.machine.dialTimer().isActive(), row.situation == S::Dialling);
    }
}

TEST(CallPlacing, TheDialledCallHasItsSlotNameAndTimer)
{
    CallBench bench({}, Ready);
    withEmergencyList(bench);
    bench.host.contacts["0301234"] = "Anna";
    // `DialNumber` skips the number field and its checks, which isolates what a successful dial
    // builds in the current slot.
    bench.machine.DialNumber("0301234");

    // `describe` gives the situation, then each used slot as role=number.
    EXPECT_EQ(describe(bench.machine), "Dialling: current=0301234");
    const CallSlot& call = bench.slotOf(RoleCurrent);
    EXPECT_EQ(call.nameText(), "Anna");
    EXPECT_EQ(call.kind, mecCall::Dialled);
    EXPECT_EQ(valueOf(call.status), callStatus::SettingUp);
    // After the dial, the number field shows the contact's name rather than the digits.
    EXPECT_EQ(bench.host.field, "Anna");
    EXPECT_EQ(bench.host.shown, std::vector<S>{S::Dialling});
    // The timer is one 95000 ms (95 second) shot; `NoAnswerWithin95Seconds...` below covers what
    // happens when it fires.
    EXPECT_EQ(bench.machine.dialTimer().interval(), 95000);
    EXPECT_TRUE(bench.machine.dialTimer().isSingleShot());
    EXPECT_FALSE(bench.machine.emergencyCall());
    EXPECT_TRUE(bench.machine.dialString().sendingEnabled);

    // "0" is never looked up; an emergency call is marked for its label.
    CallBench other({}, NoSim);
    // The emergency list is needed here, or a number dialled without a SIM would be refused.
    withEmergencyList(other);
    other.host.contacts["112"] = "Someone";
    other.machine.DialNumber("112");
    EXPECT_TRUE(other.machine.emergencyCall());
    // The emergency mark does not stop the usual contact lookup for the name.
    EXPECT_EQ(other.slotOf(RoleCurrent).nameText(), "Someone");
}

TEST(CallPlacing, DialNumberWhileACallIsBusyWarns)
{
    // `stateOf` builds a starting state from a situation and its slots; here a single connected
    // call occupies the current role.
    CallBench bench(stateOf(S::Active, {{"111", RoleCurrent, 1}}), Ready);
    bench.machine.DialNumber("0301234");
    // Only a warning results: no card call is made and the active call is untouched.
    EXPECT_EQ(bench.host.warnings, Strings{"CALL_MSG_STR_BUSY/2"});
    EXPECT_TRUE(bench.library.calls.empty());
    EXPECT_EQ(describe(bench.machine), "Active: current=111");
}

TEST(CallPlacing, DialOutcomes)
{
    struct Row {
        const char* name;
        S from;
        int outcome;
        std::string after;
        Strings records;
        Strings warnings;
    };
    const Row rows[] = {
        {"answered", S::Dialling, mecDial::Answered, "Active: current=222", {}, {}},
        {"ended", S::Dialling, mecDial::Ended, "Idle:", {"3:222"}, {}},
        {"busy", S::Dialling, mecDial::Busy, "Idle:", {"3:222"}, {"CALL_MSG_STR_CALLFAILED/2"}},
        {"no answer", S::Dialling, mecDial::NoAnswer, "Idle:", {"3:222"}, {"CALL_MSG_STR_CALLFAILED/2"}},
        {"answered beside a held call", S::HeldDialling, mecDial::Answered, "HeldActive: current=222 held=111", {},
         {}},
        {"ended beside a held call", S::HeldDialling, mecDial::Ended, "Held: held=111", {"3:222"}, {}},
        {"failed beside a held call", S::HeldDialling, mecDial::Failed, "Held: held=111", {"3:222"},
         {"CALL_MSG_STR_CALLFAILED/2"}},
        {"answered beside a held conference", S::ConferenceHeldDialling, mecDial::Answered,
         "ConferenceHeldActive: current=222 A=111 B=333", {}, {}},
        {"ended beside a held conference", S::ConferenceHeldDialling, mecDial::Ended,
         "ConferenceHeld: A=111 B=333", {"3:222"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallState start;
        // The dialled call "222" always starts with id -1, while the calls already connected carry
        // ids 1 and 2.
        if (row.from == S::Dialling)
            start = stateOf(row.from, {{"222", RoleCurrent, -1, false}});
        else if (row.from == S::HeldDialling)
            start = stateOf(row.from, {{"111", RoleHeld, 1}, {"222", RoleCurrent, -1, false}});
        else
            start = stateOf(row.from, {{"111", RoleMemberA, 1}, {"222", RoleCurrent, -1, false},
                                          {"333", RoleMemberB, 2}});
        CallBench bench(start, Ready);
        // The card's list holds ids 1 and 2 for the calls already known plus id 3; per the
        // expectation below, the answered call takes id 3, the one not yet assigned to a slot.
        bench.library.callListed = {{1, 1}, {2, 1}, {3, 0}};
        // Moving the clock 5 s past the dial shows that both the answered start time and an
        // unanswered record's time are taken at the outcome, not at the dial.
        bench.host.clock = bench.host.clock.addSecs(5);
        bench.machine.DialResult(row.outcome);
        EXPECT_EQ(describe(bench.machine), row.after);
        // The record text pairs the call's kind with its number. The held or conference calls stay
        // in place and are not recorded.
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        // Every outcome, answered or not, stops the dial timer.
        EXPECT_FALSE(bench.machine.dialTimer().isActive());
        if (row.outcome == mecDial::Answered) {
            const CallSlot& call = bench.slotOf(RoleCurrent);
            EXPECT_EQ(valueOf(call.status), callStatus::Connected);
            EXPECT_EQ(call.kind, mecCall::Dialled);
            EXPECT_EQ(call.startTime.toDateTime(), bench.host.clock);
            EXPECT_EQ(valueOf(call.callId), 3);  // the one call the list names anew
        } else {
            // Never connected: it started when it ended.
            EXPECT_EQ(bench.host.records.at(0).start, bench.host.clock);
        }
    }
}

// An outcome arriving while a call is already active, with no dial in progress, is ignored: no
// record and no screen change.
TEST(CallPlacing, AnOutcomeWithoutADialChangesNothing)
{
    CallBench bench(stateOf(S::Active, {{"111", RoleCurrent, 1}}), Ready);
    bench.machine.DialResult(mecDial::Answered);
    bench.machine.DialResult(mecDial::Ended);
    EXPECT_EQ(describe(bench.machine), "Active: current=111");
    EXPECT_TRUE(bench.host.records.empty());
    EXPECT_TRUE(bench.host.shown.empty());
}

TEST(CallPlacing, NoAnswerWithin95SecondsEndsTheDialOnTheCardToo)
{
    CallBench bench({}, Ready);
    bench.machine.DialNumber("0301234");
    // `ASSERT` rather than `EXPECT`: firing the timer slot below means nothing if no dial armed
    // it.
    ASSERT_TRUE(bench.machine.dialTimer().isActive());
    bench.forget();

    // Calling the timer's slot directly stands in for 95 seconds passing.
    bench.machine.tmrDialTimer();
    EXPECT_EQ(bench.library.calls, Strings{"atdAbort"});
    EXPECT_EQ(describe(bench.machine), "Idle:");
    EXPECT_EQ(bench.host.recordTexts(), Strings{"3:0301234"});
    // The earphone setting saved when the dial began is restored once the dial is given up.
    EXPECT_TRUE(bench.host.did("restoreEarphone"));
    EXPECT_FALSE(bench.machine.dialTimer().isActive());

    // Even when the card will not give the dial up, the program does.
    CallBench stubborn({}, Ready);
    stubborn.machine.DialNumber("0301234");
    // The failure code is set after the dial, so only the abort is refused.
    stubborn.library.codes["atdAbort"] = mec::Failed;
    stubborn.machine.tmrDialTimer();
    EXPECT_EQ(stubborn.machine.CallSituationNow(), S::Idle);
    // Even a refused abort returns to idle, and it does so without a warning.
    EXPECT_TRUE(stubborn.host.warnings.empty());
}

// Each row starts from a held call or a held conference and dials a further number through
// `DialNumber`.
TEST(CallPlacing, FurtherCallBesideAHeldCall)
{
    struct Row {
        const char* name;
        CallState start;
        QString number;
        std::function<void(RecordingLibrary&)> card;
        std::string after;
        Strings calls;
        Strings records;
        Strings warnings;
    };
    const auto none = [](RecordingLibrary&) {};
    // Ids 1 and 3 here, with no 2, are enough to describe the held calls; no card list is involved
    // in these rows.
    const auto held = stateOf(S::Held, {{"111", RoleHeld, 1}});
    const auto conference = stateOf(S::ConferenceHeld, {{"111", RoleMemberA, 1}, {"333", RoleMemberB, 3}});
    const Row rows[] = {
        {"dialled", held, "222", none, "HeldDialling: current=222 held=111", {"dial(222)"}, {}, {}},
        {"dialled beside the conference", conference, "222", none,
         "ConferenceHeldDialling: current=222 A=111 B=333", {"dial(222)"}, {}, {}},
        {"refused: the dialled call ends", held, "222", [](RecordingLibrary& l) { l.codes["dial"] = mec::Failed; },
         "Held: held=111", {"dial(222)"}, {"3:222"}, {"CALL_MSG_STR_CALLFAILED/2"}},
        // The held call stays where the number is refused.
        {"invalid number", held, "22x", none, "Held: held=111", {}, {}, {"CALL_MSG_STR_INVALIDNUM/2"}},
        {"empty number", held, "", none, "Held: held=111", {}, {}, {}},
        {"a third call, the same number as the held one", held, "111", none, "HeldDialling: current=111 held=111",
         {"dial(111)"}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench(row.start, Ready);
        row.card(bench.library);
        bench.machine.DialNumber(row.number);
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.library.calls, row.calls);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        // A further call never saves the earphone setting, unlike a dial from idle.
        EXPECT_FALSE(bench.host.did("saveEarphone"));
        EXPECT_EQ(bench.machine.dialTimer().isActive(), isDialling(bench.machine.CallSituationNow()));
        // The slot count grows by exactly one while dialling and stays the same when the number is
        // refused.
        EXPECT_EQ(bench.machine.callSlots().inUseCount(), static_cast<int>(row.start.callSlots.inUseCount()) +
                      (isDialling(bench.machine.CallSituationNow()) ? 1 : 0));
    }
}

TEST(CallPlacing, TheDtmfSuffixWaitsForTheAnswer)
{
    CallBench bench({}, Ready);
    // The dial part runs up to the first P or W. For "5551234P12W34" that gives "5551234", and
    // "P12W34" is kept as the suffix.
    bench.host.field = "5551234P12W34";
    bench.machine.DialAction();
    EXPECT_EQ(bench.library.calls, (Strings{"checkEarphone", "dial(5551234)"}));
    EXPECT_EQ(bench.host.field, "5551234");
    // The slot keeps the full string, suffix included, while the field and the card get only the
    // dial part.
    EXPECT_EQ(bench.slotOf(RoleCurrent).numberText(), "5551234P12W34");
    const DialString& d = bench.machine.dialString();
    EXPECT_EQ(d.dialPart, "5551234");
    EXPECT_EQ(d.suffix, "P12W34");
    EXPECT_TRUE(d.pending);
    // The suffix stays pending and unsent until the call is answered.
    EXPECT_FALSE(bench.host.did("startDtmf"));

    bench.machine.DialResult(mecDial::Answered);
    EXPECT_TRUE(bench.host.did("startDtmf"));

    // Stopped at the W: the Dial button continues the suffix, nothing else.
    bench.machine.dtmfPausedAtWait();
    bench.forget();
    // While paused, Dial only resumes the suffix; it makes no new card call.
    bench.machine.DialAction();
    EXPECT_EQ(bench.host.actions, Strings{"continueDtmf"});
    EXPECT_TRUE(bench.library.calls.empty());

    // The far end hangs up: the suffix goes with the call.
    bench.machine.CallReleased();
    EXPECT_FALSE(bench.machine.dialString().pending);
    EXPECT_TRUE(bench.machine.dialString().suffix.isEmpty());
    EXPECT_EQ(bench.machine.CallSituationNow(), S::Idle);
}

TEST(CallPlacing, ARunningSenderStopsWhenItsCallEnds)
{
    CallBench bench({}, Ready);
    bench.machine.DialNumber("123P4");
    bench.machine.DialResult(mecDial::Answered);
    ASSERT_TRUE(bench.host.did("startDtmf"));
    bench.forget();
    bench.machine.CallReleased();
    // `stopDtmf` comes first among the host actions after the release, so the sender halts before
    // the rest of the teardown.
    EXPECT_EQ(bench.host.actions.front(), "stopDtmf");
    EXPECT_FALSE(bench.machine.dialString().pending);

    // Once the sender reports the suffix sent there is nothing to stop.
    CallBench done({}, Ready);
    done.machine.DialNumber("123P4");
    done.machine.DialResult(mecDial::Answered);
    // Once the sender reports the suffix sent, ending every call with `AllCallsIdle` has no sender
    // left to stop.
    done.machine.dtmfSuffixSent();
    done.forget();
    done.machine.AllCallsIdle();
    EXPECT_FALSE(done.host.did("stopDtmf"));
}

// One button, `HangupAction`: it aborts a dial when dialling, and hangs up an active or ringing
// call otherwise.
TEST(CallPlacing, AbortAndHangUpButtons)
{
    struct Row {
        const char* name;
        CallState start;
        std::function<void(RecordingLibrary&)> card;
        std::string after;
        Strings calls;
        Strings records;
        Strings warnings;
    };
    const auto none = [](RecordingLibrary&) {};
    const Row rows[] = {
        {"abort a dial", stateOf(S::Dialling, {{"222", RoleCurrent, -1, false}}), none, "Idle:", {"atdAbort"},
         {"3:222"}, {}},
        {"abort refused", stateOf(S::Dialling, {{"222", RoleCurrent, -1, false}}),
         [](RecordingLibrary& l) { l.codes["atdAbort"] = mec::Failed; }, "Dialling: current=222", {"atdAbort"}, {},
         {"CALL_MSG_STR_CALLFAILED/2"}},
        {"abort beside a held call", stateOf(S::HeldDialling, {{"111", RoleHeld, 1}, {"222", RoleCurrent, -1, false}}),
         none, "Held: held=111", {"atdAbort"}, {"3:222"}, {}},
        {"hang up the active call", stateOf(S::Active, {{"111", RoleCurrent, 1}}), none, "Idle:", {"hangup"},
         {"3:111"}, {}},
        // Turned away while ringing: a call received, of no duration.
        {"reject a ringing call", stateOf(S::Incoming, {{"333", RoleIncoming, -1, false, mecCall::Missed}}), none,
         "Idle:", {"hangup"}, {"2:333"}, {}},
        {"hang-up refused", stateOf(S::Active, {{"111", RoleCurrent, 1}}),
         [](RecordingLibrary& l) { l.codes["hangup"] = mec::Failed; }, "Active: current=111", {"hangup"}, {},
         {"CALL_MSG_STR_HANGUPFAILED/2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench(row.start, Ready);
        row.card(bench.library);
        bench.machine.HangupAction();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.library.calls, row.calls);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        // Every row stops the ringing, whatever the outcome.
        EXPECT_TRUE(bench.host.did("stopRinging"));
        // The rejected mark is never left set after the button, including when the card refuses.
        EXPECT_FALSE(bench.machine.rejectedMark());
    }
}

TEST(CallPlacing, RejectedCallIsSavedAsReceivedWithTheTimeItEnded)
{
    CallBench bench({}, Ready);
    bench.machine.IncomingCall("0301234");
    // Seven seconds pass between ringing and rejection; the record's start is taken at the
    // rejection.
    bench.host.clock = bench.host.clock.addSecs(7);
    bench.machine.HangupAction();
    ASSERT_EQ(bench.host.records.size(), 1u);
    EXPECT_EQ(bench.host.records[0].kind, mecCall::Received);
    // Start and end are the same moment: a duration of 0.
    EXPECT_EQ(bench.host.records[0].start, bench.host.clock);
    EXPECT_EQ(bench.host.records[0].number, "0301234");

    // The mark does not outlive the rejection.
    bench.machine.IncomingCall("0307777");
    bench.machine.IncomingEnded();
    EXPECT_EQ(bench.host.records.back().kind, mecCall::Missed);
}

TEST(CallPlacing, HangUpInIdleClearsTheNumberField)
{
    CallBench bench;
    bench.host.field = "0301";
    // In idle the button only clears the field: no card call and no screen shown.
    bench.machine.HangupAction();
    EXPECT_TRUE(bench.host.field.isEmpty());
    EXPECT_TRUE(bench.library.calls.empty());
    EXPECT_TRUE(bench.host.shown.empty());
}
