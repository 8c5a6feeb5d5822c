// Voice calls on the card's AT port, over its real pseudo-terminal: dials
// and their outcomes, incoming and waiting calls with their indications,
// the hold services as a user goes through them, DTMF, loudspeaker and
// microphone, emergency calls, a dial abandoned, and calls that end with
// the card's service. The far ends are played through the control socket.

#include "VoiceTestSupport.h"

#include "device/virtualcard/Modem.h"
#include "device/virtualcard/Scenario.h"
#include "device/virtualcard/VoiceLine.h"

#include <QJsonArray>

namespace cardtest {
namespace {

// The scenario's dialPlan decides what follows the dial's OK. "answer 30" adds no line and leaves
// the call active (the third clcc argument, 0). The other plans add their final result code and
// leave no call.
TEST_F(Voice, DialOutcomesFollowThePlan)
{
    struct Case {
        const char* plan;
        Lines line;      // what the card says after the OK
        Lines calls;     // +CLCC once it has
    };
    const std::vector<Case> cases{
        {"answer 30", {}, {clcc(1, 0, 0, 0, "10086")}},
        {"busy", {"BUSY"}, {}},
        {"noanswer 30", {"NO ANSWER"}, {}},
        {"reject", {"NO CARRIER"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        start([&](QJsonObject& root) { setKey(root, "voice", "dialPlan", c.plan); });
        // The expected output is OK followed by the plan's line, and atAnd() reads exactly that
        // many lines, so "answer 30" reads only the OK.
        Lines expected{"OK"};
        expected.insert(expected.end(), c.line.begin(), c.line.end());
        EXPECT_EQ(atAnd("ATD10086;", expected.size()), expected);
        // Asking for the list while the call is being set up leaves it be.
        EXPECT_EQ(callsBecome(c.calls), c.calls);
        // Each plan needs its own card, so the card is torn down before the next case starts.
        TearDown();
    }
}

TEST_F(Voice, TheFarEndPlayedThroughTheControlSocket)
{
    start();
    ASSERT_EQ(at("ATD+8613912345678;"), Lines{"OK"});
    // Right after the dial the far end is alerting (stat 3 in +CLCC). A number starting with "+"
    // is listed with type 145.
    EXPECT_EQ(callsBecome({clcc(1, 0, 3, 0, "+8613912345678", 145)}), Lines{clcc(1, 0, 3, 0, "+8613912345678", 145)});
    EXPECT_EQ(control("call answer"), "OK");
    EXPECT_EQ(calls(), Lines{clcc(1, 0, 0, 0, "+8613912345678", 145)});
    // An answered call is not announced; the list tells.
    EXPECT_EQ(port.readFor(100ms), "");
    // The answered call is no longer a dialled call, so a second answer is refused.
    EXPECT_EQ(control("call answer"), "ERROR no dialled call");
    EXPECT_EQ(control("call hangup 1"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"NO CARRIER"});
    EXPECT_EQ(calls(), Lines{});

    // Each far-end outcome ends the dialled call with its own result code and removes it. The
    // repeat is refused because no dialled call is left.
    for (const auto& [command, line] : std::vector<std::pair<const char*, const char*>>{
             {"call busy", "BUSY"}, {"call noanswer", "NO ANSWER"}, {"call reject", "NO CARRIER"}}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
        EXPECT_EQ(control(command), "OK");
        EXPECT_EQ(unsolicited(), Lines{line});
        EXPECT_EQ(calls(), Lines{});
        EXPECT_EQ(control(command), "ERROR no dialled call");
    }

    // Still dialling: the far end has not rung yet.
    TearDown();
    // With alertingMs at 600000 the call stays dialling (stat 2) for the rest of the test, and ATH
    // can end it before it rings.
    start([](QJsonObject& root) { setKey(root, "voice", "alertingMs", 600000); });
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{clcc(1, 0, 2, 0, "10086")});
    ASSERT_EQ(at("ATH"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{});
}

// Dial strings in AT form. Without ";" it is a data call, which this port refuses. Invalid
// characters draw +CME ERROR 27, and 41 digits draw +CME ERROR 26. A "T" prefix, a trailing "i"
// and spaces are dropped from the listed number.
TEST_F(Voice, DialStrings)
{
    start();
    struct Case {
        const char* command;
        Lines answer;
        Lines calls;   // right after it
    };
    const std::string tooLong = "ATD" + std::string(41, '1') + ";";
    const std::vector<Case> cases{
        {"ATD10086", {"ERROR"}, {}},   // no data call on this port
        {"ATD;", {"ERROR"}, {}},
        {"ATD>SM1;", {"ERROR"}, {}},
        {"ATD12a4;", {"+CME ERROR: 27"}, {}},
        {"ATD+86+139;", {"+CME ERROR: 27"}, {}},
        {tooLong.c_str(), {"+CME ERROR: 26"}, {}},
        {"ATDT10086;", {"OK"}, {clcc(1, 0, 2, 0, "10086")}},
        {"atd*#31#13800000000i;", {"OK"}, {clcc(1, 0, 2, 0, "*#31#13800000000")}},
        {"ATD+8613912345678;", {"OK"}, {clcc(1, 0, 2, 0, "+8613912345678", 145)}},
        {"ATD 138 0000 0000;", {"OK"}, {clcc(1, 0, 2, 0, "13800000000")}},
    };
    // With the manual plan no outcome comes on its own, so each accepted dial stays listed until
    // the ATH at the end of its row.
    ASSERT_EQ(control("call plan manual"), "OK manual");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(at(c.command), c.answer);
        const Lines got = calls();
        // The far end may already ring.
        ASSERT_EQ(got.size(), c.calls.size());
        if (!got.empty()) {
            // A call the far end already alerts shows stat 3. It is rewritten to stat 2 so the row
            // can expect the dialling form either way.
            std::string dialling = got[0];
            if (const std::size_t alerting = dialling.find(",3,"); alerting != std::string::npos)
                dialling.replace(alerting, 3, ",2,");
            EXPECT_EQ(dialling, c.calls[0]);
        }
        // Each row starts with no call, so a dial row is not refused as a second dial.
        ASSERT_EQ(at("ATH"), Lines{"OK"});
    }
    // One dial at a time.
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    // +CME ERROR 3 (operation not allowed) while the first dial is still up.
    EXPECT_EQ(at("ATD10010;"), Lines{"+CME ERROR: 3"});
}

// Whether a dial is allowed depends on the SIM and the service. 112 and 911 go through without a
// SIM, but 110 is emergency only through the SIM's list, so without a SIM it draws error 10. With
// a PIN asked, other numbers draw error 11. With limited service only emergency calls go (error
// 32). Searching, no cell and radio off all draw error 30.
TEST_F(Voice, EmergencyCallsNeedNoSim)
{
    struct Case {
        const char* name;
        Edit edit;
        const char* before;   // an AT command or a control line ("network ...")
        const char* dial;
        Lines answer;
    };
    const Edit noSim = [](QJsonObject& root) { setKey(root, "sim", "present", false); };
    const Edit pinAsked = [](QJsonObject& root) { setKey(root, "sim", "pinEnabled", true); };
    const std::vector<Case> cases{
        {"no SIM: 112", noSim, nullptr, "ATD112;", {"OK"}},
        {"no SIM: 911", noSim, nullptr, "ATD911;", {"OK"}},
        {"no SIM: the SIM's list is out of reach", noSim, nullptr, "ATD110;", {"+CME ERROR: 10"}},
        {"no SIM: another number", noSim, nullptr, "ATD10086;", {"+CME ERROR: 10"}},
        {"PIN asked: the SIM's list", pinAsked, nullptr, "ATD110;", {"OK"}},
        {"PIN asked: another number", pinAsked, nullptr, "ATD10086;", {"+CME ERROR: 11"}},
        {"limited service: emergency only", {}, "network denied", "ATD10086;", {"+CME ERROR: 32"}},
        {"limited service: an emergency call", {}, "network denied", "ATD119;", {"OK"}},
        {"searching", {}, "network searching", "ATD10086;", {"+CME ERROR: 30"}},
        {"no cell at all", {}, "network none", "ATD112;", {"+CME ERROR: 30"}},
        {"radio off", {}, "AT+CFUN=4", "ATD112;", {"+CME ERROR: 30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edit);
        // `before` is either an AT command, told apart by its "AT" prefix, or a control line,
        // whose reply starts with "OK" when accepted.
        if (c.before && std::string(c.before).starts_with("AT")) {
            ASSERT_EQ(at(c.before), Lines{"OK"});
        } else if (c.before) {
            ASSERT_TRUE(control(c.before).starts_with("OK"));
        }
        EXPECT_EQ(at(c.dial), c.answer);
        // Exactly one call exists when the dial answered OK, and none when it was refused.
        EXPECT_EQ(state()["calls"].toArray().size(), c.answer == Lines{"OK"} ? 1 : 0);
        TearDown();
    }
}

TEST_F(Voice, EmergencyNumbersComeFromTheSim)
{
    start([](QJsonObject& root) {
        setKey(root, "sim", "pinEnabled", true);
        setKey(root, "sim", "emergencyNumbers", QJsonArray{"999", "08"});
    });
    // EF_ECC: three BCD bytes a number, padded with F.
    EXPECT_EQ(at("AT+CRSM=176,28599,0,0,6"), (Lines{"+CRSM: 144,0,\"99F9FF80FFFF\"", "OK"}));
    // Numbers from the SIM's list dial while the PIN is still asked, and 112 still counts as an
    // emergency call beside them.
    EXPECT_EQ(at("ATD999;"), Lines{"OK"});
    EXPECT_EQ(at("ATH"), Lines{"OK"});
    EXPECT_EQ(at("ATD08;"), Lines{"OK"});
    EXPECT_EQ(at("ATH"), Lines{"OK"});
    EXPECT_EQ(at("ATD112;"), Lines{"OK"});
    EXPECT_EQ(at("ATH"), Lines{"OK"});
    // 110 is not in this SIM's list, so with the PIN asked it is refused like any other number.
    EXPECT_EQ(at("ATD110;"), Lines{"+CME ERROR: 11"});
}

TEST_F(Voice, IncomingCallIndications)
{
    struct Case {
        const char* name;
        Edit edit;
        const char* settings;
        const char* caller;
        Lines ring;
        std::string listed;
    };
    const std::string number = "+8613912345678";
    const std::vector<Case> cases{
        {"plain RING", {}, nullptr, "+8613912345678", {"RING"}, clcc(1, 1, 4, 0, number, 145)},
        {"with +CLIP", {}, "AT+CLIP=1", "+8613912345678", {"RING", "+CLIP: \"+8613912345678\",145"},
         clcc(1, 1, 4, 0, number, 145)},
        {"national number", {}, "AT+CLIP=1", "13912345678", {"RING", "+CLIP: \"13912345678\",129"},
         clcc(1, 1, 4, 0, "13912345678")},
        {"withheld", {}, "AT+CLIP=1", "withheld", {"RING", "+CLIP: \"\",128,,,,1"}, clcc(1, 1, 4, 0)},
        {"withheld, listed empty", quirk("clccEmptyNumber"), "AT+CLIP=1", "withheld",
         {"RING", "+CLIP: \"\",128,,,,1"}, "+CLCC: 1,1,4,0,0,\"\",128"},
        {"extended ring", {}, "AT+CRC=1;+CLIP=1", "+8613912345678", {"+CRING: VOICE", "+CLIP: \"+8613912345678\",145"},
         clcc(1, 1, 4, 0, number, 145)},
        {"indications off again", {}, "AT+CRC=1;+CLIP=1;+CRC=0;+CLIP=0", "+8613912345678", {"RING"},
         clcc(1, 1, 4, 0, number, 145)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edit);
        if (c.settings) {
            ASSERT_EQ(at(c.settings), Lines{"OK"});
        }
        // "OK 1" carries the index the new call got.
        ASSERT_EQ(control(std::string("call in ") + c.caller), "OK 1");
        // The same lines repeat with each ring, so the second check below expects c.ring again.
        EXPECT_EQ(unsolicited(c.ring.size()), c.ring);
        EXPECT_EQ(calls(), Lines{c.listed});
        // The next ring now, instead of on the card's clock.
        EXPECT_EQ(control("call ring"), "OK");
        EXPECT_EQ(unsolicited(c.ring.size()), c.ring);
        EXPECT_EQ(at("ATA"), Lines{"OK"});
        std::string active = c.listed;
        // The listed entry becomes the active one by changing its stat from 4 (incoming) to 0
        // (active). Only the first ",4," is replaced, and in these rows that is the stat field.
        active.replace(active.find(",4,"), 3, ",0,");
        EXPECT_EQ(calls(), Lines{active});
        // Once the call is answered nothing rings, so a forced ring is refused.
        EXPECT_EQ(control("call ring"), "ERROR no ringing call");
        TearDown();
    }
}

TEST_F(Voice, ARingingCallStopsWhenTheCallerGivesUp)
{
    start([](QJsonObject& root) { setKey(root, "voice", "ringMs", 100); });
    // CLIP and CRC start off, which is why only plain RING lines are expected.
    ASSERT_EQ(at("AT+CLIP?;+CRC?"), (Lines{"+CLIP: 0,1", "+CRC: 0", "OK"}));
    ASSERT_EQ(control("call in 10010"), "OK 1");
    // The ring repeats on the card's own clock.
    EXPECT_EQ(unsolicited(3), (Lines{"RING", "RING", "RING"}));
    EXPECT_EQ(control("call cancel"), "OK");
    // No line tells that the caller gave up, and the ring stops: at most the
    // one that was on its way.
    const Lines after = lines(port.readFor(400ms));
    // The RING may have been sent before the cancel took effect, so at most one may still arrive.
    // After that the port stays silent.
    EXPECT_LE(after.size(), 1u);
    EXPECT_TRUE(after.empty() || after[0] == "RING");
    EXPECT_EQ(port.readFor(300ms), "");
    EXPECT_EQ(calls(), Lines{});
    EXPECT_EQ(control("call cancel"), "ERROR no ringing call");
    // With nothing ringing, ATA ends in NO CARRIER and not in an error.
    EXPECT_EQ(at("ATA"), Lines{"NO CARRIER"});
}

TEST_F(Voice, HoldWaitingAndConferenceAsAUserGoesThroughThem)
{
    // With alertingMs at 600000 the ATD step below stays dialling (stat 2) until the "call answer"
    // step.
    start([](QJsonObject& root) { setKey(root, "voice", "alertingMs", 600000); });
    ASSERT_EQ(at("AT+CCWA=1;+CLIP=1"), Lines{"OK"});
    ASSERT_EQ(at("AT+CHLD=?"), (Lines{"+CHLD: (0,1,1x,2,2x,3)", "OK"}));
    ASSERT_EQ(control("call in 13800000001"), "OK 1");
    ASSERT_EQ(unsolicited(2), (Lines{"RING", "+CLIP: \"13800000001\",129"}));
    ASSERT_EQ(at("ATA"), Lines{"OK"});
    // A second caller waits.
    ASSERT_EQ(control("call in 13900000002"), "OK 2");
    // +CCWA=1 enabled the waiting indication, so the second caller is announced as +CCWA and not
    // as RING.
    EXPECT_EQ(unsolicited(), Lines{"+CCWA: \"13900000002\",129,1"});
    // One waiting call at most: a third caller is turned away.
    EXPECT_EQ(control("call in 10010"), "ERROR busy");
    // ATA does not hold the active call to take a waiting one. +CHLD=2 does that.
    EXPECT_EQ(at("ATA"), Lines{"+CME ERROR: 3"});

    const std::string a = "13800000001";
    const std::string b = "13900000002";
    const std::string c = "10086";
    struct Step {
        const char* command;
        Lines answer;
        Lines calls;
    };
    const std::vector<Step> steps{
        {"AT+CLCC", {clcc(1, 1, 0, 0, a), clcc(2, 1, 5, 0, b), "OK"}, {clcc(1, 1, 0, 0, a), clcc(2, 1, 5, 0, b)}},
        {"AT+CHLD=2", {"OK"}, {clcc(1, 1, 1, 0, a), clcc(2, 1, 0, 0, b)}},            // hold, take the waiting
        {"AT+CHLD=2", {"OK"}, {clcc(1, 1, 0, 0, a), clcc(2, 1, 1, 0, b)}},            // swap
        {"AT+CHLD=3", {"OK"}, {clcc(1, 1, 0, 1, a), clcc(2, 1, 0, 1, b)}},            // conference
        {"ATD10086;", {"OK"}, {clcc(1, 1, 1, 1, a), clcc(2, 1, 1, 1, b), clcc(3, 0, 2, 0, c)}},
        {"call answer", {}, {clcc(1, 1, 1, 1, a), clcc(2, 1, 1, 1, b), clcc(3, 0, 0, 0, c)}},
        {"AT+CHLD=3", {"OK"}, {clcc(1, 1, 0, 1, a), clcc(2, 1, 0, 1, b), clcc(3, 0, 0, 1, c)}},
        {"AT+CHLD=22", {"OK"}, {clcc(1, 1, 1, 1, a), clcc(2, 1, 0, 0, b), clcc(3, 0, 1, 1, c)}},   // private
        {"AT+VTS=5", {"OK"}, {clcc(1, 1, 1, 1, a), clcc(2, 1, 0, 0, b), clcc(3, 0, 1, 1, c)}},
        {"AT+CHLD=3", {"OK"}, {clcc(1, 1, 0, 1, a), clcc(2, 1, 0, 1, b), clcc(3, 0, 0, 1, c)}},
        {"AT+CHLD=12", {"OK"}, {clcc(1, 1, 0, 1, a), clcc(3, 0, 0, 1, c)}},           // one party out
        {"AT+CHLD=0", {"+CME ERROR: 3"}, {clcc(1, 1, 0, 1, a), clcc(3, 0, 0, 1, c)}},  // nothing held
        {"AT+CHLD=21", {"OK"}, {clcc(1, 1, 0, 0, a), clcc(3, 0, 1, 0, c)}},           // private: two left
        {"AT+CHLD=4", {"+CME ERROR: 4"}, {clcc(1, 1, 0, 0, a), clcc(3, 0, 1, 0, c)}},
        {"AT+CHLD=x", {"ERROR"}, {clcc(1, 1, 0, 0, a), clcc(3, 0, 1, 0, c)}},
        {"AT+CHLD=0", {"OK"}, {clcc(1, 1, 0, 0, a)}},                                 // the held call ends
        {"AT+CHLD=1", {"OK"}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        // Steps starting with "AT" go to the port. The one other step is a control line, whose
        // reply is only "OK". After every step the full call list is compared.
        if (std::string(step.command).starts_with("AT")) {
            EXPECT_EQ(at(step.command), step.answer);
        } else {
            EXPECT_EQ(control(step.command), "OK");
        }
        EXPECT_EQ(calls(), step.calls);
    }
    // Only the tone sent during the private talk with call 2 was recorded.
    EXPECT_EQ(state()["dtmf"].toString(), "5");
}

TEST_F(Voice, AWaitingCallRingsWhenTheActiveOneEnds)
{
    start();
    ASSERT_EQ(at("AT+CCWA=1"), Lines{"OK"});
    takeCall("13800000001", 1);
    ASSERT_EQ(control("call in withheld"), "OK 2");
    // A withheld caller is presented with an empty number and type 128.
    EXPECT_EQ(unsolicited(), Lines{"+CCWA: \"\",128,1,,1"});
    EXPECT_EQ(control("call ring"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"+CCWA: \"\",128,1,,1"});
    EXPECT_EQ(control("call hangup 1"), "OK");
    // Ending the active call turns the waiting call into a plain incoming call: NO CARRIER for the
    // ended call, then RING.
    EXPECT_EQ(unsolicited(2), (Lines{"NO CARRIER", "RING"}));
    EXPECT_EQ(calls(), Lines{clcc(2, 1, 4, 0)});
    ASSERT_EQ(at("ATA"), Lines{"OK"});

    // With the service off the network turns a second caller away.
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 1,1", "OK"}));
    EXPECT_EQ(at("AT+CCWA=1,0"), Lines{"OK"});
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 0,1", "OK"}));
    // The read command reports only the presentation setting, which stays 1 while the service is
    // switched off.
    EXPECT_EQ(at("AT+CCWA?"), (Lines{"+CCWA: 1", "OK"}));
    EXPECT_EQ(control("call in 10010"), "ERROR busy");
    // An empty first field keeps the presentation as it is while mode 1 switches the service back
    // on.
    EXPECT_EQ(at("AT+CCWA=,1"), Lines{"OK"});
    // The active call has index 2, so the new call takes the lowest free index, 1.
    EXPECT_EQ(control("call in 10010"), "OK 1");
    EXPECT_EQ(unsolicited(), Lines{"+CCWA: \"10010\",129,1"});
}

// Tones go out only while a call is active. Each accepted tone is appended to the card's dtmf
// state.
TEST_F(Voice, DtmfOnlyDuringAnActiveCall)
{
    start();
    EXPECT_EQ(at("AT+VTS=1"), Lines{"+CME ERROR: 3"});
    EXPECT_EQ(at("AT+VTS=?"), (Lines{"+VTS: (0-9,#,*,A-D),(0-255)", "OK"}));
    takeCall("10010", 1);
    const std::pair<const char*, Lines> rows[] = {
        {"AT+VTS=5", {"OK"}},
        {"AT+VTS=\"#\"", {"OK"}},
        {"AT+VTS=1;+VTS=a", {"OK"}},
        {"AT+VTS=*,100", {"OK"}},
        {"AT+VTS=X", {"ERROR"}},
        {"AT+VTS=12", {"ERROR"}},
        {"AT+VTS=", {"ERROR"}},
        {"AT+VTS=1,999", {"ERROR"}},
    };
    for (const auto& [command, answer] : rows)
        EXPECT_EQ(at(command), answer) << command;
    // Accepted tones only, in order, with the "a" stored as "A". The rejected rows added nothing.
    EXPECT_EQ(state()["dtmf"].toString(), "5#1A*");
    ASSERT_EQ(at("AT+CHLD=2"), Lines{"OK"});
    // After the hold no call is active, so the tone is refused and the recorded tones stay as they
    // were.
    EXPECT_EQ(at("AT+VTS=9"), Lines{"+CME ERROR: 3"});
    EXPECT_EQ(state()["dtmf"].toString(), "5#1A*");
}

TEST_F(Voice, LoudspeakerAndMicrophone)
{
    start();
    const std::pair<const char*, Lines> rows[] = {
        {"AT+CLVL=?", {"+CLVL: (0-5)", "OK"}},
        {"AT+CLVL?", {"+CLVL: 3", "OK"}},
        {"AT+CLVL=5", {"OK"}},
        {"AT+CLVL?", {"+CLVL: 5", "OK"}},
        {"AT+CLVL=6", {"ERROR"}},
        {"AT+CLVL=", {"ERROR"}},
        {"AT+CMUT=?", {"+CMUT: (0,1)", "OK"}},
        {"AT+CMUT?", {"+CMUT: 0", "OK"}},
        {"AT+CMUT=1", {"OK"}},
        {"AT+CMUT?", {"+CMUT: 1", "OK"}},
        {"AT+CMUT=2", {"ERROR"}},
    };
    for (const auto& [command, answer] : rows)
        EXPECT_EQ(at(command), answer) << command;
    EXPECT_EQ(state()["clvl"].toInt(), 5);
    EXPECT_EQ(state()["cmut"].toInt(), 1);

    // The level is the card's; the microphone starts open with each session.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(port.open(card.ptyPath()));
    EXPECT_EQ(lines(port.command("ATE0;+CLVL?;+CMUT?")), (Lines{"ATE0;+CLVL?;+CMUT?\r", "+CLVL: 5", "+CMUT: 0", "OK"}));
    TearDown();

    start([](QJsonObject& root) {
        QJsonObject voice = root["voice"].toObject();
        // The scenario sets its own level range and starting level, and the test command reports
        // that range.
        voice["levelRange"] = QJsonArray{1, 7};
        voice["level"] = 4;
        root["voice"] = voice;
    });
    EXPECT_EQ(at("AT+CLVL=?;+CLVL?"), (Lines{"+CLVL: (1-7)", "+CLVL: 4", "OK"}));
    EXPECT_EQ(at("AT+CLVL=0"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+CLVL=7"), Lines{"OK"});
}

TEST_F(Voice, ACharacterAbandonsADialThatWaitsForItsOutcome)
{
    start(quirk("dialWaitsForOutcome"));
    // The dial keeps its result until the far end decides.
    port.send("ATD10086;\r");
    // No result comes within 200 ms, although the call already exists.
    EXPECT_EQ(port.readFor(200ms), "");
    EXPECT_EQ(state()["calls"].toArray().size(), 1);
    // Any character sent while the dial waits abandons it: NO CARRIER and no call.
    port.send("x");
    EXPECT_EQ(unsolicited(), Lines{"NO CARRIER"});
    EXPECT_EQ(calls(), Lines{});

    struct Case {
        const char* plan;
        Lines result;
        Lines calls;
    };
    // With this quirk the plan's outcome is the dial's only result. For "answer 30" that result is
    // OK, and it comes only once the far end answers.
    const std::vector<Case> cases{
        {"answer 30", {"OK"}, {clcc(1, 0, 0, 0, "10086")}},
        {"busy", {"BUSY"}, {}},
        {"noanswer 30", {"NO ANSWER"}, {}},
        {"reject 30", {"NO CARRIER"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        ASSERT_TRUE(control(std::string("call plan ") + c.plan).starts_with("OK"));
        EXPECT_EQ(at("ATD10086;"), c.result);
        EXPECT_EQ(calls(), c.calls);
        ASSERT_EQ(at("ATH"), Lines{"OK"});
    }
    // The far end through the control socket ends the held dial too.
    ASSERT_EQ(control("call plan manual"), "OK manual");
    port.send("ATD10086;\r");
    // Waits, for at most 3 s, until the card lists the dial, so that "call busy" finds a dialled
    // call to end.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (state()["calls"].toArray().isEmpty() && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(control("call busy"), "OK");
    EXPECT_EQ(unsolicited(), Lines{"BUSY"});

    // The line drops while the dial waits: the dial is given up with it.
    port.send("ATD10086;\r");
    const auto dialling = std::chrono::steady_clock::now() + 3s;
    while (state()["calls"].toArray().isEmpty() && std::chrono::steady_clock::now() < dialling) {
    }
    // The control socket drops the line while the dial waits. The call is gone even before the
    // port is reopened.
    ASSERT_EQ(control("fault drop"), "OK");
    EXPECT_TRUE(state()["calls"].toArray().isEmpty());
    ASSERT_TRUE(port.open(card.ptyPath()));
    EXPECT_EQ(at("AT+CLCC"), Lines{"OK"});
}

TEST_F(Voice, OkAtOnceAndTheClientEndsTheDial)
{
    start();
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    // A command during the dial is a command, not the end of the dial.
    EXPECT_EQ(calls().size(), 1u);
    // The dial already returned OK, so +CHUP is an ordinary command that ends the call without a
    // further result code.
    EXPECT_EQ(at("AT+CHUP"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{});
    EXPECT_EQ(port.readFor(100ms), "");
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    // The dialled call can also be released by its index, which is 1 here.
    EXPECT_EQ(at("AT+CHLD=11"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{});
}

TEST_F(Voice, CallsEndWithTheCardsService)
{
    start();
    // Radio off: the active call drops.
    takeCall("10010", 1);
    // Switching the radio off drops the active call: OK for the command, then NO CARRIER.
    EXPECT_EQ(atAnd("AT+CFUN=4", 2), (Lines{"OK", "NO CARRIER"}));
    EXPECT_EQ(calls(), Lines{});
    ASSERT_EQ(at("AT+CFUN=1"), Lines{"OK"});

    // Registration lost: an emergency call stays, the held one drops.
    takeCall("10010", 1);
    ASSERT_EQ(at("AT+CHLD=2"), Lines{"OK"});
    ASSERT_EQ(at("ATD112;"), Lines{"OK"});
    ASSERT_EQ(control("call answer 2"), "OK");
    ASSERT_TRUE(control("network denied").starts_with("OK"));
    // Losing registration ends the held call 1 and keeps the emergency call 2, which the far end
    // answered.
    EXPECT_EQ(calls(), Lines{clcc(2, 0, 0, 0, "112")});
    // The call that ended was held, so nothing is sent to the port.
    EXPECT_EQ(port.readFor(100ms), "");
    // Without service the network brings no incoming call.
    EXPECT_EQ(control("call in 10010"), "ERROR no network service");
    ASSERT_TRUE(control("network home").starts_with("OK"));

    // Pulled out: every call ends with the port.
    ASSERT_EQ(control("call in 10010"), "OK 1");
    ASSERT_EQ(control("unplug"), "OK");
    // Unplugging ends every call with the port. Until the card is plugged back in, no call can
    // come in.
    EXPECT_TRUE(port.hungUp());
    EXPECT_TRUE(state()["calls"].toArray().isEmpty());
    EXPECT_EQ(control("call in 10010"), "ERROR not plugged in");
    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(port.open(card.ptyPath()));
    ASSERT_EQ(lines(port.command("ATE0")), (Lines{"ATE0\r", "OK"}));
    EXPECT_EQ(calls(), Lines{});
}

TEST_F(Voice, HangingUp)
{
    start();
    takeCall("10010", 1);
    ASSERT_EQ(at("AT+CHLD=2"), Lines{"OK"});
    ASSERT_EQ(at("ATD10086;"), Lines{"OK"});
    EXPECT_EQ(calls().size(), 2u);
    // ATH accepts only 0 or no argument. ATH0 ends the held call along with the dial.
    EXPECT_EQ(at("ATH1"), Lines{"ERROR"});
    EXPECT_EQ(at("ATH0"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{});
    EXPECT_EQ(at("AT+CHUP=?"), Lines{"OK"});
    TearDown();

    // A card without +CHUP: only ATH ends calls.
    start(quirk("noChup"));
    takeCall("10010", 1);
    // With noChup, both forms of +CHUP are unknown and the call is left up.
    EXPECT_EQ(at("AT+CHUP"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+CHUP=?"), Lines{"ERROR"});
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(at("ATH"), Lines{"OK"});
    EXPECT_EQ(calls(), Lines{});
}

TEST_F(Voice, ControlCommandsAndState)
{
    start();
    // Malformed or unknown control lines each draw a reply starting with "ERROR".
    for (const char* bad : {"call", "call in", "call in 12ab", "call in +", "call answer 9", "call hangup",
                            "call hangup x", "call plan", "call plan ring 5", "call plan answer",
                            "call plan 10a86 busy", "call dance"})
        EXPECT_TRUE(control(bad).starts_with("ERROR")) << bad;
    EXPECT_EQ(control("call hangup all"), "ERROR no call");
    EXPECT_EQ(control("call hangup 3"), "ERROR no call 3");
    EXPECT_EQ(control("call busy"), "ERROR no dialled call");

    // A plan for one number beside the plan for the others.
    EXPECT_EQ(control("call plan 10086 busy"), "OK 10086 busy 0");
    EXPECT_EQ(control("call plan answer 20"), "OK answer 20");
    // 10086 follows its own plan and ends busy. 10010 follows the general "answer 20".
    EXPECT_EQ(atAnd("ATD10086;", 2), (Lines{"OK", "BUSY"}));
    EXPECT_EQ(at("ATD10010;"), Lines{"OK"});
    EXPECT_EQ(callsBecome({clcc(1, 0, 0, 0, "10010")}), Lines{clcc(1, 0, 0, 0, "10010")});

    // Index 1 holds the active call, so the withheld caller gets index 2 and waits.
    ASSERT_EQ(control("call in withheld"), "OK 2");
    const QJsonArray listed = state()["calls"].toArray();
    ASSERT_EQ(listed.size(), 2);
    // The state lists each call with its +CLCC codes: stat 0 for active, stat 5 for waiting, dir 1
    // for a call coming in, and an empty number for a withheld caller.
    EXPECT_EQ(listed[0].toObject(),
              (QJsonObject{{"idx", 1}, {"dir", 0}, {"stat", 0}, {"mpty", 0}, {"number", "10010"}}));
    EXPECT_EQ(listed[1].toObject(), (QJsonObject{{"idx", 2}, {"dir", 1}, {"stat", 5}, {"mpty", 0}, {"number", ""}}));
    EXPECT_TRUE(control("help").find(" call ") != std::string::npos);
}

// The card's engine alone: what a client and the far end leave behind on
// the card's clock.
TEST(VoiceTimers, CallsThatEndTakeTheirTimersWithThem)
{
    std::string error;
    auto state = virtualcard::parseScenario(scenario([](QJsonObject& root) {
        // Every delay is 600000 ms, so no timer can fire while the test runs. Any timer still left
        // counts as a deadline below.
        root["voice"] = QJsonObject{{"dialPlan", "answer 600000"}, {"alertingMs", 600000}, {"ringMs", 600000}};
    }), &error);
    ASSERT_TRUE(state) << error;
    virtualcard::Modem modem(std::move(*state));
    std::string out;
    modem.sink = [&](std::string_view bytes) { out += bytes; };
    modem.input("ATE0\r");
    // 1000 dials, each hung up before its outcome.
    for (int i = 0; i < 1000; ++i)
        modem.input("ATD10086;\rATH\r");
    EXPECT_TRUE(out.ends_with("\r\nOK\r\n\r\nOK\r\n")) << out.substr(out.size() - 40);
    EXPECT_TRUE(modem.voice().calls().empty());
    // No deadline remains, so the hung-up calls did not leave their timers behind.
    EXPECT_FALSE(modem.nextDeadline());

    std::string why;
    ASSERT_EQ(modem.voice().incoming("10010", &why), 1) << why;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(modem.voice().ringNow());
    EXPECT_TRUE(modem.nextDeadline());
    ASSERT_TRUE(modem.voice().cancel());
    EXPECT_FALSE(modem.nextDeadline());
}

TEST(VoiceResultCodes, FollowAtvAndAtq)
{
    std::string error;
    auto state = virtualcard::parseScenario(scenario([](QJsonObject& root) {
        root["voice"] = QJsonObject{{"dialPlan", "busy"}, {"alertingMs", 600000}, {"ringMs", 600000}};
    }), &error);
    ASSERT_TRUE(state) << error;
    virtualcard::Modem modem(std::move(*state));
    std::string out;
    modem.sink = [&](std::string_view bytes) { out += bytes; };
    // ATV0 switches to numeric result codes with a lone "\r" after each. +CLIP=1 lets the ring
    // check below show the caller line.
    modem.input("ATE0\rATV0\rAT+CLIP=1\r");
    // Numeric codes (V.250): 0 OK, 2 RING, 3 NO CARRIER, 7 BUSY, 8 NO ANSWER.
    const auto dial = [&](virtualcard::DialPlan::Action action) {
        // The plan is set directly with delay 0, and runTimers() moves the card's clock 100 ms on,
        // so the outcome follows the dial's 0 at once.
        modem.card().voice.dialPlan = {action, 0};
        out.clear();
        modem.input("ATD10086;\r");
        modem.runTimers(virtualcard::Clock::now() + 100ms);
        return out;
    };
    EXPECT_EQ(dial(virtualcard::DialPlan::Action::Busy), "0\r7\r");
    EXPECT_EQ(dial(virtualcard::DialPlan::Action::NoAnswer), "0\r8\r");
    EXPECT_EQ(dial(virtualcard::DialPlan::Action::Reject), "0\r3\r");
    out.clear();
    std::string why;
    ASSERT_EQ(modem.voice().incoming("10010", &why), 1) << why;
    // The RING is the numeric code 2. The +CLIP line keeps its text and its "\r\n" framing.
    EXPECT_EQ(out, "2\r+CLIP: \"10010\",129\r\n");
    out.clear();
    modem.input("ATA\r");
    ASSERT_TRUE(modem.voice().hangUp(1));
    // 0 answers the ATA, and 3 is the NO CARRIER after the far end hung up.
    EXPECT_EQ(out, "0\r3\r");
    // ATQ1: no result codes at all, the dial's outcome included.
    modem.input("ATQ1\r");
    // ATQ1 suppresses every result code. The dial still ends busy, as the empty call list shows.
    EXPECT_EQ(dial(virtualcard::DialPlan::Action::Busy), "");
    EXPECT_TRUE(modem.voice().calls().empty());
}

TEST(VoiceScenario, KeysAndLimits)
{
    std::string error;
    const auto state = virtualcard::parseScenario(
        R"({"voice": {"dialPlan": "noanswer 45000", "numberPlans": {"10086": "busy", "+861": "answer 5"},
                      "alertingMs": 0, "ringMs": 4000, "levelRange": [0, 255], "level": 128, "waiting": false},
            "quirks": {"noChup": true, "clccEmptyNumber": true, "dialWaitsForOutcome": true, "noClcc": true,
                       "connectLine": "^CONN", "noClip": true, "noClvlRange": true}})",
        &error);
    ASSERT_TRUE(state) << error;
    using Action = virtualcard::DialPlan::Action;
    EXPECT_EQ(state->voice.dialPlan, (virtualcard::DialPlan{Action::NoAnswer, 45000}));
    // "10086" and "+861" are looked up as whole numbers here. A number with no entry, such as
    // "10010", falls back to dialPlan.
    EXPECT_EQ(state->voice.planFor("10086"), (virtualcard::DialPlan{Action::Busy, 0}));
    EXPECT_EQ(state->voice.planFor("+861"), (virtualcard::DialPlan{Action::Answer, 5}));
    EXPECT_EQ(state->voice.planFor("10010"), state->voice.dialPlan);
    EXPECT_EQ(state->voice.alertingMs, 0);
    EXPECT_EQ(state->voice.ringMs, 4000);
    EXPECT_EQ(state->voice.levelMax, 255);
    EXPECT_EQ(state->voice.level, 128);
    // "waiting": false clears bit 1, the voice class, in the waiting classes. The default below is
    // 1.
    EXPECT_EQ(state->services.waitingClasses & 1, 0) << "voice waiting off";
    EXPECT_TRUE(state->quirks.noChup);
    EXPECT_TRUE(state->quirks.clccEmptyNumber);
    EXPECT_TRUE(state->quirks.dialWaitsForOutcome);
    EXPECT_TRUE(state->quirks.noClcc);
    EXPECT_EQ(state->quirks.connectLine, virtualcard::ConnectLine::Conn);
    EXPECT_TRUE(state->quirks.noClip);
    EXPECT_TRUE(state->quirks.noClvlRange);

    const auto defaults = virtualcard::parseScenario("{}", &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->voice.dialPlan, (virtualcard::DialPlan{Action::Answer, 3000}));
    EXPECT_EQ(defaults->voice.ringMs, 3000);
    EXPECT_EQ(defaults->voice.levelMin, 0);
    EXPECT_EQ(defaults->voice.levelMax, 5);
    EXPECT_EQ(defaults->voice.level, 3);
    EXPECT_EQ(defaults->services.waitingClasses, 1) << "voice waiting on";
    EXPECT_FALSE(defaults->quirks.noChup);
    EXPECT_FALSE(defaults->quirks.noClcc);
    EXPECT_EQ(defaults->quirks.connectLine, virtualcard::ConnectLine::None);
    EXPECT_FALSE(defaults->quirks.noClip);
    EXPECT_FALSE(defaults->quirks.noClvlRange);
    const auto colp = virtualcard::parseScenario(R"({"quirks": {"connectLine": "+COLP"}})", &error);
    ASSERT_TRUE(colp) << error;
    EXPECT_EQ(colp->quirks.connectLine, virtualcard::ConnectLine::Colp);

    // Each row breaks one rule: a bad plan text, a non-string plan, a negative or out-of-range
    // time, a reversed, too large or one-element level range, a level outside the range, a bad SIM
    // emergency number, a quirk of the wrong type, or an unknown connect line.
    for (const char* bad : {
             R"({"voice": {"dialPlan": "ring"}})",
             R"({"voice": {"numberPlans": {"10086": 5}}})",
             R"({"voice": {"numberPlans": {"10086": "answer"}}})",
             R"({"voice": {"alertingMs": -1}})",
             R"({"voice": {"ringMs": 50}})",
             R"({"voice": {"ringMs": 700000}})",
             R"({"voice": {"levelRange": [3, 1]}})",
             R"({"voice": {"levelRange": [0, 256]}})",
             R"({"voice": {"levelRange": [0]}})",
             R"({"voice": {"level": 9}})",
             R"({"sim": {"emergencyNumbers": ["1234567"]}})",
             R"({"sim": {"emergencyNumbers": ["11a"]}})",
             R"({"sim": {"emergencyNumbers": [""]}})",
             R"({"quirks": {"noChup": 1}})",
             R"({"quirks": {"noClcc": "yes"}})",
             R"({"quirks": {"noClip": 1}})",
             R"({"quirks": {"noClvlRange": 0}})",
             R"({"quirks": {"connectLine": "COLP"}})",
             R"({"quirks": {"connectLine": "+colp"}})",
             R"({"quirks": {"connectLine": "^CONN:"}})",
             R"({"quirks": {"connectLine": true}})",
         }) {
        // The error is cleared first so that each row has to set its own message.
        error.clear();
        EXPECT_FALSE(virtualcard::parseScenario(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace cardtest
