// The voice family end to end: the library on the virtual card over its
// pty, the far ends played through the card's control socket. What the
// program sees: the operations' codes, CallCallComing with the caller's
// number, and the messages posted to the registered window. Also on cards
// that deviate from 27.007: no call list, connect lines, no +CLIP, no
// loudspeaker range.

#include "LibraryFixture.h"
#include "VoiceCard.h"

#include <QJsonDocument>

#include <mutex>

namespace {

using Message = PostedMessages::Message;
using Messages = std::vector<Message>;

// Numbers handed to onRing, in the order they came; onRing and every reader go through ringLock,
// because the library calls back while the test body polls this list.
std::mutex ringLock;
std::vector<std::string> ringNumbers;

// A null number is kept as an empty string, so a withheld caller shows as "" in rings() rather
// than being dropped.
void onRing(const char* number)
{
    const std::lock_guard guard(ringLock);
    ringNumbers.emplace_back(number ? number : "");
}

// Returns a copy, so the caller can look at it without holding the lock while further rings
// arrive.
std::vector<std::string> rings()
{
    const std::lock_guard guard(ringLock);
    return ringNumbers;
}

class VoiceOverCard : public LibraryTest {
protected:
    // The whole scenario change for the card; derived fixtures replace it rather than add to it.
    QJsonObject scenarioChanges() const override { return {{"sim", QJsonObject{{"pinEnabled", false}}}}; }

    void SetUp() override
    {
        // The ring list is cleared before the callback is registered, so no number from an earlier
        // test is counted, and the callback is in place before bringUp, so the first ring is not
        // missed.
        LibraryTest::SetUp();
        {
            const std::lock_guard guard(ringLock);
            ringNumbers.clear();
        }
        MEC_SetCallBackCallCallComing(onRing, 0);
        MEC_RegisterAppHandle(&window, 0);
        ASSERT_EQ(startCode, mec::Ok);
        bringUp();
        // Control replies begin with "OK" on success and may carry more after it; rfind("OK", 0)
        // only matches at position 0, so this is a prefix test that also accepts "OK 1".
        ASSERT_EQ(control("call plan manual").rfind("OK", 0), 0u);
    }
    void TearDown() override
    {
        // Undoes SetUp's two registrations, passing 1 where SetUp passed 0, before the base
        // teardown, so neither the window nor onRing is reached once the fixture goes.
        MEC_RegisterAppHandle(&window, 1);
        MEC_SetCallBackCallCallComing(nullptr, 0);
        LibraryTest::TearDown();
    }

    // Reads the card's call list now, until the messages posted since the
    // last look are `count` (no waiting for the poll's interval).
    Messages awaitPosted(std::size_t count)
    {
        // Each round forces a call-list read, delivers Qt's queued events to the window and adds
        // what it took to seen_. With count 0 the predicate holds after the first round, so
        // awaitPosted(0) is one read and one flush that must find nothing. If waitFor gives up,
        // whatever was gathered is still returned, so the caller's comparison shows the shortfall.
        waitFor([&] {
            DeviceLibrary::instance().calls().pollNow();
            QCoreApplication::sendPostedEvents(&window);
            seen_ = concat(seen_, window.take());
            return seen_.size() >= count;
        });
        // Hands back everything gathered, which may be more than count, and empties seen_ for the
        // next look.
        return std::exchange(seen_, {});
    }

    MEC_CALL_LIST calls()
    {
        MEC_CALL_LIST list{};
        // EXPECT rather than ASSERT: gtest's ASSERT returns void and cannot be used in a function
        // that returns a list.
        EXPECT_EQ(MEC_SendCLCCCmd(&list), mec::Ok);
        return list;
    }
    // "<index>:<state>[m]" per call, as the card lists them.
    std::vector<std::string> callStates()
    {
        const MEC_CALL_LIST list = calls();
        std::vector<std::string> out;
        // For example, an active call 1 that is not in a conference gives "1:0", and in a
        // conference it gives "1:0m".
        for (int i = 0; i < list.count; ++i)
            out.push_back(std::to_string(list.calls[i].index) + ":" + std::to_string(list.calls[i].state)
                          + (list.calls[i].multiparty ? "m" : ""));
        return out;
    }
    QJsonObject cardState()
    {
        const std::string reply = control("state");
        // The JSON starts at the first '{'; whatever precedes it in the reply is skipped.
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }

    void dialAnswered(const char* number)
    {
        ASSERT_EQ(MEC_Dial(number, nullptr), mec::Ok);
        ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
        EXPECT_EQ(awaitPosted(1), (Messages{{wm::DevDialResult, mecDial::Answered}}));
    }

    PostedMessages window;

private:
    static Messages concat(Messages a, const Messages& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // Messages taken from the window but not yet returned by awaitPosted; they carry over between
    // its polling rounds.
    Messages seen_;
};

TEST_F(VoiceOverCard, DialAnsweredTonesAndHangUp)
{
    dialAnswered("10086");
    // In the 27.007 call list, state 0 is active and direction 0 is a call the program placed.
    EXPECT_EQ(callStates(), std::vector<std::string>{"1:0"});
    const MEC_CALL_LIST list = calls();
    EXPECT_STREQ(list.calls[0].number, "10086");
    EXPECT_EQ(list.calls[0].direction, 0);

    for (char tone : {'1', '2', '3'})
        EXPECT_EQ(MEC_SetDTMF(tone), mec::Ok);
    // The card records the tones it was sent in order, so three single tones read back as "123".
    EXPECT_EQ(cardState().value("dtmf").toString(), "123");

    EXPECT_EQ(MEC_Hangup(), mec::Ok);
    EXPECT_TRUE(callStates().empty());
    EXPECT_EQ(awaitPosted(0), Messages{}) << "the program's own hang-up is not told back to it";
}

TEST_F(VoiceOverCard, TheFarEndsAnswerBusyNoAnswerOrReject)
{
    const struct {
        const char* control;
        int outcome;
    } cases[] = {
        {"call busy", mecDial::Busy},
        {"call noanswer", mecDial::NoAnswer},
        {"call reject", mecDial::Ended},
    };
    // Each case ends with an empty call list, so the next dial starts from no call at all; a
    // rejection is reported as Ended, not as a busy line.
    for (const auto& c : cases) {
        ASSERT_EQ(MEC_Dial("10010", nullptr), mec::Ok) << c.control;
        ASSERT_EQ(control(c.control).rfind("OK", 0), 0u) << c.control;
        // Only the first message is compared; anything posted after the dial result in the same
        // look is not checked.
        const Messages got = awaitPosted(1);
        ASSERT_FALSE(got.empty()) << c.control;
        EXPECT_EQ(got.front(), (Message{wm::DevDialResult, c.outcome})) << c.control;
        EXPECT_TRUE(callStates().empty()) << c.control;
    }
}

TEST_F(VoiceOverCard, AnIncomingCallAnsweredThenEndedByTheCaller)
{
    // The number must reach onRing before the card is told to ring again, so that the second ring
    // can be counted separately.
    ASSERT_EQ(control("call in 13800000001").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return !rings().empty(); }));
    EXPECT_EQ(rings().front(), "13800000001");
    ASSERT_EQ(control("call ring").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return rings().size() >= 2; })) << "every ring tells the number again";

    std::uint8_t result = 0;
    ASSERT_EQ(MEC_Answer(&result), mec::Ok);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(callStates(), std::vector<std::string>{"1:0"});

    // The far end ends call 1; the program is told of the release first and of the idle line after
    // it.
    ASSERT_EQ(control("call hangup 1").rfind("OK", 0), 0u);
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallReleased, 0}, {wm::DevCallIdle, 0}}));
}

TEST_F(VoiceOverCard, ACallerWhoGivesUpIsAMissedCallAndAWithheldNumberIsEmpty)
{
    ASSERT_EQ(control("call in withheld").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return !rings().empty(); }));
    EXPECT_EQ(rings().front(), "");
    // The caller gives up before the program answers, which is posted as a missed call followed by
    // the idle line.
    ASSERT_EQ(control("call cancel").rfind("OK", 0), 0u);
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallMissed, 0}, {wm::DevCallIdle, 0}}));
}

TEST_F(VoiceOverCard, WaitingHoldConferencePrivateAndReleaseOne)
{
    dialAnswered("10086");
    ASSERT_EQ(control("call in 13800000002").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return !rings().empty(); }));
    EXPECT_EQ(rings().front(), "13800000002") << "the waiting call's number";
    // State 5 is 27.007's waiting call: the dialled call stays active as 1 while the incoming one
    // waits as 2.
    EXPECT_EQ(callStates(), (std::vector<std::string>{"1:0", "2:5"}));

    // Hold the active call and take the waiting one.
    ASSERT_EQ(MEC_SendCHLDCommand(2), mec::Ok);
    EXPECT_EQ(callStates(), (std::vector<std::string>{"1:1", "2:0"}));
    // Both into a conference.
    ASSERT_EQ(MEC_SendCHLDCommand(3), mec::Ok);
    EXPECT_EQ(callStates(), (std::vector<std::string>{"1:0m", "2:0m"}));
    // A private word with the first; the second waits on hold.
    ASSERT_EQ(MEC_SendCHLDCommand(21), mec::Ok);
    EXPECT_EQ(callStates(), (std::vector<std::string>{"1:0", "2:1"}));
    // The held one released.
    ASSERT_EQ(MEC_SendCHLDCommand(12), mec::Ok);
    EXPECT_EQ(callStates(), std::vector<std::string>{"1:0"});
    EXPECT_NE(MEC_SendCHLDCommand(12), mec::Ok) << "no call 2 any more";
    EXPECT_NE(MEC_SendCHLDCommand(7), mec::Ok) << "not a hold code";
    // None of the hold and conference operations above posts a message to the window.
    EXPECT_EQ(awaitPosted(0), Messages{});
}

TEST_F(VoiceOverCard, ThePulledCardEndsTheCallsOnce)
{
    dialAnswered("10086");
    ASSERT_EQ(control("unplug"), "OK");
    const Messages got = awaitPosted(1);
    // Exactly one idle message is required among all that arrive, though a call was up when the
    // card went.
    EXPECT_EQ(std::count(got.begin(), got.end(), Message{wm::DevCallIdle, 0}), 1);
    std::uint8_t result = 0;
    EXPECT_NE(MEC_Answer(&result), mec::Ok) << "no card, no hang";
}

// The card of VoiceOverCard with some of the ways real cards deviate.
QJsonObject withQuirks(const QJsonObject& quirks)
{
    // Repeats the base fixture's sim setting, because an override of scenarioChanges replaces the
    // base one whole.
    return {{"sim", QJsonObject{{"pinEnabled", false}}}, {"quirks", quirks}};
}

class VoiceWithoutAList : public VoiceOverCard {
protected:
    QJsonObject scenarioChanges() const override
    {
        return withQuirks({{"noClcc", true}, {"connectLine", "^CONN"}});
    }
    // The list is asked for until the card's refusals count; from then on
    // its lines alone tell. Whatever read was on its way is answered before
    // the command that follows.
    void refusalsCounted()
    {
        CallReports& reports = DeviceLibrary::instance().calls();
        // Right after a dial the library is reading the call list, which is what lets its refusals
        // be counted.
        ASSERT_TRUE(reports.polling()) << "a dial on its way is followed";
        // pollNow returns false once no read is made, and polling() is then false as well.
        ASSERT_TRUE(waitFor([&] { return !reports.pollNow() && !reports.polling(); }));
        // The mute query is the command that follows, so any read still under way is answered
        // before the test goes on; NotMuted is simply the card's setting.
        ASSERT_EQ(MEC_GetMicMuteState(), mec::NotMuted);
    }
};

TEST_F(VoiceWithoutAList, TheDialIsAnsweredAndEndedByTheFarEnd)
{
    ASSERT_EQ(MEC_Dial("10086", nullptr), mec::Ok);
    refusalsCounted();
    // A snapshot taken after the refusals, so the comparison at the end covers only the answer and
    // the hang-up.
    const std::size_t sent = commandsSent();
    ASSERT_EQ(control("call answer"), "OK");
    EXPECT_EQ(awaitPosted(1), (Messages{{wm::DevDialResult, mecDial::Answered}}));
    ASSERT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallReleased, 0}, {wm::DevCallIdle, 0}}));
    // The count must stay the same, so the answer and the hang-up are learned from the card's own
    // lines without any command being sent.
    EXPECT_EQ(commandsSent(), sent) << "a card that refused its list is not asked again";
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling());
}

TEST_F(VoiceWithoutAList, AFarEndThatAnswersBeforeTheRefusalsAreCounted)
{
    // The connect line comes while the library still asks for the list.
    ASSERT_EQ(MEC_Dial("10086", nullptr), mec::Ok);
    // The far end answers before refusalsCounted runs, so the connect line arrives while the list
    // is still being read; the answer must still be posted once.
    ASSERT_EQ(control("call answer"), "OK");
    refusalsCounted();
    EXPECT_EQ(awaitPosted(1), (Messages{{wm::DevDialResult, mecDial::Answered}}));
    ASSERT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallReleased, 0}, {wm::DevCallIdle, 0}}));
}

class VoiceWithColp : public VoiceOverCard {
protected:
    QJsonObject scenarioChanges() const override { return withQuirks({{"connectLine", "+COLP"}}); }
};

TEST_F(VoiceWithColp, TheLineAndTheListTellTheAnswerOnce)
{
    // An international number, to be matched both by the +COLP line and by the list read.
    ASSERT_EQ(MEC_Dial("+8613912345678", nullptr), mec::Ok);
    ASSERT_EQ(control("call answer"), "OK");
    EXPECT_EQ(awaitPosted(1), (Messages{{wm::DevDialResult, mecDial::Answered}}));
    EXPECT_EQ(callStates(), std::vector<std::string>{"1:0"});
    ASSERT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallReleased, 0}, {wm::DevCallIdle, 0}}))
        << "no second dial result";
}

class VoiceWithoutClip : public VoiceOverCard {
protected:
    QJsonObject scenarioChanges() const override { return withQuirks({{"noClip", true}}); }
};

TEST_F(VoiceWithoutClip, EveryRingIsToldAtOnceAndAMissedCallStillCounts)
{
    // Matched exactly here, reply suffix included, unlike the prefix checks in the base fixture.
    ASSERT_EQ(control("call in 13800000001"), "OK 1");
    ASSERT_TRUE(waitFor([] { return !rings().empty(); }));
    EXPECT_EQ(rings().front(), "") << "no +CLIP is waited for";
    ASSERT_EQ(control("call ring"), "OK");
    ASSERT_TRUE(waitFor([] { return rings().size() >= 2; }));
    ASSERT_EQ(control("call cancel"), "OK");
    EXPECT_EQ(awaitPosted(2), (Messages{{wm::DevCallMissed, 0}, {wm::DevCallIdle, 0}}));
}

class VoiceWithoutALevelRange : public VoiceOverCard {
protected:
    QJsonObject scenarioChanges() const override { return withQuirks({{"noClvlRange", true}}); }
};

TEST_F(VoiceWithoutALevelRange, NoLevelIsReadOrSetByGuess)
{
    // Preset to -1 so that any value written by a failed read would show.
    std::int32_t raw = -1;
    EXPECT_EQ(MEC_ReadEarPhoneVol(&raw), mec::Failed);
    EXPECT_EQ(raw, -1) << "no level reported";
    EXPECT_EQ(MEC_SetEarphoneVol(2), mec::Failed);
    // The set to 2 failed, and the card still holds its level of 3.
    EXPECT_EQ(cardState().value("clvl").toInt(), 3) << "the card's level left alone";
}

class VoiceWithoutSim : public VoiceOverCard {
protected:
    // Replaces the sim object whole: no SIM at all, and no pin setting.
    QJsonObject scenarioChanges() const override { return {{"sim", QJsonObject{{"present", false}}}}; }
    void SetUp() override
    {
        // Skips VoiceOverCard::SetUp entirely: no ring callback, no start-code check and no
        // bringUp. The window is registered so that the inherited TearDown's unregistering has
        // something to undo.
        LibraryTest::SetUp();
        MEC_RegisterAppHandle(&window, 0);
        ASSERT_EQ(MEC_Echo(), mec::Ok);
        ASSERT_EQ(MEC_ClearEcho(), mec::Ok);
    }
};

TEST_F(VoiceWithoutSim, OnlyEmergencyNumbersAreDialled)
{
    char list[MecEmergencyListSize] = {};
    ASSERT_EQ(MEC_GetEmergencyCall(list), mec::Ok);
    std::vector<std::string> numbers;
    // Entries are MecEmergencyEntrySize bytes apart, and entry i starts at i *
    // MecEmergencyEntrySize; the loop stops at the first empty entry or after MecEmergencyEntries,
    // and each entry is read as a C string.
    for (int i = 0; i < MecEmergencyEntries && list[i * MecEmergencyEntrySize]; ++i)
        numbers.emplace_back(list + i * MecEmergencyEntrySize);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "112"), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "911"), numbers.end());

    EXPECT_NE(MEC_Dial("10086", nullptr), mec::Ok);
    // Without a SIM only a listed number gets through, and it becomes the one call in the list.
    EXPECT_EQ(MEC_Dial("112", nullptr), mec::Ok);
    EXPECT_EQ(callStates().size(), 1u);
    EXPECT_EQ(MEC_Hangup(), mec::Ok);
}

}  // namespace
