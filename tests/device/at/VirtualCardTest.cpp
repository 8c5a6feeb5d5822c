// The engine against the virtual card over its real pseudo-terminal: the
// answers of a modem written elsewhere in this program, its unsolicited
// codes, its text prompt, and the card pulled out and put back.

#include "device/at/AtArgs.h"
#include "device/at/AtEngine.h"
#include "device/at/AtParsers.h"
#include "device/pdu/Pdu.h"
#include "device/virtualcard/VirtualCard.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using at::AtResult;
using at::Outcome;
using Clock = std::chrono::steady_clock;

class VirtualCardEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        virtualcard::Options options;
        options.scenarioPath = std::string(DATACARD_SOURCE_DIR) + "/resources/virtualcard-scenarios/default.json";
        options.scanMs = 50;
        ASSERT_TRUE(card.start(options, &error)) << error;
        ASSERT_TRUE(engine.open(card.ptyPath(), &error)) << error;
    }

    AtResult at(const std::string& text, std::vector<std::string> prefixes = {})
    {
        return engine.run({.text = text, .prefixes = std::move(prefixes)});
    }

    void enterPin()
    {
        ASSERT_EQ(at("ATE0").outcome, Outcome::Ok);
        ASSERT_EQ(at("AT+CMEE=1").outcome, Outcome::Ok);
        ASSERT_EQ(at("AT+CPIN=" + at::quotedArg("1234")).outcome, Outcome::Ok);
    }

    virtualcard::VirtualCard card;
    at::AtEngine engine;  // closed before the card stops
};

TEST_F(VirtualCardEngine, BringUpAnswers)
{
    // Echo is on until ATE0; the engine must not take the echo as an answer.
    EXPECT_EQ(at("AT").outcome, Outcome::Ok);
    EXPECT_EQ(at("ATE0").outcome, Outcome::Ok);
    EXPECT_EQ(at("AT+CMEE=1").outcome, Outcome::Ok);

    AtResult r = at("AT+CPIN?", {"+CPIN:"});
    at::PinState state = at::PinState::Ready;
    ASSERT_EQ(r.outcome, Outcome::Ok);
    ASSERT_TRUE(at::parseCpinQuery(r.lines.at(0), state));
    EXPECT_EQ(state, at::PinState::SimPin);

    r = at("AT+CPIN=\"0000\"");
    EXPECT_EQ(r.outcome, Outcome::CmeError);
    EXPECT_EQ(r.code, 16);  // incorrect password

    r = at("AT+CPINR=\"SIM*\"", {"+CPINR:"});
    std::vector<at::PinRetries> retries;
    ASSERT_EQ(r.outcome, Outcome::Ok);
    ASSERT_TRUE(at::parseCpinr(r.lines, retries));
    ASSERT_FALSE(retries.empty());
    EXPECT_EQ(retries[0].code, "SIM PIN");
    EXPECT_EQ(retries[0].retries, 2);  // one wrong PIN spent

    EXPECT_EQ(at("AT+CPIN=" + at::quotedArg("1234")).outcome, Outcome::Ok);
    r = at("AT+CPIN?", {"+CPIN:"});
    ASSERT_TRUE(at::parseCpinQuery(r.lines.at(0), state));
    EXPECT_EQ(state, at::PinState::Ready);

    r = at("AT+CSQ", {"+CSQ:"});
    at::Csq csq;
    ASSERT_TRUE(at::parseCsq(r.lines.at(0), csq));
    EXPECT_EQ(csq.rssi, 22);

    r = engine.run({.text = "AT+CGSN", .bareLines = true});
    std::string imei;
    ASSERT_TRUE(at::parseCgsn(r.lines, imei));
    EXPECT_EQ(imei, "356938035643809");

    r = engine.run({.text = "AT+COPS=?", .prefixes = {"+COPS:"}, .timeout = at::kNetworkScanTimeout});
    std::vector<at::CopsEntry> ops;
    ASSERT_EQ(r.outcome, Outcome::Ok);
    ASSERT_TRUE(at::parseCopsTest(r.lines.at(0), ops)) << r.lines.at(0);
    // One entry per operator and radio technology; the forbidden one as stat 3.
    const std::vector<at::CopsEntry> expected = {
        {1, "China Unicom", "UNICOM", "46001", 0},
        {2, "China Unicom", "UNICOM", "46001", 2},
        {1, "China Mobile", "CMCC", "46000", 0},
        {3, "China Tietong", "CTT", "46020", 0},
    };
    EXPECT_TRUE(ops == expected) << r.lines.at(0);

    r = at("AT+CPMS?", {"+CPMS:"});
    std::vector<at::StorageUse> use;
    ASSERT_TRUE(at::parseCpmsQuery(r.lines.at(0), use)) << r.lines.at(0);
    EXPECT_EQ(use.size(), 3u);
}

TEST_F(VirtualCardEngine, MessagePushedAsATwoLineCode)
{
    enterPin();
    std::mutex m;
    std::condition_variable cv;
    std::vector<at::Urc> got;
    engine.addUrcHandler("+CMT:", [&](const at::Urc& u) {
        std::lock_guard lock(m);
        got.push_back(u);
        cv.notify_all();
    }, true);
    ASSERT_EQ(at("AT+CMGF=0").outcome, Outcome::Ok);
    ASSERT_EQ(at("AT+CNMI=2,2,0,0,0").outcome, Outcome::Ok);
    const std::string reply = card.control("sms +8613912345678 Hello from the network");
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;

    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 2s, [&] { return !got.empty(); }));
    at::PushedMessage pushed;
    ASSERT_TRUE(at::parseCmt(got[0].line, got[0].pdu, pushed)) << got[0].line;
    const pdu::Decoded sms = pdu::decodeHex(pushed.pdu);
    ASSERT_TRUE(sms.ok());
    EXPECT_EQ(sms.sms.text(), "Hello from the network");
    EXPECT_EQ(sms.sms.address.text(), "+8613912345678");
}

TEST_F(VirtualCardEngine, SendThroughThePrompt)
{
    enterPin();
    ASSERT_EQ(at("AT+CMGF=0").outcome, Outcome::Ok);
    pdu::Sms sms;
    sms.type = pdu::MessageType::Submit;
    sms.address = pdu::Address::fromText("+8613912345678");
    sms.setText("Sent through the prompt");
    const pdu::Encoded encoded = pdu::encode(sms);
    ASSERT_TRUE(encoded.ok());
    ASSERT_TRUE(at::isHexPdu(encoded.hex()));
    const AtResult r = engine.run({.text = "AT+CMGS=" + std::to_string(encoded.tpduLength),
                                   .prefixes = {"+CMGS:"},
                                   .timeout = at::kNetworkTimeout,
                                   .promptPayload = encoded.hex()});
    ASSERT_EQ(r.outcome, Outcome::Ok) << r.text;
    int mr = -1;
    ASSERT_TRUE(at::parseCmgs(r.lines.at(0), mr));
    EXPECT_NE(card.control("outbox").find("Sent through the prompt"), std::string::npos);
}

TEST_F(VirtualCardEngine, GarbageFromTheCardIsDropped)
{
    // A first round trip, so the card knows its port has a client (it
    // discards output while none has).
    ASSERT_EQ(at("AT").outcome, Outcome::Ok);
    ASSERT_EQ(engine.stats().droppedLines, 0u);
    ASSERT_EQ(card.control("fault garbage").rfind("OK", 0), 0u);
    EXPECT_EQ(at("AT").outcome, Outcome::Ok);
    EXPECT_GE(engine.stats().droppedLines, 1u);
}

TEST_F(VirtualCardEngine, VoiceCallsReadThroughTheEngine)
{
    enterPin();
    // What the card says of its calls on its own, as the engine hands it on.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> heard;
    for (const char* prefix : {"RING", "+CLIP:", "+CCWA:", "BUSY", "NO CARRIER"}) {
        engine.addUrcHandler(prefix, [&](const at::Urc& u) {
            std::lock_guard lock(m);
            heard.push_back(u.line);
            cv.notify_all();
        });
    }
    const auto hear = [&](std::size_t count) {
        std::unique_lock lock(m);
        cv.wait_for(lock, 2s, [&] { return heard.size() >= count; });
        std::vector<std::string> got;
        got.swap(heard);
        return got;
    };
    const auto callList = [&] {
        const AtResult r = at("AT+CLCC", {"+CLCC:"});
        std::vector<at::CurrentCall> calls;
        EXPECT_EQ(r.outcome, Outcome::Ok);
        EXPECT_TRUE(at::parseClcc(r.lines, calls));
        return calls;
    };
    ASSERT_EQ(card.control("call plan manual"), "OK manual");
    ASSERT_EQ(at("AT+CLIP=1;+CCWA=1").outcome, Outcome::Ok);

    // A dial the far end turns down: OK at once, BUSY later.
    ASSERT_EQ(at("ATD10086;").outcome, Outcome::Ok);
    ASSERT_EQ(card.control("call busy"), "OK");
    EXPECT_EQ(hear(1), std::vector<std::string>{"BUSY"});
    EXPECT_TRUE(callList().empty());

    // Answered, then a second caller waits and is taken.
    ASSERT_EQ(at("ATD10086;").outcome, Outcome::Ok);
    ASSERT_EQ(card.control("call answer"), "OK");
    EXPECT_EQ(callList(), (std::vector<at::CurrentCall>{{1, 0, 0, 0, 0, "10086", 129, ""}}));
    ASSERT_EQ(card.control("call in +8613912345678"), "OK 2");
    std::vector<std::string> lines = hear(1);
    at::WaitingCall waiting;
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(at::parseCcwa(lines[0], waiting)) << lines[0];
    EXPECT_EQ(waiting, (at::WaitingCall{"+8613912345678", 145, 1, "", -1}));
    ASSERT_EQ(at("AT+CHLD=2").outcome, Outcome::Ok);
    EXPECT_EQ(callList(), (std::vector<at::CurrentCall>{{1, 0, 1, 0, 0, "10086", 129, ""},
                                                        {2, 1, 0, 0, 0, "+8613912345678", 145, ""}}));
    // The far end of the active call hangs up: NO CARRIER, the held call stays.
    ASSERT_EQ(card.control("call hangup 2"), "OK");
    EXPECT_EQ(hear(1), std::vector<std::string>{"NO CARRIER"});
    EXPECT_EQ(callList().size(), 1u);
    ASSERT_EQ(at("AT+CHUP").outcome, Outcome::Ok);

    // A withheld caller rings; ATA takes the call, a second ATA finds none.
    ASSERT_EQ(card.control("call in withheld"), "OK 1");
    lines = hear(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "RING");
    at::CallerId caller;
    ASSERT_TRUE(at::parseClip(lines[1], caller)) << lines[1];
    EXPECT_EQ(caller, (at::CallerId{"", 128, "", 1}));
    EXPECT_EQ(callList(), (std::vector<at::CurrentCall>{{1, 1, 4, 0, 0, "", -1, ""}}));
    EXPECT_EQ(at("ATA").outcome, Outcome::Ok);
    EXPECT_EQ(at("ATA").outcome, Outcome::NoCarrier);
    EXPECT_EQ(at("AT+VTS=5").outcome, Outcome::Ok);
    EXPECT_NE(card.control("state").find("\"dtmf\":\"5\""), std::string::npos);
}

TEST(VirtualCardResync, AfterAGivenUpCommandTheNextOneGetsItsOwnAnswer)
{
    struct Case {
        const char* quirks;
        const char* fault;  // what makes the first AT+CSQ time out
    };
    const Case cases[] = {
        // Cards answer ATS3? with "013" or, some of them, "13".
        {R"({})", "fault silent +CSQ times 1"},
        {R"({"registersWithoutZeros": true})", "fault silent +CSQ times 1"},
        // Some refuse it: the card still answers, and the command goes out
        // once the line is quiet. Silent, the old command never ends; slow,
        // it ends late, its OK coming before ATS3?'s ERROR.
        {R"({"refusesS3": true})", "fault silent +CSQ times 1"},
        {R"({"refusesS3": true})", "fault slow 400"},
        {R"({})", "fault slow 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quirks) + " " + c.fault);
        virtualcard::VirtualCard card;
        virtualcard::Options options;
        options.scenarioText = std::string(R"({"quirks": )") + c.quirks + "}";
        std::string error;
        ASSERT_TRUE(card.start(options, &error)) << error;
        at::AtEngine engine;
        ASSERT_TRUE(engine.open(card.ptyPath(), &error)) << error;
        ASSERT_EQ(engine.run({.text = "ATE0"}).outcome, Outcome::Ok);
        ASSERT_EQ(card.control(c.fault).rfind("OK", 0), 0u);
        EXPECT_EQ(engine.run({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 200ms}).outcome, Outcome::Timeout);
        const AtResult r = engine.run({.text = "AT+CBC", .prefixes = {"+CBC:"}});
        EXPECT_EQ(r.outcome, Outcome::Ok) << r.text;
        ASSERT_EQ(r.lines.size(), 1u);
        at::Cbc cbc;
        EXPECT_TRUE(at::parseCbc(r.lines[0], cbc)) << r.lines[0];
        EXPECT_TRUE(engine.answering());
        EXPECT_EQ(engine.stats().timeouts, 1u);
    }
}

TEST_F(VirtualCardEngine, PulledOutAndPutBack)
{
    std::mutex m;
    std::condition_variable cv;
    int lost = 0;
    engine.setLostListener([&](const std::string&) {
        std::lock_guard lock(m);
        ++lost;
        cv.notify_all();
    });
    ASSERT_EQ(at("AT").outcome, Outcome::Ok);
    // A slow card keeps the next command in flight while it is pulled out.
    ASSERT_EQ(card.control("fault slow 5000").rfind("OK", 0), 0u);
    auto pending = std::async(std::launch::async, [&] { return at("AT+CSQ", {"+CSQ:"}); });
    // Wait until it is on the line.
    const auto deadline = Clock::now() + 2s;
    while (engine.stats().commands < 2 && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(engine.stats().commands, 2u);

    const auto t0 = Clock::now();
    ASSERT_EQ(card.control("unplug"), "OK");
    ASSERT_EQ(pending.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(pending.get().outcome, Outcome::ChannelLost);
    EXPECT_LT(Clock::now() - t0, 1s);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 1s, [&] { return lost == 1; }));
    }
    EXPECT_EQ(at("AT").outcome, Outcome::ChannelLost);

    ASSERT_EQ(card.control("fault clear"), "OK");
    ASSERT_EQ(card.control("plug"), "OK");
    std::string error;
    ASSERT_TRUE(engine.open(card.ptyPath(), &error)) << error;
    EXPECT_EQ(at("AT").outcome, Outcome::Ok);
    std::lock_guard lock(m);
    EXPECT_EQ(lost, 1);
}

}  // namespace
