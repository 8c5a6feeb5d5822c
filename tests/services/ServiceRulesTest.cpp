// The services page's logic without a window: what a reading keeps, which
// reasons and facilities an apply sends and in what order, and how the
// boxes pull each other while the user edits.

#include "config/AllConfig.h"
#include "HeldAnswers.h"
#include "services/ServiceRules.h"
#include "services/SupplementarySettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using S = SupplementarySettings;
using servicerules::FacilityViews;
using servicerules::ReasonViews;

// The network as the page's reads and writes meet it, by reason and
// facility; every call is noted. It answers at once, or, with `hold`, keeps
// each answer until the test gives it, as a slow network would.
class NetworkTable : public ServicesLibrary, public HeldAnswers {
public:
    // One reason's answer. Code is the result the callback gets, with 0 meaning taken, and status
    // 1 marks the reason active. Classx 1 is voice; the tests use 2 for data, which the settings
    // do not keep as active.
    struct Reason {
        MecCode code = 0;
        std::uint32_t status = 0;
        std::uint32_t classx = 1;
        std::string number;
    };
    // Keyed by reason 0 to 3. Reading through operator[] inserts a default Reason for a missing
    // key, so an unset reason answers code 0, inactive, voice, with no number.
    std::map<int, Reason> reasons;
    // The same holds for facilities: one never set answers {0, 0}, which means read and inactive.
    std::map<std::string, std::pair<MecCode, std::uint32_t>> facilities;  // code, status
    // Every write answers with this code; a nonzero code also leaves the table unchanged.
    MecCode writeCode = 0;
    // Every get and set in the order made, as text such as get 2 or set 1 3 123, for exact
    // sequence checks.
    std::vector<std::string> calls;
    // Counts the dropAnswers calls; a stop is expected to make one.
    int drops = 0;

    void getCallForwarding(std::uint32_t reason, CardDone<MEC_CALL_FORWARD_INFO> done) override
    {
        calls.push_back("get " + std::to_string(reason));
        const Reason& r = reasons[static_cast<int>(reason)];
        MEC_CALL_FORWARD_INFO info{};
        info.status = r.status;
        info.classx = r.classx;
        // At most the record's size minus one bytes are copied into the zeroed record, so the
        // number stays terminated even when it is cut short.
        std::strncpy(info.number, r.number.c_str(), sizeof info.number - 1);
        answer(done, r.code, info);
    }
    // A write the network takes is what the next read gives.
    void setCallForwarding(const MEC_CALL_FORWARD_CMD& command, CardDone<> done) override
    {
        calls.push_back("set " + std::to_string(command.reason) + " " + std::to_string(command.mode) + " "
                        + std::string(command.number));
        // Only a taken write changes the table. Mode 3 stores the reason as active with its
        // number, any other mode stores it as inactive, and the next get returns that.
        if (writeCode == 0)
            reasons[static_cast<int>(command.reason)] = {0, command.mode == 3 ? 1u : 0u, 1, command.number};
        answer(done, writeCode);
    }
    void getCallBarring(const std::string& facility, CardDone<std::uint32_t> done) override
    {
        calls.push_back("get " + facility);
        const auto& f = facilities[facility];
        answer(done, f.first, f.second);
    }
    void setCallBarring(const MEC_CALL_BARRING_CMD& command, CardDone<> done) override
    {
        // The record as the library gets it: letters, mode at 10, password at 14.
        const auto* bytes = reinterpret_cast<const char*>(&command);
        std::uint32_t mode = 0;
        // memcpy reads the four bytes at offset 10 without relying on that address being aligned
        // for a uint32.
        std::memcpy(&mode, bytes + 10, sizeof mode);
        calls.push_back("set " + std::string(bytes) + " " + std::to_string(mode) + " " + std::string(bytes + 14));
        answer(done, writeCode);
    }
    // Always answers success with mode 1, which the read-back after a caller apply turns into
    // callerShown true.
    void getCallerListMode(CardDone<std::uint32_t> done) override { answer(done, MecCode{0}, std::uint32_t{1}); }
    void setCallerMode(std::uint32_t mode, CardDone<> done) override
    {
        calls.push_back("clir " + std::to_string(mode));
        answer(done, writeCode);
    }
    // Always answers success with 0, so a read-back after any call-waiting apply reports waiting
    // off.
    void getCallWaiting(CardDone<std::uint32_t> done) override { answer(done, MecCode{0}, std::uint32_t{0}); }
    void setCallWaiting(std::uint32_t on, CardDone<> done) override
    {
        calls.push_back("ccwa " + std::to_string(on));
        answer(done, writeCode);
    }
    // Like the card client: an answer dropped is never given.
    void dropAnswers() override
    {
        ++drops;
        // Clearing the held answers leaves answerHeld nothing to run, the way a dropped answer
        // never arrives.
        held.clear();
    }

};

// A read's failures, with the network answering at once; -1 when the read
// did not end.
int readForwarding(S& settings)
{
    // The value stays -1 only if the done callback never ran, since a finished read reports a
    // count of 0 or more.
    int failures = -1;
    settings.readForwarding([&](int f) { failures = f; });
    return failures;
}

int readBarring(S& settings)
{
    int failures = -1;
    settings.readBarring([&](int f) { failures = f; });
    return failures;
}

// Whether the apply sent something and ended.
bool applyForwarding(S& settings, const S::ForwardingRequests& requests)
{
    bool ended = false;
    // The && looks at ended only after applyForwarding returns true. A true result therefore needs
    // both: something was sent, and, with answers given at once, the done callback has already
    // run.
    return settings.applyForwarding(requests, [&] { ended = true; }) && ended;
}

TEST(SupplementarySettings, ReadingForwardingKeepsVoiceOnlyAndRetriesFailures)
{
    NetworkTable network;
    network.reasons[0] = {0, 1, 1, "+8613800138000"};
    network.reasons[1] = {0, 1, 2, "555"};  // data forwarded: not voice
    network.reasons[2] = {7, 1, 1, "777"};  // the network refused
    network.reasons[3] = {2, 1, 1, "888"};  // no answer in time
    S settings(network);
    // Reasons 2 and 3 fail with codes 7 and 2, so there are two failures. Reason 1 answered, so it
    // counts as read although it is not voice.
    EXPECT_EQ(readForwarding(settings), 2);
    EXPECT_TRUE(settings.forwarding(S::Unconditional).active);
    EXPECT_EQ(settings.forwarding(S::Unconditional).number, "+8613800138000");
    EXPECT_FALSE(settings.forwarding(S::Busy).active);
    EXPECT_TRUE(settings.forwarding(S::Busy).number.isEmpty());
    EXPECT_TRUE(settings.forwarding(S::Busy).read);
    EXPECT_FALSE(settings.forwarding(S::NoReply).read);
    EXPECT_FALSE(settings.forwarding(S::NotReachable).read);
    // Bit i stands for reason i still unread, so the unread reasons 2 and 3 give 4 | 8.
    EXPECT_EQ(settings.forwardingReadMask(), 4 | 8);

    // The next reading asks only what is missing.
    network.calls.clear();
    network.reasons[2].code = 0;
    network.reasons[3].code = 0;
    // With only bits 4 and 8 set, the reading asks for reasons 2 and 3 and no others.
    EXPECT_EQ(readForwarding(settings), 0);
    EXPECT_EQ(network.calls, (std::vector<std::string>{"get 2", "get 3"}));
    EXPECT_EQ(settings.forwarding(S::NoReply).number, "777");
    EXPECT_EQ(settings.forwardingReadMask(), 0);

    // reset marks everything unread again, for forwarding and for barring.
    settings.reset();
    EXPECT_EQ(settings.forwardingReadMask(), S::AllReasons);
    EXPECT_EQ(settings.barringReadMask(), S::AllFacilities);
    EXPECT_FALSE(settings.forwarding(S::Unconditional).read);
}

TEST(SupplementarySettings, AnApplySendsTheChangedReasonsInOrderAndReadsThemAgain)
{
    NetworkTable network;
    network.reasons[2] = {0, 1, 1, "777"};
    S settings(network);
    readForwarding(settings);
    network.calls.clear();

    S::ForwardingRequests requests;
    requests[S::Unconditional] = {false, ""};
    requests[S::Busy] = {true, "123"};                  // newly on
    requests[S::NoReply] = {true, "778"};               // only the number changed
    requests[S::NotReachable] = {false, ""};            // as it was
    // Busy (bit 2) goes from off to on. NoReply (bit 4) stays on, but its number changes from 777
    // to 778. Unconditional and NotReachable match what was read, so the result is 2 | 4.
    EXPECT_EQ(settings.changedReasons(requests), 2 | 4);
    ASSERT_TRUE(applyForwarding(settings, requests));
    EXPECT_TRUE(settings.forwardingResult());
    // The changed reasons are set in reason order, each with mode 3 and its number, and then each
    // is read back in the same order.
    EXPECT_EQ(network.calls, (std::vector<std::string>{"set 1 3 123", "set 2 3 778", "get 1", "get 2"}));

    // The read-back goes through the table that the writes updated, so the new numbers reach the
    // settings.
    EXPECT_EQ(settings.forwarding(S::Busy).number, "123");
    EXPECT_EQ(settings.forwarding(S::NoReply).number, "778");

    // Nothing changed: nothing sent.
    network.calls.clear();
    // After the read-back the stored state equals the requests, so apply returns false and never
    // calls its done callback.
    EXPECT_FALSE(settings.applyForwarding(requests, [] { ADD_FAILURE() << "nothing to end"; }));
    EXPECT_TRUE(network.calls.empty());

    // Erasure, refused by the network.
    network.writeCode = 7;
    requests[S::Busy] = {false, ""};
    // Busy, unchecked after being on, is sent with mode 4 and an empty number. The refusal with
    // code 7 makes forwardingResult false, yet reason 1 is still read back.
    ASSERT_TRUE(applyForwarding(settings, requests));
    EXPECT_FALSE(settings.forwardingResult());
    EXPECT_EQ(network.calls, (std::vector<std::string>{"set 1 4 ", "get 1"}));
}

TEST(SupplementarySettings, AReadingAsksOneRequestAtATimeAndAStopAsksNothingMore)
{
    NetworkTable network;
    // With hold set, each answer waits in held until answerHeld gives it, one at a time.
    network.hold = true;
    network.reasons[0] = {0, 1, 1, "100"};
    network.reasons[1] = {0, 1, 1, "111"};
    S settings(network);
    int failures = -1;
    settings.readForwarding([&](int f) { failures = f; });
    EXPECT_EQ(network.calls, std::vector<std::string>{"get 0"}) << "the next reason waits for this answer";
    // Giving the first answer is what makes the reading ask for reason 1.
    ASSERT_TRUE(network.answerHeld());
    EXPECT_EQ(network.calls, (std::vector<std::string>{"get 0", "get 1"}));
    EXPECT_TRUE(settings.forwarding(S::Unconditional).read);

    // Stopped while busy is asked: its answer is dropped, nothing follows.
    settings.stop();
    // stop drops the pending answer for reason 1 through dropAnswers, so nothing stays held and no
    // third get follows.
    EXPECT_EQ(network.drops, 1);
    EXPECT_FALSE(network.answerHeld());
    EXPECT_EQ(network.calls, (std::vector<std::string>{"get 0", "get 1"}));
    EXPECT_EQ(failures, -1) << "a stopped reading does not end";
    // Reason 0 was taken before the stop, so only bit 1 is cleared and 2 | 4 | 8 remain.
    EXPECT_EQ(settings.forwardingReadMask(), 2 | 4 | 8) << "what was read stays read";
    EXPECT_EQ(settings.forwarding(S::Unconditional).number, "100");
    EXPECT_FALSE(settings.forwarding(S::Busy).read);

    // The next reading asks only what is missing.
    network.hold = false;
    network.calls.clear();
    EXPECT_EQ(readForwarding(settings), 0);
    // The next reading starts from reason 1, the lowest bit still set.
    EXPECT_EQ(network.calls, (std::vector<std::string>{"get 1", "get 2", "get 3"}));
    EXPECT_EQ(settings.forwarding(S::Busy).number, "111");
}

TEST(SupplementarySettings, AnAnswerOnItsWayWhenTheReadingStoppedChangesNothing)
{
    // Read and apply, each stopped with an answer already on its way (the
    // card had begun the request): the answer is not taken in.
    NetworkTable network;
    network.hold = true;
    network.facilities["AO"] = {0, 1};
    S settings(network);
    int ended = 0;
    settings.readBarring([&](int) { ++ended; });
    std::vector<std::function<void()>> onTheirWay;
    // Swapping the held answers out before the stop keeps dropAnswers from clearing them. They can
    // then be run after the stop, as answers already sent.
    onTheirWay.swap(network.held);
    settings.stop();
    for (auto& answer : onTheirWay)
        answer();
    // The AO answer that arrived after the stop is not stored, so the mask keeps every facility
    // unread.
    EXPECT_FALSE(settings.barring(S::AO).read);
    EXPECT_EQ(settings.barringReadMask(), S::AllFacilities);
    EXPECT_EQ(network.calls, std::vector<std::string>{"get AO"});

    S::ForwardingRequests requests;
    requests[S::Busy] = {true, "123"};
    requests[S::NotReachable] = {true, "456"};
    network.writeCode = 7;
    // Two reasons changed, but with hold set only the first set command is made before the stop.
    ASSERT_TRUE(settings.applyForwarding(requests, [&] { ++ended; }));
    EXPECT_TRUE(settings.applying());
    onTheirWay.swap(network.held);
    settings.stop();
    EXPECT_FALSE(settings.applying());
    for (auto& answer : onTheirWay)
        answer();
    // The code 7 refusal ran after the stop, so it does not set the apply result to failure.
    EXPECT_TRUE(settings.forwardingResult()) << "the refusal came after the stop";
    EXPECT_EQ(network.calls.back(), "set 1 3 123") << "not reachable was not sent";
    // Busy was sent and NotReachable was not; both are marked unread (bits 2 and 8), so the next
    // showing reads them.
    EXPECT_EQ(settings.forwardingReadMask(), 2 | 8) << "read again at the next showing";
    // No done callback ran, for the read or for the apply.
    EXPECT_EQ(ended, 0);

    // A settings object that is gone takes nothing in either.
    network.hold = true;
    network.held.clear();
    {
        // A settings object is destroyed while its call-waiting read is held. answerHeld still
        // runs that answer, but its callback is never reached.
        S gone(network);
        gone.readCallWaiting([&](bool) { ++ended; });
    }
    EXPECT_TRUE(network.answerHeld());
    EXPECT_EQ(ended, 0);
}

TEST(SupplementarySettings, TheGateIsAskedBeforeEachRequestAndAFalseStopsThere)
{
    NetworkTable network;
    S settings(network);
    int asked = 0;
    // The gate counts each ask and answers true for the first six, false from the seventh on.
    settings.setGate([&] { return ++asked <= 6; });
    int forwardingFailures = -1;
    bool barringEnded = false;
    settings.readForwarding([&](int f) {
        forwardingFailures = f;
        // Barring starts from inside the forwarding callback, so the gate sees the four reasons
        // and then the facilities in one sequence.
        settings.readBarring([&](int) { barringEnded = true; });
    });
    EXPECT_EQ(forwardingFailures, 0);
    EXPECT_FALSE(barringEnded);
    EXPECT_EQ(asked, 7) << "four reasons, two facilities, then the refused seventh";
    // The sixth allowed ask is OI and the seventh, for OX, is refused. barringEnded stays false
    // because a refused gate stops the reading without calling done.
    EXPECT_EQ(network.calls, (std::vector<std::string>{"get 0", "get 1", "get 2", "get 3", "get AO", "get OI"}));
    // Facility bits run AO 1, OI 2, OX 4, AI 8, IR 16, so the three facilities never asked give 4
    // | 8 | 16.
    EXPECT_EQ(settings.barringReadMask(), 4 | 8 | 16);

    bool told = false;
    // With the gate still false, this read makes no request and never calls back.
    settings.readCallerPresentation([&](bool) { told = true; });
    EXPECT_FALSE(told) << "the gate still says no";
}

TEST(SupplementarySettings, TheCallerChoiceIsSentAtReadyWithoutAnswerAndTheAppliesReadBack)
{
    NetworkTable network;
    network.hold = true;
    S settings(network);
    // CallerIdNotApplied sends nothing. Another value sends clir with that mode and leaves no
    // callback held.
    settings.sendCallerPresentation(CallerIdNotApplied);
    EXPECT_TRUE(network.calls.empty()) << "a first start leaves the network's setting alone";
    settings.sendCallerPresentation(1);
    EXPECT_EQ(network.calls, std::vector<std::string>{"clir 1"});
    EXPECT_TRUE(network.held.empty()) << "nobody waits for it";

    network.hold = false;
    MecCode code = 99;
    // Apply with false sends clir 0 and passes on the code 0 answer. The read-back from
    // getCallerListMode, which always gives 1, makes callerShown true.
    settings.applyCallerPresentation(false, [&](MecCode c) { code = c; });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(settings.callerShown()) << "read back: the table shows the number";
    // Writes now answer 30. The apply reports 30, and the read-back of call waiting, always 0,
    // leaves waitingOn false.
    network.writeCode = 30;
    settings.applyCallWaiting(true, [&](MecCode c) { code = c; });
    EXPECT_EQ(code, 30);
    EXPECT_FALSE(settings.waitingOn());
    EXPECT_EQ(network.calls, (std::vector<std::string>{"clir 1", "clir 0", "ccwa 1"}));
}

TEST(SupplementarySettings, NumbersMustAgreeWithTheirBoxesAndFitACommand)
{
    // Each case gives the four reason requests in the order Unconditional, Busy, NoReply,
    // NotReachable, each as a checked flag and a number.
    const struct {
        const char* what;
        S::ForwardingRequests requests;
        bool complete;
        bool tooLong;
    } cases[] = {
        {"nothing on", {}, true, false},
        {"busy on without a number", {{{false, ""}, {true, ""}, {false, ""}, {false, ""}}}, false, false},
        {"a number without its box", {{{false, ""}, {false, ""}, {false, "12"}, {false, ""}}}, false, false},
        {"all four on", {{{true, "1"}, {true, "2"}, {true, "3"}, {true, "4"}}}, true, false},
        {"26 digits", {{{true, QString(26, '1')}, {}, {}, {}}}, true, false},
        {"27 digits", {{{true, QString(27, '1')}, {}, {}, {}}}, true, true},
    };
    // A checked reason needs a number and a number needs its box checked. 26 digits fit a command
    // and 27 do not.
    for (const auto& c : cases) {
        EXPECT_EQ(S::numbersComplete(c.requests), c.complete) << c.what;
        EXPECT_EQ(S::numberTooLong(c.requests), c.tooLong) << c.what;
    }
}

TEST(SupplementarySettings, BarringCarriesThePasswordAndReadsAgain)
{
    NetworkTable network;
    // AI answers active and IR refuses with 7; the rest are missing keys and read as inactive.
    // That gives one failure and leaves only IR's bit 16.
    network.facilities["AI"] = {0, 1};
    network.facilities["IR"] = {7, 0};
    S settings(network);
    EXPECT_EQ(readBarring(settings), 1);
    EXPECT_EQ(settings.barringReadMask(), 16);
    EXPECT_TRUE(settings.barring(S::AI).active);
    EXPECT_TRUE(settings.barring(S::AO).read);
    EXPECT_FALSE(settings.barring(S::IR).read);
    network.calls.clear();

    S::BarringRequests requests = {true, false, false, false, false};
    // AO goes from off to on (bit 1) and AI from on to off (bit 8); the others already match.
    EXPECT_EQ(settings.changedFacilities(requests), 1 | 8);
    bool ended = false;
    ASSERT_TRUE(settings.applyBarring(requests, "2468", [&] { ended = true; }));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(settings.barringResult());
    // Each changed facility is set with its mode and the password, in facility order, and then
    // both are read back.
    EXPECT_EQ(network.calls, (std::vector<std::string>{"set AO 1 2468", "set AI 0 2468", "get AO", "get AI"}));
}

// The stored states as a network gives them, for the rules below.
void readAll(S& settings)
{
    readForwarding(settings);
    readBarring(settings);
}

TEST(ServiceRules, UnconditionalForwardingHoldsTheOtherReasons)
{
    NetworkTable network;
    network.reasons[1] = {0, 1, 1, "111"};  // busy active in the network
    network.reasons[3] = {7, 0, 1, ""};     // not reachable could not be read
    S settings(network);
    readForwarding(settings);

    // Busy is active in the network, so its box comes checked with 111. NotReachable failed to
    // read, so its box is disabled.
    ReasonViews views = servicerules::storedForwarding(settings);
    EXPECT_TRUE(views[S::Busy].checked);
    EXPECT_EQ(views[S::Busy].number, "111");
    EXPECT_TRUE(views[S::NoReply].enabled);
    EXPECT_FALSE(views[S::NotReachable].enabled);

    views[S::NoReply] = {true, true, "222"};
    views[S::Unconditional] = {true, true, "999"};
    // Checking Unconditional disables the other three. A reason active in the network stays
    // checked with its number; one that is not is cleared, number and all.
    servicerules::forwardingClicked(S::Unconditional, views, settings);
    EXPECT_FALSE(views[S::Busy].enabled);
    EXPECT_TRUE(views[S::Busy].checked) << "active in the network: kept";
    EXPECT_EQ(views[S::Busy].number, "111");
    EXPECT_FALSE(views[S::NoReply].checked) << "not active in the network: cleared";
    EXPECT_TRUE(views[S::NoReply].number.isEmpty());
    EXPECT_FALSE(views[S::NoReply].enabled);

    views[S::Unconditional].checked = false;
    // Unchecking Unconditional empties its number and re-enables only the reasons that were read.
    servicerules::forwardingClicked(S::Unconditional, views, settings);
    EXPECT_TRUE(views[S::Unconditional].number.isEmpty());
    EXPECT_TRUE(views[S::Busy].enabled);
    EXPECT_TRUE(views[S::NoReply].enabled);
    EXPECT_FALSE(views[S::NotReachable].enabled) << "never read: stays disabled";

    // Unchecking any reason empties its number.
    views[S::Busy].checked = false;
    servicerules::forwardingClicked(S::Busy, views, settings);
    EXPECT_TRUE(views[S::Busy].number.isEmpty());

    // Stored unconditional forwarding holds the others when shown.
    network.reasons[0] = {0, 1, 1, "999"};
    // A second settings object over the same table, now with Unconditional active, so the holding
    // comes from the stored state rather than from a click.
    S withUnconditional(network);
    readAll(withUnconditional);
    views = servicerules::storedForwarding(withUnconditional);
    EXPECT_FALSE(views[S::Busy].enabled);
    EXPECT_TRUE(views[S::Busy].checked);
    EXPECT_FALSE(views[S::NoReply].enabled);
    // NoReply is not active in the network, so it shows unchecked as well as disabled.
    EXPECT_FALSE(views[S::NoReply].checked);
}

TEST(ServiceRules, BarringBoxesCoverEachOther)
{
    NetworkTable network;
    network.facilities["OX"] = {0, 1};  // active in the network
    S settings(network);
    readAll(settings);
    FacilityViews views = servicerules::storedBarring(settings);
    EXPECT_TRUE(views[S::OX].checked);
    EXPECT_TRUE(views[S::OX].enabled);

    // Sets the box as a user's click would, then lets the rules update the other boxes against the
    // first settings object.
    const auto click = [&](int facility, bool checked) {
        views[static_cast<std::size_t>(facility)].checked = checked;
        servicerules::barringClicked(facility, views, settings);
    };
    views[S::OI].checked = true;
    // All outgoing holds OI and OX. OI, checked only on screen, is cleared, while OX, active in
    // the network, stays checked.
    click(S::AO, true);
    EXPECT_FALSE(views[S::OI].enabled);
    EXPECT_FALSE(views[S::OI].checked) << "not active: cleared";
    EXPECT_FALSE(views[S::OX].enabled);
    EXPECT_TRUE(views[S::OX].checked) << "active: kept";
    click(S::AO, false);
    EXPECT_TRUE(views[S::OI].enabled);
    EXPECT_TRUE(views[S::OX].enabled);
    // OI checked on its own disables OX.
    click(S::OI, true);
    EXPECT_FALSE(views[S::OX].enabled);
    click(S::OI, false);
    EXPECT_TRUE(views[S::OX].enabled);
    click(S::OI, true);
    // Checking AO clears OI, which is not active. Unchecking AO then finds OI unchecked, so OX is
    // enabled again.
    click(S::AO, true);
    click(S::AO, false);
    EXPECT_TRUE(views[S::OI].enabled);
    EXPECT_FALSE(views[S::OI].checked) << "not active: cleared by all outgoing";
    EXPECT_TRUE(views[S::OX].enabled);
    // AI holds IR the same way.
    click(S::AI, true);
    EXPECT_FALSE(views[S::IR].enabled);
    EXPECT_FALSE(views[S::IR].checked);
    click(S::AI, false);
    EXPECT_TRUE(views[S::IR].enabled);

    // Outgoing international active in the network survives all outgoing
    // and still holds the one except home.
    network.facilities["OI"] = {0, 1};
    S international(network);
    readAll(international);
    // OI is active in this object's stored state, so OX is held from the start.
    views = servicerules::storedBarring(international);
    EXPECT_FALSE(views[S::OX].enabled);
    // Takes the settings as a parameter because click is bound to the first object.
    const auto clickIn = [&](const S& s, int facility, bool checked) {
        views[static_cast<std::size_t>(facility)].checked = checked;
        servicerules::barringClicked(facility, views, s);
    };
    // AO does not clear OI here, since OI is active in the network.
    clickIn(international, S::AO, true);
    EXPECT_TRUE(views[S::OI].checked);
    clickIn(international, S::AO, false);
    EXPECT_TRUE(views[S::OI].enabled);
    EXPECT_FALSE(views[S::OX].enabled) << "outgoing international still checked";
    // OI is set inactive again, so the next object differs only by the AO and AI changes.
    network.facilities["OI"] = {0, 0};

    // Stored states: an active AO holds OI and OX; an active AI holds IR.
    network.facilities["AO"] = {0, 1};
    network.facilities["AI"] = {0, 1};
    S barred(network);
    readAll(barred);
    // Active AO and AI hold their dependent boxes from the stored state, while AO itself stays
    // enabled.
    views = servicerules::storedBarring(barred);
    EXPECT_FALSE(views[S::OI].enabled);
    EXPECT_FALSE(views[S::OX].enabled);
    EXPECT_FALSE(views[S::IR].enabled);
    EXPECT_TRUE(views[S::AO].enabled);
}

}  // namespace
