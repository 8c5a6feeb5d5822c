// The ways real cards deviate in their voice commands, on the card's pty:
// commands a card lacks (+CLCC, +CLIP, the +CLVL range), the line some
// cards send when the far end answers (+COLP, ^CONN), and what a card
// without a call list still says when a call ends.

#include "VoiceTestSupport.h"

#include <QJsonArray>

namespace cardtest {
namespace {

TEST_F(Voice, CommandsACardLacksAnswerErrorInEveryForm)
{
    struct Case {
        const char* quirk;
        std::vector<std::pair<const char*, Lines>> rows;
    };
    const std::vector<Case> cases{
        {"noClcc", {{"AT+CLCC", {"ERROR"}}, {"AT+CLCC=?", {"ERROR"}}, {"AT+CHLD=?", {"+CHLD: (0,1,1x,2,2x,3)", "OK"}}}},
        {"noClip",
         {{"AT+CLIP=1", {"ERROR"}}, {"AT+CLIP=0", {"ERROR"}}, {"AT+CLIP?", {"ERROR"}}, {"AT+CLIP=?", {"ERROR"}},
          {"AT+CRC=1", {"OK"}}}},
        // Only the range is kept back: the level is read and set as ever.
        {"noClvlRange",
         {{"AT+CLVL=?", {"ERROR"}}, {"AT+CLVL?", {"+CLVL: 3", "OK"}}, {"AT+CLVL=5", {"OK"}},
          {"AT+CLVL?", {"+CLVL: 5", "OK"}}, {"AT+CLVL=6", {"ERROR"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quirk);
        // Plain ERROR, whatever +CMEE asks for: the card does not know them.
        start(quirk(c.quirk));
        for (const auto& [command, answer] : c.rows)
            EXPECT_EQ(at(command), answer) << command;
        TearDown();
    }
}

TEST_F(Voice, ACardWithoutClipRingsWithoutTheNumber)
{
    start(quirk("noClip"));
    ASSERT_EQ(at("AT+CLIP=1"), Lines{"ERROR"});
    ASSERT_EQ(control("call in +8613912345678"), "OK 1");
    // RING and a +CLIP would go out together: the ring alone came.
    EXPECT_EQ(unsolicited(), Lines{"RING"});
    EXPECT_EQ(calls(), Lines{clcc(1, 1, 4, 0, "+8613912345678", 145)}) << "the list still names the caller";
    ASSERT_EQ(at("AT+CRC=1"), Lines{"OK"});
    EXPECT_EQ(control("call ring"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"+CRING: VOICE"});
    EXPECT_EQ(at("AT+CLCC"), (Lines{clcc(1, 1, 4, 0, "+8613912345678", 145), "OK"}));
}

TEST_F(Voice, ConnectLinesWhenTheFarEndAnswers)
{
    struct Case {
        const char* name;
        Edit edit;
        const char* dial;
        const char* answer;   // a control line, or nullptr: the plan answers in 30 ms
        Lines dialAnswer;     // what the dial answers
        Lines after;          // what comes once the far end answered
        std::string listed;   // the active call in +CLCC
    };
    const Edit colp = quirk("connectLine", "+COLP");
    const Edit conn = quirk("connectLine", "^CONN");
    const Edit colpHeld = [](QJsonObject& root) {
        setKey(root, "quirks", "connectLine", "+COLP");
        setKey(root, "quirks", "dialWaitsForOutcome", true);
    };
    const std::string national = clcc(1, 0, 0, 0, "10086");
    const std::vector<Case> cases{
        {"no line", {}, "ATD10086;", "call answer", {"OK"}, {}, national},
        {"+COLP", colp, "ATD+8613912345678;", "call answer", {"OK"}, {"+COLP: \"+8613912345678\",145"},
         clcc(1, 0, 0, 0, "+8613912345678", 145)},
        {"+COLP by the plan", colp, "ATD10086;", nullptr, {"OK"}, {"+COLP: \"10086\",129"}, national},
        {"^CONN", conn, "ATD10086;", "call answer", {"OK"}, {"^CONN:1,0"}, national},
        {"^CONN by the plan", conn, "ATD10086;", nullptr, {"OK"}, {"^CONN:1,0"}, national},
        // An intermediate result of the dial that waits: before its OK.
        {"+COLP, the dial waits", colpHeld, "ATD10086;", nullptr, {"+COLP: \"10086\",129", "OK"}, {}, national},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edit);
        if (!c.answer) {
            ASSERT_EQ(control("call plan answer 30"), "OK answer 30");
        }
        EXPECT_EQ(at(c.dial), c.dialAnswer);
        if (c.answer) {
            EXPECT_EQ(control(c.answer), "OK");
        }
        if (!c.after.empty()) {
            EXPECT_EQ(unsolicited(c.after.size()), c.after);
        }
        // The call is up once its line came, and nothing else came.
        EXPECT_EQ(calls(), Lines{c.listed});
        TearDown();
    }

    // The index is the call's: a second call, the first on hold.
    start(conn);
    takeCall("10010", 1);
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    EXPECT_EQ(control("call answer"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"^CONN:2,0"});
    // A dial that fails says so, with no connect line.
    ASSERT_EQ(at("AT+CHLD=12"), Lines{"OK"});
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    EXPECT_EQ(control("call busy"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"BUSY"});
}

TEST_F(Voice, ACardWithoutAListStillTellsTheEndOfTheForegroundCall)
{
    start([](QJsonObject& root) {
        setKey(root, "quirks", "noClcc", true);
        setKey(root, "quirks", "connectLine", "^CONN");
    });
    ASSERT_EQ(at("AT+CLCC"), Lines{"ERROR"});
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    EXPECT_EQ(control("call answer"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"^CONN:1,0"});
    EXPECT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"NO CARRIER"});
    EXPECT_TRUE(state()["calls"].toArray().isEmpty());

    // A caller giving up ends without a line here too; an answered call
    // ended by the caller with NO CARRIER.
    ASSERT_EQ(control("call in 10010"), "OK 1");
    ASSERT_EQ(unsolicited(), Lines{"RING"});
    ASSERT_EQ(control("call cancel"), "OK");
    EXPECT_TRUE(state()["calls"].toArray().isEmpty());
    takeCall("10010", 1);
    EXPECT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"NO CARRIER"});
    EXPECT_EQ(at("AT+CLCC"), Lines{"ERROR"});
}

}  // namespace
}  // namespace cardtest
