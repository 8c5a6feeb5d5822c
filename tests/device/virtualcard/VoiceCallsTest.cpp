// The card's call model as tables: a situation of calls, what the client
// or the far end does, the situation after it and whether it was allowed.
// A situation is written "1A 2Hm 3W": the call's index, its state (A
// active, H held, D dialling, L alerting, I incoming, W waiting), m for a
// member of the multiparty call, e for an emergency call.

#include "device/virtualcard/DialPlan.h"
#include "device/virtualcard/VoiceCalls.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using virtualcard::Call;
using virtualcard::CallStat;
using virtualcard::DialPlan;
using virtualcard::Ending;
using virtualcard::HoldCode;
using virtualcard::VoiceCalls;

// The letter at position n names CallStat n: situation() looks a letter up here and describe()
// indexes by the enum value, so this order must follow the enum's.
constexpr char StatLetters[] = "AHDLIW";   // by CallStat

// Builds the calls of a situation such as "1A 2Hm 3W". word[0] - '0' reads a single digit, so
// indexes run from 1 to 9.
std::vector<Call> situation(const std::string& text)
{
    std::vector<Call> calls;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        Call call;
        call.index = word[0] - '0';
        // The position of the letter in StatLetters is cast to CallStat. For example, 'H' at
        // position 1 gives the held state.
        call.stat = static_cast<CallStat>(std::string_view(StatLetters).find(word[1]));
        // Only incoming and waiting calls are given dir 1. Active, held and dialled calls in a
        // situation all count as calls this side made.
        call.dir = call.stat == CallStat::Incoming || call.stat == CallStat::Waiting ? 1 : 0;
        // The search starts after the index digit and the state letter, so "m" and "e" may come in
        // either order, as in "2Hme".
        call.multiparty = word.find('m', 2) != std::string::npos;
        call.emergency = word.find('e', 2) != std::string::npos;
        // Each call gets a number built from its index, so index 3 gets "10003" and no two calls
        // in a situation share a number.
        call.number = "1000" + std::to_string(call.index);
        calls.push_back(call);
    }
    return calls;
}

// Writes the calls back in the situation notation, in the order calls() gives them. Every expected
// `after` lists indexes in ascending order, so these tests also pin that order.
std::string describe(const VoiceCalls& calls)
{
    std::string out;
    for (const Call& call : calls.calls()) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(call.index) + StatLetters[static_cast<int>(call.stat)];
        if (call.multiparty)
            out += 'm';
        if (call.emergency)
            out += 'e';
    }
    return out;
}

// Turns an index into the call's serial, or 0 when no call has that index. The far-end steps
// address calls by serial, so a step on a missing index passes 0.
std::uint64_t serialOf(const VoiceCalls& calls, int index)
{
    const Call* call = calls.find(index);
    return call ? call->serial : 0;
}

// Runs one step of the table. The result: "ok", "refused", or for the far
// end ending a call what the line hears ("NO CARRIER", "silent").
std::string apply(VoiceCalls& calls, const std::string& step)
{
    std::istringstream in(step);
    std::string verb;
    // A step with no number, such as "dial", leaves index at 0.
    int index = 0;
    in >> verb >> index;
    const auto outcome = [](bool done) { return std::string(done ? "ok" : "refused"); };
    const auto ending = [](Ending e) { return std::string(e == Ending::NoCarrier ? "NO CARRIER" : "silent"); };
    // "chld=12" passes "12" to the parser. A code the parser rejects yields "bad code" without
    // touching the calls.
    if (verb.starts_with("chld=")) {
        const auto code = virtualcard::parseHoldCode(verb.substr(5));
        return code ? outcome(calls.hold(*code)) : "bad code";
    }
    // Every dial goes to "10086" with type 129. The result depends only on whether a new index
    // came back.
    if (verb == "dial")
        return outcome(calls.dial("10086", 129, false).has_value());
    if (verb == "ata")
        return outcome(calls.answer());
    // The last argument separates "in" from "in-nowait". The tables show that with false a call is
    // refused while another call is up, but still comes in on an idle card.
    if (verb == "in")
        return outcome(calls.incoming("13800000000", 129, true).has_value());
    if (verb == "in-nowait")
        return outcome(calls.incoming("13800000000", 129, false).has_value());
    // alert, farAnswer and endDialled take the call's serial and not its index, so these steps
    // look the serial up first.
    if (verb == "alert")
        return outcome(calls.alert(serialOf(calls, index)));
    if (verb == "answer")
        return outcome(calls.farAnswer(serialOf(calls, index)));
    if (verb == "fail")
        return outcome(calls.endDialled(serialOf(calls, index)));
    if (verb == "cancel")
        return outcome(calls.cancel());
    if (verb == "hangup") {
        // An empty optional means no call had that index, and it is reported as "refused".
        // Otherwise the ending tells what the line hears.
        const auto e = calls.hangUp(index);
        return e ? ending(*e) : "refused";
    }
    // With false every call ends. With true, as "drop-but-emergency" below, calls marked e are
    // kept.
    if (verb == "hangup-all")
        return ending(calls.hangUpAll(false));
    if (verb == "drop-but-emergency")
        return ending(calls.hangUpAll(true));
    return "unknown step " + step;
}

// One row of a table: the situation before, the step, the situation expected after it, and the
// expected result of apply().
struct Case {
    const char* name;
    const char* before;
    const char* step;
    const char* after;
    const char* result;
};

// Each case builds a fresh VoiceCalls from its own `before`, so the rows do not depend on each
// other. Both checks are EXPECT, so a wrong result still reports the situation it left.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceCalls calls(situation(c.before));
        EXPECT_EQ(apply(calls, c.step), c.result);
        EXPECT_EQ(describe(calls), c.after);
    }
}

// The +CHLD services (0, 1, 1x, 2, 2x) as the engine applies them. For example, "1A 2H 3W" with
// chld=1 ends call 1 and accepts the waiting call 3 in preference to retrieving the held call 2.
TEST(VoiceCalls, HoldServices)
{
    runCases({
        {"hold the active call", "1A", "chld=2", "1H", "ok"},
        {"retrieve the held call", "1H", "chld=2", "1A", "ok"},
        {"swap", "1A 2H", "chld=2", "1H 2A", "ok"},
        {"swap a conference", "1Am 2Am 3H", "chld=2", "1Hm 2Hm 3A", "ok"},
        {"hold and accept the waiting call", "1A 2W", "chld=2", "1H 2A", "ok"},
        {"accept beside a held call", "1H 2W", "chld=2", "1H 2A", "ok"},
        {"no second held group", "1A 2H 3W", "chld=2", "1A 2H 3W", "refused"},
        {"accept a lone incoming call", "1I", "chld=2", "1A", "ok"},
        {"nothing to hold", "", "chld=2", "", "refused"},
        {"release active, accept waiting", "1A 2W", "chld=1", "2A", "ok"},
        {"release active, retrieve held", "1A 2H", "chld=1", "2A", "ok"},
        {"release active, the waiting call first", "1A 2H 3W", "chld=1", "2H 3A", "ok"},
        {"release the only call", "1A", "chld=1", "", "ok"},
        {"release active with nothing there", "", "chld=1", "", "refused"},
        {"reject the waiting call", "1A 2W", "chld=0", "1A", "ok"},
        {"reject the waiting call before the held ones", "1A 2H 3W", "chld=0", "1A 2H", "ok"},
        {"release the held calls", "1A 2Hm 3Hm", "chld=0", "1A", "ok"},
        {"reject a lone incoming call", "1I", "chld=0", "", "ok"},
        {"nothing held or waiting", "1A", "chld=0", "1A", "refused"},
        {"release call x", "1A 2H", "chld=12", "1A", "ok"},
        {"release the active call x", "1A 2H", "chld=11", "2H", "ok"},
        {"release a conference member", "1Am 2Am 3Am", "chld=12", "1Am 3Am", "ok"},
        {"a conference of one is a single call", "1Am 2Am", "chld=12", "1A", "ok"},
        {"release a call that does not exist", "1A", "chld=15", "1A", "refused"},
        {"release the last active call: the waiting one rings", "1A 2W", "chld=11", "2I", "ok"},
    });
}

// Joining calls (chld=3) and splitting off one party (chld=2x). The rows show a limit of five
// parties: a sixth held call is refused. Private talk is refused while a separate held call
// exists, and also when the named party is not in an active conference.
TEST(VoiceCalls, Multiparty)
{
    runCases({
        {"join two calls", "1A 2H", "chld=3", "1Am 2Am", "ok"},
        {"add a held call to the conference", "1Am 2Am 3H", "chld=3", "1Am 2Am 3Am", "ok"},
        {"add the active call to a held conference", "1Hm 2Hm 3A", "chld=3", "1Am 2Am 3Am", "ok"},
        {"five parties", "1Am 2Am 3Am 4Am 5H", "chld=3", "1Am 2Am 3Am 4Am 5Am", "ok"},
        {"no sixth party", "1Am 2Am 3Am 4Am 5Am 6H", "chld=3", "1Am 2Am 3Am 4Am 5Am 6H", "refused"},
        {"nothing held to join", "1A", "chld=3", "1A", "refused"},
        {"nothing active to join", "1H", "chld=3", "1H", "refused"},
        {"the waiting call stays out", "1A 2H 3W", "chld=3", "1Am 2Am 3W", "ok"},
        {"private with one party", "1Am 2Am 3Am", "chld=22", "1Hm 2A 3Hm", "ok"},
        {"private leaves a single held call", "1Am 2Am", "chld=22", "1H 2A", "ok"},
        {"private beside a held call", "1Am 2Am 3H", "chld=22", "1Am 2Am 3H", "refused"},
        {"private with a single call", "1A 2H", "chld=21", "1A 2H", "refused"},
        {"private with a held party", "1Hm 2Hm 3A", "chld=21", "1Hm 2Hm 3A", "refused"},
    });
}

// Dialling always puts an active call or conference on hold first, and is refused if a held group
// already exists. Only one dial may run at a time. ATA answers only when no active call would have
// to be held. Incoming calls take the lowest free index, and at most seven calls exist.
TEST(VoiceCalls, DialAnswerAndIncoming)
{
    runCases({
        {"first call", "", "dial", "1D", "ok"},
        {"the active call is held for a new one", "1A", "dial", "1H 2D", "ok"},
        {"a conference is held for a new one", "1Am 2Am", "dial", "1Hm 2Hm 3D", "ok"},
        {"beside a held call", "1H", "dial", "1H 2D", "ok"},
        {"no second held group", "1A 2H", "dial", "1A 2H", "refused"},
        {"one dial at a time", "1H 2L", "dial", "1H 2L", "refused"},
        {"not over a ringing call", "1I", "dial", "1I", "refused"},
        {"no held call back during a dial", "1H 2D", "chld=2", "1H 2D", "refused"},
        {"no release-and-retrieve during a dial", "1H 2L", "chld=1", "1H 2L", "refused"},
        {"release the held call during a dial", "1H 2D", "chld=0", "2D", "ok"},
        {"abandon the dial by its index", "1H 2D", "chld=12", "1H", "ok"},
        {"ATA on an incoming call", "1I", "ata", "1A", "ok"},
        {"ATA beside a held call", "1H 2W", "ata", "1H 2A", "ok"},
        {"ATA does not hold the active call", "1A 2W", "ata", "1A 2W", "refused"},
        {"ATA with nothing ringing", "1H", "ata", "1H", "refused"},
        {"a call comes in", "", "in", "1I", "ok"},
        {"a call waits", "1A", "in", "1A 2W", "ok"},
        {"a call waits during a dial", "1D", "in", "1D 2W", "ok"},
        {"the lowest free index", "1A 3H", "in", "1A 2W 3H", "ok"},
        {"one waiting call at most", "1A 2W", "in", "1A 2W", "refused"},
        {"waiting service off", "1A", "in-nowait", "1A", "refused"},
        {"waiting service off, idle card", "", "in-nowait", "1I", "ok"},
        {"seven calls at most", "1Am 2Am 3Am 4Am 5Am 6Hm 7Hm", "in", "1Am 2Am 3Am 4Am 5Am 6Hm 7Hm", "refused"},
        {"the seventh call", "1Am 2Am 3Am 4Am 5Am 6H", "in", "1Am 2Am 3Am 4Am 5Am 6H 7W", "ok"},
    });
}

// The far end's actions. The rows show "NO CARRIER" when the call that ends is the last active
// call or a dialled call. A held call, a ringing call or one conference party among others ends
// "silent".
TEST(VoiceCalls, FarEnd)
{
    runCases({
        {"the far end rings", "1D", "alert 1", "1L", "ok"},
        {"only a dialling call rings", "1A", "alert 1", "1A", "refused"},
        {"the far end answers", "1L", "answer 1", "1A", "ok"},
        {"answered before it rang", "1H 2D", "answer 2", "1H 2A", "ok"},
        {"only a dialled call is answered", "1A", "answer 1", "1A", "refused"},
        {"busy, no answer, rejected", "1H 2L", "fail 2", "1H", "ok"},
        {"the last active call ends", "1A", "hangup 1", "", "NO CARRIER"},
        {"a held call ends", "1A 2H", "hangup 2", "1A", "silent"},
        {"the active call ends beside a held one", "1A 2H", "hangup 1", "2H", "NO CARRIER"},
        {"a party leaves the conference", "1Am 2Am 3Am", "hangup 2", "1Am 3Am", "silent"},
        {"the conference dwindles to a call", "1Am 2Am", "hangup 1", "2A", "silent"},
        {"the waiting call rings once alone", "1A 2W", "hangup 1", "2I", "NO CARRIER"},
        {"the dialled call is rejected", "1H 2D", "hangup 2", "1H", "NO CARRIER"},
        {"a ringing call ends", "1I", "hangup 1", "", "silent"},
        {"no such call", "1A", "hangup 4", "1A", "refused"},
        {"all calls end", "1A 2H", "hangup-all", "", "NO CARRIER"},
        {"all held calls end", "1H 2W", "hangup-all", "", "silent"},
        {"the caller gives up", "1A 2W", "cancel", "1A", "ok"},
        {"nobody rings", "1A", "cancel", "1A", "refused"},
        {"the network keeps emergency calls", "1Ae 2W", "drop-but-emergency", "1Ae", "silent"},
        {"the network drops the others", "1A 2He", "drop-but-emergency", "2He", "NO CARRIER"},
    });
}

// A parsed code holds n and x, with x 0 when no index follows. The rows show "10" and "05"
// rejected, "31" rejected because 3 takes no index, and "123" rejected for its length.
TEST(VoiceCalls, HoldCodes)
{
    struct Code {
        const char* text;
        std::optional<std::pair<int, int>> code;
    };
    const Code codes[] = {
        {"0", std::pair{0, 0}}, {"1", std::pair{1, 0}}, {"17", std::pair{1, 7}}, {"2", std::pair{2, 0}},
        {"29", std::pair{2, 9}}, {"3", std::pair{3, 0}}, {"4", std::nullopt}, {"10", std::nullopt},
        {"31", std::nullopt}, {"05", std::nullopt}, {"123", std::nullopt}, {"", std::nullopt},
        {"1a", std::nullopt},
    };
    for (const Code& c : codes) {
        SCOPED_TRACE(c.text);
        const auto parsed = virtualcard::parseHoldCode(c.text);
        // An ASSERT, so the comparisons below dereference c.code only when both sides hold a
        // value.
        ASSERT_EQ(parsed.has_value(), c.code.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->n, c.code->first);
            EXPECT_EQ(parsed->x, c.code->second);
        }
    }
}

TEST(VoiceCalls, AReusedIndexIsANewCall)
{
    // A timer of the first call must not act on the second one that got the
    // same index.
    VoiceCalls calls;
    // The first call on an empty card gets index 1.
    ASSERT_EQ(calls.dial("10086", 129, false), 1);
    const std::uint64_t first = serialOf(calls, 1);
    ASSERT_EQ(calls.hangUp(1), Ending::NoCarrier);
    // After the hang-up, index 1 is free again and the second dial reuses it.
    ASSERT_EQ(calls.dial("10010", 129, false), 1);
    EXPECT_NE(serialOf(calls, 1), first);
    // The first call's serial no longer matches any call, so both far-end actions through it are
    // refused. The new call stays dialling with its own number.
    EXPECT_FALSE(calls.farAnswer(first));
    EXPECT_FALSE(calls.endDialled(first));
    EXPECT_EQ(describe(calls), "1D");
    EXPECT_EQ(calls.find(1)->number, "10010");
}

// Each text parses to the listed plan, or is rejected. The rows show the action words, the
// optional delay (0 when left out), surrounding whitespace accepted, 600000 as DialPlan::MaxMs
// with 600001 rejected, and "answer" or "noanswer" rejected without a delay.
TEST(DialPlan, Texts)
{
    using Action = DialPlan::Action;
    struct Row {
        const char* text;
        std::optional<DialPlan> plan;
    };
    const Row rows[] = {
        {"answer 2000", DialPlan{Action::Answer, 2000}},
        {"answer 0", DialPlan{Action::Answer, 0}},
        {"busy", DialPlan{Action::Busy, 0}},
        {"busy 300", DialPlan{Action::Busy, 300}},
        {"noanswer 30000", DialPlan{Action::NoAnswer, 30000}},
        {"reject", DialPlan{Action::Reject, 0}},
        {"manual", DialPlan{Action::Manual, 0}},
        {"  answer   5 ", DialPlan{Action::Answer, 5}},
        {"answer 600000", DialPlan{Action::Answer, DialPlan::MaxMs}},
        {"answer", std::nullopt},
        {"noanswer", std::nullopt},
        {"answer 600001", std::nullopt},
        {"answer -1", std::nullopt},
        {"answer 5 6", std::nullopt},
        {"manual 5", std::nullopt},
        {"ring 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto plan = virtualcard::parseDialPlan(row.text);
        EXPECT_EQ(plan, row.plan);
        if (plan) {
            // Round trip: the text that dialPlanText() writes for a plan parses back to the same
            // plan.
            EXPECT_EQ(virtualcard::parseDialPlan(virtualcard::dialPlanText(*plan)), plan);
        }
    }
}

}  // namespace
