// Commands in flight: the card holds its answers while the test presses
// buttons and the card reports call events; the machine stays consistent
// once the answers come.

#include "CallFakes.h"

#include "business/CardState.h"

#include <gtest/gtest.h>

namespace {
using S = CallSituation;
using Strings = std::vector<std::string>;
using Step = CallSituationMachine::Step;

// Every call to the card, in order, from a bench in card state Ready.
TEST(CallSteps, WhatHappensWhileTheCardHasNotAnswered)
{
    // Each row starts a fresh bench in `start`. It runs `first` and then `meanwhile` while the
    // library holds every answer. It applies `card` to the library's result codes and releases the
    // held answers. It then checks the final description, the ordered library call log, the
    // recorded texts, the warnings and the number of questions.
    struct Row {
        const char* name;
        CallState start;
        std::function<void(CallBench&)> first;      // begins a step; the card holds its answers
        std::function<void(CallBench&)> meanwhile;  // presses and events before the card answers
        std::string whileWaiting;                   // describe() meanwhile
        // Sets result codes just before the held answers go out; for example, `codes["dial"] =
        // mec::Failed` makes the card refuse the waiting dial.
        std::function<void(RecordingLibrary&)> card;
        std::string after;
        // The whole ordered call log from the start of the row, including any command issued after
        // the held answers were released, such as "callList" or "hangup".
        Strings calls;
        Strings records;
        Strings warnings;
        // How many questions the host was asked by the end; only the last row expects one.
        int questions = 0;
    };
    // Leaves every result code as it is, so the held answers come back with the library's
    // defaults.
    const auto none = [](RecordingLibrary&) {};
    const auto idle = CallState{};
    // From `typicalState`: the rows show the active call as 111 and the incoming call as 333.
    const auto active = typicalState(S::Active);
    const auto incoming = typicalState(S::Incoming);
    // The Dial button on 0301234; with the earphone check answered the dial waits.
    const auto dial = [](CallBench& b) {
        b.host.field = "0301234";
        b.machine.DialAction();
    };
    // Also releases the earphone check's answer, so the dial command itself reaches the card and
    // waits. Rows that use `dial` alone log only "checkEarphone".
    const auto dialSent = [&](CallBench& b) {
        dial(b);
        b.library.answerNext();
    };
    // The Dial button without setting the field; in an Incoming state it answers the ringing call,
    // logged as "answer".
    const auto press = [](CallBench& b) { b.machine.DialAction(); };
    const auto hangUp = [](CallBench& b) { b.machine.HangupAction(); };
    // Sends a +CHLD with 2, logged as "chld(2)".
    const auto hold = [](CallBench& b) { b.machine.sendHoldCommand(2); };
    // Worked example from the refused-hold row: `chld` fails, so the hang-up pressed meanwhile
    // finds the call still active. It sends "hangup", records "3:111" and warns `PUB_MSG_STR_Fail`
    // once.
    const Row rows[] = {
        {"a second Dial while the dial waits is dropped", idle, dialSent, press, "Idle: current=0301234", none,
         "Dialling: current=0301234", {"checkEarphone", "dial(0301234)"}, {}, {}},
        {"hang-up before the dial went out: nothing is dialled", idle, dial, hangUp, "Idle:", none, "Idle:",
         {"checkEarphone"}, {}, {}},
        {"hang-up while the dial waits gives it up once the card took it", idle, dialSent, hangUp,
         "Idle: current=0301234", none, "Idle:", {"checkEarphone", "dial(0301234)", "atdAbort"}, {"3:0301234"}, {}},
        {"hang-up while a dial waits that the card refuses: no call is left", idle, dialSent, hangUp,
         "Idle: current=0301234", [](RecordingLibrary& l) { l.codes["dial"] = mec::Failed; }, "Idle:",
         {"checkEarphone", "dial(0301234)"}, {}, {}},
        {"answer twice: the second press meets the answered call", incoming, press, press,
         "Incoming: incoming=333", none, "Active: current=333", {"checkEarphone", "answer", "callList"}, {}, {}},
        {"hang-up before the answer went out: the call is turned away", incoming, press, hangUp,
         "Incoming: incoming=333", none, "Idle:", {"checkEarphone", "hangup"}, {"2:333"}, {}},
        {"hang-up while the answer waits ends the answered call", incoming,
         [&](CallBench& b) {
             press(b);
             b.library.answerNext();  // the earphone: the answer goes out
         },
         hangUp, "Incoming: incoming=333", none, "Idle:", {"checkEarphone", "answer", "callList", "hangup"},
         {"2:333"}, {}},
        {"hang-up while an answer waits that the card refuses: the call is turned away", incoming,
         [&](CallBench& b) {
             press(b);
             b.library.answerNext();
         },
         hangUp, "Incoming: incoming=333", [](RecordingLibrary& l) { l.codes["answer"] = mec::Failed; }, "Idle:",
         {"checkEarphone", "answer", "hangup"}, {"2:333"}, {}},
        {"hang-up while an answer waits that fails: nothing more", incoming,
         [&](CallBench& b) {
             press(b);
             b.library.answerNext();
         },
         hangUp,
         "Incoming: incoming=333", [](RecordingLibrary& l) { l.answerResult = 2; }, "Idle:",
         {"checkEarphone", "answer", "callList"}, {"2:333"}, {"CALL_MSG_STR_ANSWERFAILED/2"}},
        {"a second hold while a +CHLD waits is dropped", active, hold, hold, "Active: current=111", none,
         "Held: held=111", {"chld(2)", "callList"}, {}, {}},
        {"hang-up while a hold waits meets the held call: dropped", active, hold, hangUp, "Active: current=111",
         none, "Held: held=111", {"chld(2)", "callList"}, {}, {}},
        {"a refused hold leaves the hang-up its situation", active, hold, hangUp, "Active: current=111",
         [](RecordingLibrary& l) { l.codes["chld"] = mec::Failed; }, "Idle:", {"chld(2)", "hangup"}, {"3:111"},
         {"PUB_MSG_STR_Fail/2"}},
        {"the far end hangs up while our hold waits", active, hold,
         [](CallBench& b) { b.machine.CallReleased(); }, "Active: current=111",
         [](RecordingLibrary& l) { l.codes["chld"] = mec::Failed; }, "Idle:", {"chld(2)", "callList"}, {"3:111"},
         {"PUB_MSG_STR_Fail/2"}},
        {"the far end hangs up while our hang-up waits", active, hangUp,
         [](CallBench& b) { b.machine.CallReleased(); }, "Active: current=111", none, "Idle:",
         {"hangup", "callList"}, {"3:111"}, {}},
        {"events wait for the step and keep their order", active, hold,
         [](CallBench& b) {
             // Both events arrive while the hold waits; they are queued and replayed afterwards in
             // order. The ring that ended unanswered becomes the record "1:0309999".
             b.machine.IncomingCall("0309999");
             b.machine.IncomingEnded();
         },
         "Active: current=111", none, "Held: held=111", {"chld(2)", "callList"}, {"1:0309999"}, {}},
        {"the dial timer firing as the dial is answered gives nothing up", typicalState(S::Dialling),
         [](CallBench& b) { b.machine.DialResult(mecDial::Answered); },
         [](CallBench& b) { b.machine.tmrDialTimer(); }, "Dialling: current=111", none, "Active: current=111",
         {"callList"}, {}, {}},
        {"a press on the situation shown while the call ids are read acts on it", typicalState(S::ActiveWaiting),
         [](CallBench& b) {
             // The final log ends with "chld(3)" from the press that waited for the shown
             // situation, and one question was asked of the host.
             b.machine.sendHoldCommand(2);
             b.library.answerNext();  // held and answered: the ids are read
         },
         press, "HeldActive: current=333 held=111", none, "Conference: A=333 B=111",
         {"chld(2)", "callList", "chld(3)"}, {}, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh bench per row, so logs, shown situations and warnings never carry over between
        // rows.
        CallBench bench(row.start, Ready);
        // The library keeps each answer until released, which keeps the machine inside its step
        // while `meanwhile` runs.
        bench.library.hold = true;
        row.first(bench);
        // Snapshots taken after `first`, so the next checks prove that `meanwhile` showed nothing
        // and asked the card nothing.
        const std::size_t shown = bench.host.shown.size();
        const Strings asked = bench.library.calls;
        row.meanwhile(bench);
        EXPECT_EQ(describe(bench.machine), row.whileWaiting);
        EXPECT_EQ(bench.host.shown.size(), shown) << "nothing is shown before the card answered";
        EXPECT_EQ(bench.library.calls, asked) << "nothing more is asked before the card answered";
        // A step must still be pending with answers queued; otherwise the row never exercised the
        // waiting period.
        EXPECT_NE(bench.machine.step(), Step::None);
        EXPECT_FALSE(bench.library.held.empty());

        // Holding is switched off before the answers go out, so follow-up commands issued from
        // within the answers are answered at once.
        bench.library.hold = false;
        row.card(bench.library);
        bench.library.answerHeld();
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.library.calls, row.calls);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.host.warnings, row.warnings);
        EXPECT_EQ(bench.host.questions.size(), static_cast<std::size_t>(row.questions));
        // End rules for every row: no step left, no queued events, and the dial timer runs exactly
        // when the final situation is a dialling one.
        EXPECT_EQ(bench.machine.step(), Step::None);
        EXPECT_EQ(bench.machine.waitingEvents(), 0u);
        EXPECT_EQ(bench.machine.dialTimer().isActive(), isDialling(bench.machine.CallSituationNow()));
    }
}

TEST(CallSteps, TheSituationChangesWhenTheCardsAnswerComes)
{
    CallBench bench({}, Ready);
    // Answers are held, so each `answerNext` below releases exactly one and the steps can be
    // watched one at a time.
    bench.library.hold = true;
    bench.host.field = "0301234";
    bench.machine.DialAction();
    // The step is Dial as soon as the button is pressed, before even the earphone check has been
    // answered.
    EXPECT_EQ(bench.machine.step(), Step::Dial);
    EXPECT_TRUE(bench.host.shown.empty());
    bench.library.answerNext();  // the earphone
    EXPECT_EQ(bench.library.calls, (Strings{"checkEarphone", "dial(0301234)"}));
    EXPECT_TRUE(bench.host.shown.empty()) << "nothing shown before the card took the dial";
    // The dial timer starts only once the card has accepted the dial, not when it is sent.
    EXPECT_FALSE(bench.machine.dialTimer().isActive());
    // The dial's own answer: only now is Dialling shown and the timer started, and the step ends.
    bench.library.answerNext();
    EXPECT_EQ(bench.host.shown, std::vector<S>{S::Dialling});
    EXPECT_TRUE(bench.machine.dialTimer().isActive());
    EXPECT_EQ(bench.machine.step(), Step::None);

    // The card's outcome: the call ids are read before the answered call
    // is shown.
    bench.machine.DialResult(mecDial::Answered);
    EXPECT_EQ(bench.machine.CallSituationNow(), S::Dialling);
    EXPECT_EQ(bench.machine.step(), Step::CallList);
    // The call list's answer moves the machine to Active, which is the second situation shown.
    bench.library.answerNext();
    EXPECT_EQ(bench.machine.CallSituationNow(), S::Active);
    EXPECT_EQ(bench.host.shown, (std::vector<S>{S::Dialling, S::Active}));
}

TEST(CallSteps, TheChoiceComesLaterAndPressesWaitForIt)
{
    CallBench bench(typicalState(S::HeldActiveWaiting), Ready);
    // With `holdChoice` set, the host records the choice and leaves it open until `pick()` answers
    // it.
    bench.host.holdChoice = true;
    bench.machine.HangupAction();
    // In HeldActiveWaiting the hang-up asks which call to end.
    ASSERT_EQ(bench.host.choices.size(), 1u);
    // The dialog is modal: presses meanwhile are not taken.
    bench.machine.DialAction();
    bench.machine.HangupAction();
    EXPECT_EQ(bench.host.choices.size(), 1u);
    EXPECT_TRUE(bench.host.questions.empty());
    EXPECT_TRUE(bench.library.calls.empty());

    bench.host.pick(0);  // reject the waiting call
    // Item 0 sends "chld(0)", leaving the active and held calls as they were.
    EXPECT_EQ(bench.library.calls, Strings{"chld(0)"});
    EXPECT_EQ(describe(bench.machine), "HeldActive: current=111 held=222");

    // A pick that comes after an event showed another situation is stale,
    // and so is one while the event's call list is read.
    CallBench late(typicalState(S::HeldActiveWaiting), Ready);
    late.host.holdChoice = true;
    late.machine.HangupAction();
    late.library.hold = true;
    // The list the card will report when the released call triggers a read.
    late.library.callListed = {{1, 1}, {2, 1}};
    late.machine.CallReleased();  // the waiting caller gave up; the list is read
    // This pick arrives while the call-list read is held, after the event already changed the
    // situation. Once answers flow, only "callList" is logged and nothing acts on the pick.
    late.host.pick(3);            // hang up all
    late.library.hold = false;
    late.library.answerHeld();
    EXPECT_EQ(late.library.calls, Strings{"callList"});
    EXPECT_EQ(describe(late.machine), "HeldActive: current=111 held=222");
}

} // namespace
