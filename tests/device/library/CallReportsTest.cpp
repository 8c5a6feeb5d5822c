// The call events over a card played on a pseudo-terminal: CallCallComing
// on each ring, and the messages posted to the registered window when a
// dial ends, a call connects, or calls leave the card's list.

#include "LibraryFixture.h"
#include "LogCapture.h"
#include "VoiceCard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Strings = std::vector<std::string>;
using Messages = std::vector<PostedMessages::Message>;
using CallReportsTest = VoiceCard;

// Every expected message carries zero as its second value except the dial result, which carries
// the mecDial outcome. The tests compare whole lists of messages, so both values must match.
const PostedMessages::Message released{wm::DevCallReleased, 0};
const PostedMessages::Message answered{wm::DevCallAnswered, 0};
const PostedMessages::Message idle{wm::DevCallIdle, 0};
const PostedMessages::Message missed{wm::DevCallMissed, 0};
PostedMessages::Message dialResult(int outcome) { return {wm::DevDialResult, outcome}; }

// These are two answers to AT+CLCC for the same call 1, a voice call this side received from an
// international number. Stat 4 is the ringing state and stat 0 the active one. setCalls sets the
// text the card gives back on each list read.
const char* const incoming = "\r\n+CLCC: 1,1,4,0,0,\"+4917612345\",145";
const char* const active = "\r\n+CLCC: 1,1,0,0,0,\"+4917612345\",145";

TEST_F(CallReportsTest, EveryRingCallsTheCallbackWithTheCallersNumber)
{
    // mark() notes where the card's log of received commands stands, so sentSince(from) holds only
    // what MEC_NetcardStart sent. Each of the three report switches must be somewhere in it, in
    // any order.
    const std::size_t from = mark();
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);
    const Strings setUp = sentSince(from);
    for (const char* report : {"AT+CLIP=1", "AT+CCWA=1", "AT+CRC=1"})
        EXPECT_NE(std::find(setUp.begin(), setUp.end(), report), setUp.end()) << report << " is asked for";
    // The list now shows a ringing call, so the list read after each ring finds it. Each ring's
    // expected number follows callerNumber's rule. The bare 4917612345 with type 145 gains its
    // '+', while a withheld caller and the text Private both come out empty.
    answers.setCalls(incoming);
    const struct {
        const char* lines;
        const char* number;
    } rings[] = {
        {"\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145,,,,0\r\n", "+4917612345"},
        {"\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145,,,,0\r\n", "+4917612345"},  // the same call again
        {"\r\n+CRING: VOICE\r\n\r\n+CLIP: 4917612345,145\r\n", "+4917612345"},   // bare, without its '+'
        {"\r\nRING\r\n\r\n+CLIP: \"\",128,,,,1\r\n", ""},                        // withheld
        {"\r\nRING\r\n\r\n+CLIP: \"Private\",128,,,,1\r\n", ""},
    };
    Strings expected;
    // Each ring is sent and then awaited until the callback count reaches the expected count,
    // which keeps the reports in order. The repeated ring shows that a call already reported is
    // reported again on every ring.
    for (const auto& r : rings) {
        ASSERT_TRUE(card->send(r.lines));
        expected.push_back(r.number);
        EXPECT_TRUE(waitFor([&] { return VoiceCard::rings().size() == expected.size(); })) << r.lines;
    }
    EXPECT_EQ(VoiceCard::rings(), expected);
    EXPECT_TRUE(DeviceLibrary::instance().calls().polling()) << "a call exists: its list is read";

    // A data call's ring is not for the telephone.
    ASSERT_TRUE(card->send("\r\n+CRING: REL ASYNC\r\n"));
    // pollNow forces a list read. The data ring adds no callback.
    pollNow();
    EXPECT_EQ(VoiceCard::rings(), expected);

    // The caller gives up.
    answers.setCalls("");
    // An empty list means the ringing call went unanswered, so missed comes first and then idle.
    // After that the library stops reading the list. Three signal queries, which do go to the
    // card, leave the count of list reads unchanged.
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), (Messages{missed, idle}));
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling()) << "no call: nothing is read";
    const std::size_t reads = listReads();
    int csq = 0;
    for (int i = 0; i < 3; ++i)
        MEC_GetCsq(&csq);
    EXPECT_EQ(listReads(), reads);
}

// The card answers ERROR to all three report switches, yet start succeeds. With no caller-ID line,
// the first RING is reported at once with an empty number. The poll then reads the list holding
// +4917612345, which the second RING reports, and answering still works with result 1.
TEST_F(CallReportsTest, ACardThatRefusesTheCallReportsStaysUsable)
{
    for (const char* command : {"AT+CLIP=1", "AT+CCWA=1", "AT+CRC=1"})
        answers.set(command, "\r\nERROR\r\n");
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);
    answers.setCalls(incoming);
    // Without +CLIP a RING is told at once, its number from the list later.
    ASSERT_TRUE(card->send("\r\nRING\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 1; }));
    ASSERT_TRUE(pollNow());
    ASSERT_TRUE(card->send("\r\nRING\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 2; }));
    EXPECT_EQ(VoiceCard::rings(), (Strings{"", "+4917612345"}));
    std::uint8_t result = 0;
    EXPECT_EQ(MEC_Answer(&result), mec::Ok);
    EXPECT_EQ(result, 1);
}

// Call 1 is already active. A +CCWA of class 1 reports its caller, but the class 2 wait is not
// reported. The list then showing call 2 in stat 5 posts nothing. When call 2 leaves while call 1
// stays, only missed is posted, with no idle.
TEST_F(CallReportsTest, AWaitingCall)
{
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129");
    ASSERT_TRUE(pollNow());
    ASSERT_TRUE(card->send("\r\n+CCWA: \"+4917612345\",145,1\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 1; }));
    EXPECT_EQ(VoiceCard::rings(), (Strings{"+4917612345"}));
    ASSERT_TRUE(card->send("\r\n+CCWA: \"0456\",129,2\r\n"));  // a data call waiting
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129\r\n+CLCC: 2,1,5,0,0,\"+4917612345\",145");
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(VoiceCard::rings().size(), 1u);
    EXPECT_TRUE(posted().empty());

    // The waiting caller gives up; the conversation goes on.
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129");
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), (Messages{missed}));
}

TEST_F(CallReportsTest, TheOutcomeOfADial)
{
    const struct {
        const char* line;
        int outcome;
    } cases[] = {
        {"BUSY", mecDial::Busy},
        {"NO ANSWER", mecDial::NoAnswer},
        {"NO CARRIER", mecDial::Ended},
        {"NO DIALTONE", mecDial::Failed},
    };
    // Each case first lists the dialled call in stat 3, alerting, which posts nothing. It then
    // empties the list and sends the final line, and the outcome and idle come in that order. A
    // further poll posts nothing. For example, NO DIALTONE maps to mecDial::Failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        answers.setCalls("\r\n+CLCC: 1,0,3,0,0,\"0123\",129");
        ASSERT_EQ(MEC_Dial("0123", nullptr), mec::Ok);
        ASSERT_TRUE(pollNow());
        EXPECT_TRUE(posted().empty()) << "alerting";
        answers.setCalls("");
        ASSERT_TRUE(card->send(std::string("\r\n") + c.line + "\r\n"));
        EXPECT_EQ(awaitPosted(2), (Messages{dialResult(c.outcome), idle}));
        ASSERT_TRUE(pollNow());
        EXPECT_TRUE(posted().empty()) << "told once";
    }
}

TEST_F(CallReportsTest, ADialEndedByTheCardsFinalResult)
{
    // Here ATD itself gets BUSY as its final result. MEC_Dial still returns Ok, and the outcome
    // arrives afterwards as posted messages.
    answers.set("ATD0123;", "\r\nBUSY\r\n");
    ASSERT_EQ(MEC_Dial("0123", nullptr), mec::Ok) << "the card took the dial; its outcome follows";
    EXPECT_EQ(awaitPosted(2), (Messages{dialResult(mecDial::Busy), idle}));
}

TEST_F(CallReportsTest, ADialAnsweredAndEndedByTheFarEnd)
{
    // The call goes from stat 2 to stat 0, which posts Answered as the dial's result. Its later NO
    // CARRIER with an empty list is a release, not a second dial result.
    answers.setCalls("\r\n+CLCC: 1,0,2,0,0,\"0123\",129");
    ASSERT_EQ(MEC_Dial("0123", nullptr), mec::Ok);
    ASSERT_TRUE(pollNow());
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129");
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), (Messages{dialResult(mecDial::Answered)}));

    answers.setCalls("");
    ASSERT_TRUE(card->send("\r\nNO CARRIER\r\n"));
    EXPECT_EQ(awaitPosted(2), (Messages{released, idle}));
}

TEST_F(CallReportsTest, CallsLeavingTheList)
{
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129\r\n+CLCC: 2,0,1,0,0,\"0456\",129");
    ASSERT_EQ(MEC_Dial("0123", nullptr), mec::Ok);  // something to follow
    ASSERT_TRUE(pollNow());
    // Calling posted() here throws away what the first poll posted, so the next checks see only
    // new messages.
    posted();
    // The held party hangs up: one call remains.
    answers.setCalls("\r\n+CLCC: 1,0,0,0,0,\"0123\",129");
    // Each call leaving the list posts released, and idle follows only once the list is empty.
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), Messages{released});
    answers.setCalls("");
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), (Messages{released, idle}));
}

// The list turns the ringing call active without MEC_Answer, so the program is told answered. The
// call's end then gives released and idle.
TEST_F(CallReportsTest, AnsweredHereOrElsewhere)
{
    // Answered by the card itself: the program is told.
    answers.setCalls(incoming);
    ASSERT_TRUE(card->send("\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 1; }));
    ASSERT_TRUE(pollNow());
    answers.setCalls(active);
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), Messages{answered});
    answers.setCalls("");
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), (Messages{released, idle}));

    // Answered by the program: it knows.
    answers.setCalls(incoming);
    ASSERT_TRUE(card->send("\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 2; }));
    // The same call, answered through MEC_Answer and later hung up with MEC_Hangup, posts nothing
    // at either step.
    answers.setCalls(active);
    std::uint8_t result = 0;
    ASSERT_EQ(MEC_Answer(&result), mec::Ok);
    ASSERT_TRUE(pollNow());
    EXPECT_TRUE(posted().empty());
    // Hung up by the program: it knows that too.
    ASSERT_EQ(MEC_Hangup(), mec::Ok);
    answers.setCalls("");
    ASSERT_TRUE(card->send("\r\nNO CARRIER\r\n"));
    ASSERT_TRUE(pollNow());
    EXPECT_TRUE(posted().empty());
}

// Hanging up a ringing call is not a missed call. Two polls after the list empties both leave the
// queue empty.
TEST_F(CallReportsTest, ARingingCallRejectedByTheProgramIsNoMissedCall)
{
    answers.setCalls(incoming);
    ASSERT_TRUE(card->send("\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 1; }));
    ASSERT_EQ(MEC_Hangup(), mec::Ok);
    answers.setCalls("");
    ASSERT_TRUE(pollNow());
    ASSERT_TRUE(pollNow());
    EXPECT_TRUE(posted().empty());
}

TEST_F(CallReportsTest, TheCardGoesDuringACall)
{
    // LogCapture collects log lines so the message below can be checked. card->hangUp takes the
    // card away during an active call. Idle is posted once, list reading stops, and answer and
    // hang-up return NoCard.
    LogCapture log;
    answers.setCalls(active);
    ASSERT_TRUE(card->send("\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n"));
    ASSERT_TRUE(waitFor([] { return VoiceCard::rings().size() == 1; }));
    ASSERT_TRUE(pollNow());
    EXPECT_EQ(posted(), Messages{answered});

    card->hangUp();
    EXPECT_EQ(awaitPosted(1), Messages{idle});
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling());
    EXPECT_FALSE(pollNow()) << "no card, no list";
    std::uint8_t result = 0;
    EXPECT_EQ(MEC_Answer(&result), mec::NoCard);
    EXPECT_EQ(MEC_Hangup(), mec::NoCard);
    EXPECT_TRUE(posted().empty()) << "told once";
    EXPECT_TRUE(LogCapture::contains("the card went during a call"));
}

TEST_F(CallReportsTest, ACardThatDoesNotListItsCalls)
{
    LogCapture log;
    // AT+CLCC is answered with ERROR, so every poll fails, the refusal is logged, and the list is
    // not asked for again. The call then follows the card's lines: the ^CONN line gives the dial's
    // Answered, and NO CARRIER gives released and idle.
    answers.set("AT+CLCC", "\r\nERROR\r\n");
    ASSERT_EQ(MEC_Dial("0123", nullptr), mec::Ok);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pollNow());
    EXPECT_TRUE(LogCapture::contains("the card does not list its calls"));
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling()) << "refused lists are not asked for again";
    ASSERT_TRUE(card->send("\r\n^CONN:1,0\r\n"));
    EXPECT_EQ(awaitPosted(1), Messages{dialResult(mecDial::Answered)});
    ASSERT_TRUE(card->send("\r\nNO CARRIER\r\n"));
    EXPECT_EQ(awaitPosted(2), (Messages{released, idle}));
}

// This counter is incremented from the callback and read by waitFor while the library runs that
// callback, hence atomic.
std::atomic<int> answeredInCallback{0};

// A program that answers from inside the ring callback, which its rules do
// not allow: the library must not hang on it.
void answerAtOnce(const char*)
{
    std::uint8_t result = 0;
    // Only an answer the library accepted with result 1 is counted. If the answer hung or failed,
    // waitFor would time out with the counter at zero.
    if (MEC_Answer(&result) == mec::Ok && result == 1)
        ++answeredInCallback;
}

TEST_F(CallReportsTest, ACallbackThatCallsTheLibraryDoesNotHangIt)
{
    answeredInCallback = 0;
    // After the ring, waiting for a count of one shows that MEC_Answer returned from within the
    // callback. The answer counts as the program's, so the active list posts nothing.
    MEC_SetCallBackCallCallComing(answerAtOnce, 0);
    answers.setCalls(incoming);
    ASSERT_TRUE(card->send("\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n"));
    ASSERT_TRUE(waitFor([] { return answeredInCallback == 1; }));
    answers.setCalls(active);
    ASSERT_TRUE(pollNow());
    EXPECT_TRUE(posted().empty()) << "answered by the program";
    EXPECT_EQ(MEC_Hangup(), mec::Ok);
}

std::atomic<int> slowRings{0};

// A window that takes its time over each ring.
void slowRing(const char*)
{
    ++slowRings;
    // The 20 ms sleep makes each callback slow: 500 rings reported one by one would take 10 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(CallReportsTest, AFloodOfRingsCostsAFewCallbacks)
{
    slowRings = 0;
    MEC_SetCallBackCallCallComing(slowRing, 0);
    answers.setCalls(incoming);
    std::string burst;
    // The 500 rings arrive in a single write. waitForCallbacks waits up to 5 s for the callbacks
    // to finish, and at most 20 may have run, so most rings cost no callback of their own.
    for (int i = 0; i < 500; ++i)
        burst += "\r\nRING\r\n\r\n+CLIP: \"+4917612345\",145\r\n";
    ASSERT_TRUE(card->send(burst));
    ASSERT_TRUE(waitFor([] { return slowRings > 0; }));
    ASSERT_TRUE(DeviceLibrary::instance().engine().waitForCallbacks(std::chrono::seconds(5)));
    EXPECT_LE(slowRings, 20);
    EXPECT_EQ(MEC_Hangup(), mec::Ok) << "the card still answers";
}

} // namespace
