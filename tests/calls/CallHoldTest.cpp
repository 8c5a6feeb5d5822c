// The hold services: the situation after each +CHLD code the network
// accepted, the choices the two buttons offer and the codes they send, the
// answer-ignored flag, the conference member list and the call ids.

#include "PackedField.h"
#include "CallFakes.h"
#include "LogCapture.h"

#include "business/CardState.h"

#include <gtest/gtest.h>

namespace {
using S = CallSituation;
using Strings = std::vector<std::string>;
} // namespace

// The calls are those of typicalState(): current 111 (id 1), held 222
// (id 2), incoming 333, conference A 444 (id 4) and B 555 (id 5).
TEST(CallHold, EverySituationAfterAnAcceptedCode)
{
    // Each row pairs a starting situation and a +CHLD code with the description expected
    // afterwards and the texts of the records the host saves, in the order they are saved.
    struct Row {
        S from;
        int code;
        std::string after;
        Strings records;
    };
    const Row rows[] = {
        {S::Active, 2, "Held: held=111", {}},
        {S::ActiveWaiting, 0, "Active: current=111", {"2:333"}},
        {S::ActiveWaiting, 1, "Active: current=333", {"3:111"}},
        {S::ActiveWaiting, 2, "HeldActive: current=333 held=111", {}},
        {S::ActiveWaiting, 11, "Incoming: incoming=333", {"3:111"}},
        {S::Held, 2, "Active: current=222", {}},
        {S::HeldIncoming, 0, "Held: held=222", {"2:333"}},
        {S::HeldIncoming, 12, "Incoming: incoming=333", {"2:222"}},
        {S::HeldActive, 0, "Active: current=111", {"2:222"}},
        {S::HeldActive, 1, "Active: current=222", {"3:111"}},
        {S::HeldActive, 2, "HeldActive: current=222 held=111", {}},
        {S::HeldActive, 3, "Conference: A=111 B=222", {}},
        {S::HeldActive, 11, "Held: held=222", {"3:111"}},
        {S::HeldActive, 12, "Active: current=111", {"2:222"}},
        {S::HeldActiveWaiting, 0, "HeldActive: current=111 held=222", {"2:333"}},
        {S::HeldActiveWaiting, 1, "HeldActive: current=333 held=222", {"3:111"}},
        {S::HeldActiveWaiting, 3, "ConferenceWaiting: incoming=333 A=111 B=222", {}},
        {S::HeldActiveWaiting, 11, "HeldIncoming: held=222 incoming=333", {"3:111"}},
        {S::HeldActiveWaiting, 12, "ActiveWaiting: current=111 incoming=333", {"2:222"}},
        {S::Conference, 2, "ConferenceHeld: A=444 B=555", {}},
        {S::Conference, 14, "Active: current=555", {"3:444"}},
        {S::Conference, 25, "HeldActive: current=555 held=444", {}},
        {S::ConferenceWaiting, 0, "Conference: A=444 B=555", {"2:333"}},
        {S::ConferenceWaiting, 1, "Active: current=333", {"3:444", "2:555"}},
        {S::ConferenceWaiting, 2, "ConferenceHeldActive: current=333 A=444 B=555", {}},
        {S::ConferenceWaiting, 15, "ActiveWaiting: current=444 incoming=333", {"2:555"}},
        {S::ConferenceWaiting, 24, "HeldActiveWaiting: current=444 held=555 incoming=333", {}},
        {S::ConferenceHeldActive, 1, "Conference: A=444 B=555", {"3:111"}},
        {S::ConferenceHeldActive, 2, "HeldConferenceActive: held=111 A=444 B=555", {}},
        {S::ConferenceHeldActive, 11, "ConferenceHeld: A=444 B=555", {"3:111"}},
        {S::ConferenceHeldActive, 14, "HeldActive: current=111 held=555", {"3:444"}},
        {S::HeldConferenceActive, 1, "Active: current=222", {"3:444", "2:555"}},
        {S::HeldConferenceActive, 2, "ConferenceHeldActive: current=222 A=444 B=555", {}},
        {S::HeldConferenceActive, 12, "Conference: A=444 B=555", {"2:222"}},
        {S::HeldConferenceActive, 15, "HeldActive: current=444 held=222", {"2:555"}},
        {S::ConferenceHeld, 2, "Conference: A=444 B=555", {}},
        {S::ConferenceHeld, 14, "Held: held=555", {"3:444"}},
        // The one rejection that stays a missed call.
        {S::ConferenceHeldIncoming, 0, "ConferenceHeld: A=444 B=555", {"1:333"}},
        {S::ConferenceHeldIncoming, 15, "HeldIncoming: held=444 incoming=333", {"2:555"}},
        // Codes a situation does not list change nothing.
        {S::Active, 3, "Active: current=111", {}},
        {S::Held, 1, "Held: held=222", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(situationName(row.from)) + " " + std::to_string(row.code));
        // Each row gets a fresh bench built from typicalState(), so no row's records, shown
        // situations or library calls leak into the next.
        CallBench bench(typicalState(row.from), NetworkCheck);
        bench.host.clock = bench.host.clock.addSecs(30);
        bench.machine.sendHoldCommand(row.code);
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_EQ(bench.host.recordTexts(), row.records);
        EXPECT_EQ(bench.library.calls, Strings{"chld(" + std::to_string(row.code) + ")"});
        // The ringing stops first for every row, including the rows whose code changes nothing.
        EXPECT_EQ(bench.host.actions.front(), "stopRinging");
        // Exactly one situation is shown, and it is the one the machine reports after the code.
        EXPECT_EQ(bench.host.shown, std::vector<S>{bench.machine.CallSituationNow()});
        EXPECT_TRUE(bench.host.warnings.empty());
        // A waiting call taken up is a received call, connected from now.
        const int current = bench.machine.roles().current;
        // This only holds where 333 became current, for example ActiveWaiting with code 1, which
        // gives "Active: current=333".
        if (current >= 0 && bench.machine.callSlots().at(current).numberText() == "333") {
            const CallSlot& call = bench.machine.callSlots().at(current);
            EXPECT_EQ(call.kind, mecCall::Received);
            EXPECT_EQ(valueOf(call.status), callStatus::Connected);
            EXPECT_EQ(call.startTime.toDateTime(), bench.host.clock);
        }
        // Records of 333 start at the clock of the code, 30 seconds after the bench began, because
        // the waiting call was never connected before it was rejected or ended.
        for (const SavedRecord& record : bench.host.records) {
            if (record.number == "333") {
                EXPECT_EQ(record.start, bench.host.clock);  // never connected: no duration
            }
        }
    }
}

TEST(CallHold, ARefusedCodeChangesNothing)
{
    struct Row {
        S from;
        int code;
    };
    // The codes include ones the table above shows as accepted, such as code 2 from Active, so the
    // failure alone is what keeps each situation unchanged.
    const Row rows[] = {{S::Active, 2}, {S::ConferenceWaiting, 0}, {S::HeldActive, 3}, {S::Conference, 25}};
    for (const Row& row : rows) {
        SCOPED_TRACE(situationName(row.from));
        CallBench bench(typicalState(row.from), Ready);
        const std::string before = describe(bench.machine);
        // From here on the library answers every chld request with mec::Failed, so the machine
        // must not apply the code.
        bench.library.codes["chld"] = mec::Failed;
        bench.machine.sendHoldCommand(row.code);
        // A refusal gives exactly one warning and shows no new situation.
        EXPECT_EQ(bench.host.warnings, Strings{"PUB_MSG_STR_Fail/2"});
        EXPECT_EQ(describe(bench.machine), before);
        EXPECT_TRUE(bench.host.records.empty());
        EXPECT_TRUE(bench.host.shown.empty());
        // The command is still sent once, so the refusal comes from the card and not from a check
        // made beforehand.
        EXPECT_EQ(bench.library.calls, Strings{"chld(" + std::to_string(row.code) + ")"});
    }

    // A negative code never reaches the card.
    CallBench bench(typicalState(S::Active), Ready);
    // A negative code gives the same warning as a refusal, but no library call is made at all.
    bench.machine.sendHoldCommand(-1);
    EXPECT_TRUE(bench.library.calls.empty());
    EXPECT_EQ(bench.host.warnings, Strings{"PUB_MSG_STR_Fail/2"});
}

TEST(CallHold, CallIdsAreLearntAgainAfterCodes1And2)
{
    CallBench bench(typicalState(S::ActiveWaiting), Ready);
    // The card lists ids 1 and 3, and 111 already carries id 1.
    bench.library.callListed = {{1, 1}, {3, 0}};
    bench.machine.sendHoldCommand(2);
    // After code 2 the call list is read, and the new current call, 333, takes id 3, the listed id
    // no slot carries yet.
    EXPECT_EQ(bench.library.calls, (Strings{"chld(2)", "callList"}));
    EXPECT_EQ(valueOf(bench.slotOf(RoleCurrent).callId), 3);

    CallBench other(typicalState(S::ActiveWaiting), Ready);
    other.machine.sendHoldCommand(0);
    // Code 0 sends no call-list request, even though the card is Ready.
    EXPECT_EQ(other.library.calls, Strings{"chld(0)"});
}

TEST(CallButtons, TheChoicesOfferedAndTheCodesTheySend)
{
    struct Row {
        S situation;
        bool dialButton;
        Strings keys;
        // calls[i] holds the library calls expected when keys[i] is chosen, so both vectors must
        // keep the same length and order.
        std::vector<Strings> calls;  // per item
    };
    // Hang up all goes through the library's hangup call and not through a chld code.
    const std::string all = "hangup";
    const Row rows[] = {
        {S::ActiveWaiting, true, {"CALL_MSG_STR_QUERY_HOLDING", "CALL_MSG_STR_QUERY_DAIL_HANGUP"},
         {{"chld(2)"}, {"chld(1)"}}},
        {S::ConferenceWaiting, true, {"CALL_MSG_STR_QUERY_HOLDING", "CALL_MSG_STR_QUERY_DAIL_HANGUP"},
         {{"chld(2)"}, {"chld(1)"}}},
        {S::ActiveWaiting, false, {"CALL_MSG_STR_REJECT_CALL", "CALL_MSG_STR_HANGUP_CURRENT_CALL", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(0)"}, {"chld(11)"}, {all}}},
        {S::HeldIncoming, false, {"CALL_MSG_STR_REJECT_CALL", "CALL_MSG_STR_HANGUP_HOLD_CALL", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(0)"}, {"chld(12)"}, {all}}},
        {S::HeldActive, false,
         {"CALL_MSG_STR_HANGUP_HOLD_CALL", "CALL_MSG_STR_HANGUP_CURRENT_CALL", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(12)"}, {"chld(11)"}, {all}}},
        {S::HeldActiveWaiting, false,
         {"CALL_MSG_STR_REJECT_CALL", "CALL_MSG_STR_HANGUP_CURRENT_CALL", "CALL_MSG_STR_HANGUP_HOLD_CALL",
          "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(0)"}, {"chld(11)"}, {"chld(12)"}, {all}}},
        {S::Conference, false,
         {"CALL_MSG_STR_HANGUP_CURRENT_CALLA", "CALL_MSG_STR_HANGUP_CURRENT_CALLB", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(14)"}, {"chld(15)"}, {all}}},
        {S::ConferenceWaiting, false,
         {"CALL_MSG_STR_REJECT_CALL", "CALL_MSG_STR_HANGUP_CURRENT_CALLA", "CALL_MSG_STR_HANGUP_CURRENT_CALLB",
          "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(0)"}, {"chld(14)"}, {"chld(15)"}, {all}}},
        {S::ConferenceHeldActive, false,
         {"CALL_MSG_STR_HANGUP_CURRENT_CALL", "CALL_MSG_STR_HANGUP_HOLD_CALLA", "CALL_MSG_STR_HANGUP_HOLD_CALLB",
          "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(1)"}, {"chld(14)"}, {"chld(15)"}, {all}}},
        {S::HeldConferenceActive, false,
         {"CALL_MSG_STR_HANGUP_CURRENT_CALLA", "CALL_MSG_STR_HANGUP_CURRENT_CALLB",
          "CALL_MSG_STR_HANGUP_CURRENT_CALL", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(14)"}, {"chld(15)"}, {"chld(1)"}, {all}}},
        {S::ConferenceHeld, false,
         {"CALL_MSG_STR_HANGUP_HOLD_CALLA", "CALL_MSG_STR_HANGUP_HOLD_CALLB", "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(14)"}, {"chld(15)"}, {all}}},
        {S::ConferenceHeldIncoming, false,
         {"CALL_MSG_STR_REJECT_CALL", "CALL_MSG_STR_HANGUP_HOLD_CALLA", "CALL_MSG_STR_HANGUP_HOLD_CALLB",
          "CALL_MSG_STR_HANGUP_ALL"},
         {{"chld(0)"}, {"chld(14)"}, {"chld(15)"}, {all}}},
    };
    for (const Row& row : rows) {
        // Item -1 stands for a choice dialog closed without a pick, and it must send nothing to
        // the card.
        for (int item = -1; item < static_cast<int>(row.keys.size()); ++item) {
            SCOPED_TRACE(std::string(situationName(row.situation)) + (row.dialButton ? " dial" : " hang-up") +
                " item " + std::to_string(item));
            CallBench bench(typicalState(row.situation), NetworkCheck);
            // The fake host returns this index as the user's pick from the choice dialog.
            bench.host.chooseAnswer = item;
            if (row.dialButton)
                bench.machine.DialAction();
            else
                bench.machine.HangupAction();
            // Each button press opens exactly one choice dialog, whose texts are the resource keys
            // listed in the row.
            ASSERT_EQ(bench.host.choices.size(), 1u);
            Strings offered;
            for (const QString& t : bench.host.choices[0])
                offered.push_back(t.toStdString());
            EXPECT_EQ(offered, row.keys);
            EXPECT_EQ(bench.library.calls, item < 0 ? Strings{} : row.calls[static_cast<std::size_t>(item)]);
            // The ringing stops whenever an item is picked; with no pick it stops only in the
            // situations where stopsRingingFirst() returns true.
            EXPECT_EQ(bench.host.did("stopRinging"), item >= 0 || stopsRingingFirst(row.situation));
        }
    }
}

TEST(CallButtons, TheQuestionsAsked)
{
    struct Row {
        S situation;
        bool dialButton;
        const char* question;
        Strings confirmed;
    };
    const Row rows[] = {
        {S::HeldActive, true, "CALL_MSG_STR_QUERY_MULTIPARTY", {"chld(3)"}},
        {S::HeldActiveWaiting, true, "CALL_MSG_STR_QUERY_DAIL_HANGUP", {"chld(1)"}},
        {S::Held, false, "CALL_MSG_STR_HANGUP_HOLD_CALL?", {"hangup"}},
    };
    for (const Row& row : rows) {
        // Each question is checked once answered yes and once answered no.
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(situationName(row.situation)) + (yes ? " yes" : " no"));
            CallBench bench(typicalState(row.situation), NetworkCheck);
            bench.host.askAnswer = yes;
            if (row.dialButton)
                bench.machine.DialAction();
            else
                bench.machine.HangupAction();
            // Exactly one question is asked; the Held key keeps its trailing question mark as part
            // of the text compared.
            EXPECT_EQ(bench.host.questions, std::vector<QString>{QString::fromLatin1(row.question)});
            // A no answer sends nothing; a yes answer sends the row's single confirmed call.
            EXPECT_EQ(bench.library.calls, yes ? row.confirmed : Strings{});
        }
    }

    // Confirming a merge makes the conference: active call A, held call B.
    CallBench bench(typicalState(S::HeldActive), NetworkCheck);
    // This relies on the bench's default answer confirming the question, since it expects chld(3)
    // to have made a conference.
    bench.machine.DialAction();
    EXPECT_EQ(describe(bench.machine), "Conference: A=111 B=222");
    // Members are listed A first, then B: 111, which was active, and then 222, which was held.
    EXPECT_EQ(bench.machine.memberTexts(), (std::vector<QString>{"111", "222"}));
}

TEST(CallButtons, SituationsWithoutChoiceOrQuestionDoNothingMore)
{
    for (S s : {S::Active, S::Conference, S::ConferenceHeldActive, S::HeldConferenceActive}) {
        SCOPED_TRACE(situationName(s));
        // The card is Ready here, so the lack of calls does not come from a card that is not yet
        // ready.
        CallBench bench(typicalState(s), Ready);
        bench.machine.DialAction();
        EXPECT_TRUE(bench.library.calls.empty());
        EXPECT_TRUE(bench.host.choices.empty());
        EXPECT_TRUE(bench.host.questions.empty());
    }
}

TEST(CallButtons, AnAnswerGivenAfterACallEventIsIgnored)
{
    struct Row {
        const char* name;
        // The event runs on the machine while the dialog is still open, before its answer comes
        // back.
        std::function<void(CallSituationMachine&)> event;
        std::string after;
    };
    const Row rows[] = {
        {"released", [](CallSituationMachine& m) { m.CallReleased(); }, "HeldIncoming: held=222 incoming=333"},
        {"waiting call gone", [](CallSituationMachine& m) { m.IncomingEnded(); }, "HeldActive: current=111 held=222"},
        {"every call over", [](CallSituationMachine& m) { m.AllCallsIdle(); }, "Idle:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallBench bench(typicalState(S::HeldActiveWaiting), NetworkCheck);
        // Index 3 is the fourth item that HeldActiveWaiting offers, hang up all, which would
        // normally send "hangup".
        bench.host.chooseAnswer = 3;  // hang up all
        // whileOpen fires while the dialog is shown, so the call event arrives between opening the
        // dialog and returning its answer.
        bench.host.whileOpen = [&] { row.event(bench.machine); };
        bench.machine.HangupAction();
        // Only the event changes the situation; for example, a release from HeldActiveWaiting
        // leaves "HeldIncoming: held=222 incoming=333".
        EXPECT_EQ(describe(bench.machine), row.after);
        EXPECT_TRUE(bench.library.calls.empty());

        // The same for the question of the Dial button.
        CallBench asked(typicalState(S::HeldActiveWaiting), NetworkCheck);
        // With no chooseAnswer set, the Dial button in HeldActiveWaiting asks its question instead
        // of offering a choice, and the event cuts that short too.
        asked.host.whileOpen = [&] { row.event(asked.machine); };
        asked.machine.DialAction();
        EXPECT_EQ(describe(asked.machine), row.after);
        EXPECT_TRUE(asked.library.calls.empty());
    }

    // The next dialog starts clear.
    CallBench bench(typicalState(S::HeldActiveWaiting), NetworkCheck);
    // A call event with no dialog open still sets the answer-ignored flag.
    bench.machine.IncomingEnded();
    ASSERT_TRUE(bench.machine.answerIgnored());
    bench.host.chooseAnswer = 0;
    // Opening the next dialog clears the flag, so this answer counts: item 0 in HeldActive is the
    // held call, which sends chld(12).
    bench.machine.HangupAction();  // HeldActive: the held call
    EXPECT_FALSE(bench.machine.answerIgnored());
    EXPECT_EQ(bench.library.calls, Strings{"chld(12)"});
}

TEST(CallButtons, ConferenceMemberList)
{
    CallBench bench(typicalState(S::Conference), NetworkCheck);
    EXPECT_EQ(bench.machine.memberTexts(), (std::vector<QString>{"444", "555"}));
    // Member 1 is B, 555, with id 5, so the private call sends chld(25) and B becomes current
    // while 444 is held.
    bench.machine.PrivateWithMember(1);
    EXPECT_EQ(bench.library.calls, Strings{"chld(25)"});
    EXPECT_EQ(describe(bench.machine), "HeldActive: current=555 held=444");

    CallBench release(typicalState(S::HeldConferenceActive), NetworkCheck);
    release.machine.PrivateWithMember(0);  // only in Conference
    EXPECT_TRUE(release.library.calls.empty());
    // Member 1 is again 555, so the release sends chld(15), ending in the member's id, and leaves
    // A current with 222 still held.
    release.machine.HangupMember(1);
    EXPECT_EQ(release.library.calls, Strings{"chld(15)"});
    EXPECT_EQ(describe(release.machine), "HeldActive: current=444 held=222");
}

TEST(CallButtons, ACallWithoutAnIdIsNotGuessed)
{
    // The current call has no id and the card is not ready to say it.
    CallBench bench(stateOf(S::HeldActive, {{"111", RoleCurrent, -1}, {"222", RoleHeld, 2}}), NetworkCheck);
    // Index 1 in HeldActive is hang up current call, and the current call 111 has id -1.
    bench.host.chooseAnswer = 1;  // the active call
    bench.machine.HangupAction();
    // With no id and a card not yet Ready, no code is built, so nothing is sent and the fail
    // warning is given instead.
    EXPECT_TRUE(bench.library.calls.empty());
    EXPECT_EQ(bench.host.warnings, Strings{"PUB_MSG_STR_Fail/2"});
    EXPECT_EQ(describe(bench.machine), "HeldActive: current=111 held=222");

    // Once ready, the card's list names it.
    CallBench ready(stateOf(S::HeldActive, {{"111", RoleCurrent, -1}, {"222", RoleHeld, 2}}), Ready);
    // Id 2 is already held by 222, so the current call takes 7.
    ready.library.callListed = {{2, 1}, {7, 0}};
    ready.host.chooseAnswer = 1;
    ready.machine.HangupAction();
    // The call list is read before the code, so the release can use the new id 7 and send
    // chld(17).
    EXPECT_EQ(ready.library.calls, (Strings{"callList", "chld(17)"}));
    EXPECT_EQ(describe(ready.machine), "Held: held=222");
}

TEST(CallIds, LearntFromTheCardsCallList)
{
    struct Row {
        const char* name;
        int cardState;
        std::function<void(RecordingLibrary&)> card;
        int id;           // the answered call's id afterwards
        // Counts the callList requests only, not the chld requests.
        int queries;      // call lists asked for
        // nullptr means no log line is checked for that row.
        const char* log;  // what the log must name
    };
    const Row rows[] = {
        {"a new call listed", Ready, [](RecordingLibrary& l) { l.callListed = {{2, 1}, {3, 0}}; }, 3, 1, nullptr},
        {"only the held call listed", Ready, [](RecordingLibrary& l) { l.callListed = {{2, 1}}; }, -1, 1, nullptr},
        // Listed as waiting, yet the held call carries it: not handed out twice.
        {"an id in use", Ready, [](RecordingLibrary& l) { l.callListed = {{2, 5}}; }, -1, 1, nullptr},
        {"not ready: not asked", NetworkCheck, [](RecordingLibrary& l) { l.callListed = {{3, 0}}; }, -1, 0, nullptr},
        {"asked again after failures", Ready,
         [](RecordingLibrary& l) {
             // The first two reads fail and the third succeeds, giving three requests and id 3.
             l.callListFailures = 2;
             l.callListed = {{3, 0}};
         },
         3, 3, nullptr},
        {"given up after three", Ready,
         [](RecordingLibrary& l) {
             // Three failures use up the attempts, so the id stays -1 and one log line is written.
             l.callListFailures = 3;
             l.callListed = {{3, 0}};
         },
         -1, 3, "call list not read after 3 attempts"},
        {"ids +CHLD cannot name are left out", Ready, [](RecordingLibrary& l) { l.callListed = {{3, 0}, {12, 0}}; },
         3, 1, "id 12"},
        {"a count beyond the list", Ready,
         [](RecordingLibrary& l) {
             l.callListed = {{3, 0}};
             // The count the card reports, 99, is larger than the one call it lists; the listed id
             // is still used, and the count is logged.
             l.callListCount = 99;
         },
         3, 1, "call list with 99 calls"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 222 is held with id 2, and 111 is current with no id yet, dialling out.
        CallBench bench(stateOf(S::HeldDialling, {{"222", RoleHeld, 2}, {"111", RoleCurrent, -1, false}}),
            row.cardState);
        row.card(bench.library);
        LogCapture log;
        // The answered dial is what starts learning the current call's id.
        bench.machine.DialResult(mecDial::Answered);
        EXPECT_EQ(describe(bench.machine), "HeldActive: current=111 held=222");
        EXPECT_EQ(valueOf(bench.slotOf(RoleCurrent).callId), row.id);
        EXPECT_EQ(valueOf(bench.slotOf(RoleHeld).callId), 2);
        // The expected number of call-list requests comes out as 0, 1 or 3 depending on the card
        // state and on the failures set up above.
        EXPECT_EQ(std::count(bench.library.calls.begin(), bench.library.calls.end(), "callList"), row.queries);
        if (row.log) {
            // The datacard.calls category must hold exactly one line containing the text; every
            // captured line is printed when the check fails.
            EXPECT_EQ(LogCapture::count("datacard.calls", row.log), 1) << LogCapture::lines().join("\n").toStdString();
        }
    }
}
