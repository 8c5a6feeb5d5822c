// The card's modem port: who may dial, the data call and its counters, the
// escape to commands and back, and how a call ends (the network, the client
// closing the port, the card pulled out). Over the card's real ptys; the
// counters' growth in time with a clock the test moves itself.

#include "CardTestSupport.h"

#include "device/virtualcard/DataPort.h"
#include "device/virtualcard/Modem.h"
#include "device/virtualcard/Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;
using virtualcard::DataPort;

bool pathExists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// The results a dial or a call can end in on the modem port.
bool isDataResult(const std::string& line)
{
    return line == "OK" || line == "ERROR" || line == "NO CARRIER" || line == "CONNECT"
        || line.starts_with("CONNECT ");
}

bool hasDataResult(const std::string& text)
{
    const Lines got = lines(text);
    return !got.empty() && isDataResult(got.back()) && text.ends_with("\r\n");
}

// The default scenario with the PIN off, so that the card registers as it
// starts; edit changes it further.
std::string scenario(const std::function<void(QJsonObject&)>& edit = {})
{
    return scenarioWith([&](QJsonObject& root) {
        QJsonObject sim = root["sim"].toObject();
        sim["pinEnabled"] = false;
        root["sim"] = sim;
        if (edit)
            edit(root);
    });
}

void setKey(QJsonObject& root, const char* section, const char* key, const QJsonValue& value)
{
    QJsonObject o = root[section].toObject();
    o[key] = value;
    root[section] = o;
}

class DataCall : public CardTest {
protected:
    void TearDown() override
    {
        modem.close();
        CardTest::TearDown();
    }

    void start(const std::string& scenarioText = scenario())
    {
        startCard(scenarioText);
        ASSERT_TRUE(modem.open(card.modemPath())) << card.modemPath();
        ASSERT_EQ(lines(modemCommand("ATE0")), (Lines{"ATE0\r", "OK"}));
    }

    std::string modemCommand(const std::string& cmd)
    {
        modem.send(cmd + "\r");
        return modem.readUntil(hasDataResult);
    }
    // The last line of the answer: the result.
    std::string result(const std::string& cmd)
    {
        const Lines got = lines(modemCommand(cmd));
        return got.empty() ? std::string("(nothing)") : got.back();
    }
    void connect() { ASSERT_EQ(result("ATD*99#"), "CONNECT"); }

    QJsonObject dataState()
    {
        const std::string reply = control("state");
        if (!reply.starts_with("OK "))
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object()["data"].toObject();
    }
    std::string callState() { return dataState()["state"].toString().toStdString(); }
    // The card notices a closed port on its own thread: asks until it has.
    bool callEnds(std::chrono::milliseconds limit = 3000ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (callState() != "idle") {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }

    PtyClient modem;
};

TEST_F(DataCall, DialRules)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        const char* atCommand;      // on the AT port first
        const char* control;        // on the control socket first
        const char* dial;
        const char* expected;
    };
    const auto needsCid = [](QJsonObject& r) { setKey(r, "quirks", "dialNeedsCid", true); };
    const std::vector<Case> cases{
        {"plain dial", {}, nullptr, nullptr, "ATD*99#", "CONNECT"},
        {"with cid", {}, nullptr, nullptr, "ATD*99***1#", "CONNECT"},
        {"tone prefix, lower case", {}, nullptr, nullptr, "atdt*99#", "CONNECT"},
        {"layer 2 protocol named", {}, nullptr, nullptr, "ATD*99**PPP*1#", "CONNECT"},
        {"roaming", {}, nullptr, "network roaming", "ATD*99#", "CONNECT"},
        {"undefined cid", {}, nullptr, nullptr, "ATD*99***7#", "NO CARRIER"},
        {"not registered", {}, nullptr, "network none", "ATD*99#", "NO CARRIER"},
        {"searching", {}, nullptr, "network searching", "ATD*99#", "NO CARRIER"},
        {"radio off", {}, "AT+CFUN=4", nullptr, "ATD*99#", "NO CARRIER"},
        {"no SIM", [](QJsonObject& r) { setKey(r, "sim", "present", false); }, nullptr, nullptr, "ATD*99#",
         "NO CARRIER"},
        {"PIN not given", [](QJsonObject& r) { setKey(r, "sim", "pinEnabled", true); }, nullptr, nullptr,
         "ATD*99#", "NO CARRIER"},
        {"voice number", {}, nullptr, nullptr, "ATD+8613912345678;", "ERROR"},
        {"no hash", {}, nullptr, nullptr, "ATD*99", "ERROR"},
        {"too many fields", {}, nullptr, nullptr, "ATD*99****1#", "ERROR"},
        {"unknown protocol", {}, nullptr, nullptr, "ATD*99**X25*1#", "ERROR"},
        {"cid not a number", {}, nullptr, nullptr, "ATD*99***A#", "ERROR"},
        {"needs cid: plain", needsCid, nullptr, nullptr, "ATD*99#", "NO CARRIER"},
        {"needs cid: with cid", needsCid, nullptr, nullptr, "ATD*99***1#", "CONNECT"},
        {"rate after CONNECT", [](QJsonObject& r) { setKey(r, "quirks", "connectRate", 7200000); }, nullptr,
         nullptr, "ATD*99#", "CONNECT 7200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(scenario(c.edit));
        if (c.atCommand) {
            ASSERT_EQ(at(c.atCommand), Lines{"OK"});
        }
        if (c.control) {
            ASSERT_TRUE(control(c.control).starts_with("OK"));
        }
        EXPECT_EQ(result(c.dial), c.expected);
        const bool connected = std::string(c.expected).starts_with("CONNECT");
        EXPECT_EQ(callState(), connected ? "online" : "idle");
        TearDown();
    }
}

TEST_F(DataCall, CountersGrowWhileConnected)
{
    start(scenario([](QJsonObject& r) { r["data"] = QJsonObject{{"upRate", 0}, {"downRate", 0}}; }));
    EXPECT_EQ(control("data add 1 1"), "ERROR no data call");
    connect();
    EXPECT_EQ(control("data counters"), "OK 0 0");
    EXPECT_EQ(control("data add 1000 5000"), "OK");
    EXPECT_EQ(control("data add 24 120"), "OK");
    EXPECT_EQ(control("data counters"), "OK 1024 5120");
    EXPECT_EQ(dataState()["received"].toInteger(), 5120);

    // At a rate, never backwards.
    ASSERT_EQ(control("data rate 2048 16384"), "OK");
    EXPECT_EQ(dataState()["downRate"].toInteger(), 16384);
    std::uint64_t lastSent = 1024;
    std::uint64_t lastReceived = 5120;
    for (int i = 0; i < 20; ++i) {
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        ASSERT_EQ(std::sscanf(control("data counters").c_str(), "OK %lu %lu", &sent, &received), 2);
        EXPECT_GE(sent, lastSent);
        EXPECT_GE(received, lastReceived);
        lastSent = sent;
        lastReceived = received;
    }

    // A new call starts from zero.
    ASSERT_EQ(control("data rate 0 0"), "OK");
    ASSERT_EQ(control("data drop"), "OK");
    ASSERT_EQ(lines(modem.readUntil(hasDataResult)), Lines{"NO CARRIER"});
    ASSERT_EQ(result("ATD*99#"), "CONNECT");
    EXPECT_EQ(control("data counters"), "OK 0 0");

    for (const char* bad : {"data rate 1", "data add -1 5", "data add 1 x", "data rate 1234567890123456 1",
                            "data", "data counters now"})
        EXPECT_TRUE(control(bad).starts_with("ERROR")) << bad;
}

TEST_F(DataCall, NetworkEndsTheCall)
{
    start();
    connect();
    EXPECT_EQ(control("data drop"), "OK");
    EXPECT_EQ(lines(modem.readUntil(hasDataResult)), Lines{"NO CARRIER"});
    EXPECT_EQ(callState(), "idle");
    EXPECT_EQ(control("data drop"), "ERROR no data call");
    // The port takes commands again.
    EXPECT_EQ(result("AT"), "OK");

    // Losing the bearer ends it too: radio off, registration gone.
    for (const char* cause : {"cfun", "network none"}) {
        SCOPED_TRACE(cause);
        connect();
        const bool radio = std::string(cause) == "cfun";
        if (radio) {
            ASSERT_EQ(at("AT+CFUN=4"), Lines{"OK"});
        } else {
            ASSERT_TRUE(control(cause).starts_with("OK"));
        }
        EXPECT_EQ(lines(modem.readUntil(hasDataResult)), Lines{"NO CARRIER"});
        EXPECT_EQ(callState(), "idle");
        if (radio) {
            ASSERT_EQ(at("AT+CFUN=1"), Lines{"OK"});
        } else {
            ASSERT_TRUE(control("network home").starts_with("OK"));
        }
    }
}

TEST_F(DataCall, EscapeToCommandsAndBack)
{
    start();
    EXPECT_EQ(result("ATO"), "NO CARRIER");   // nothing to go back to
    connect();
    // In data mode a command line is the call's data: no answer.
    modem.send("AT\r");
    EXPECT_EQ(modem.readFor(200ms), "");
    modem.send("ppp frame ++ not an escape ++ x");
    EXPECT_EQ(modem.readFor(100ms), "");
    EXPECT_EQ(result("+++"), "OK");
    EXPECT_EQ(callState(), "command");
    // The call goes on while the port takes commands.
    EXPECT_EQ(result("AT"), "OK");
    EXPECT_EQ(result("ATD*99#"), "ERROR");
    EXPECT_EQ(control("data add 10 20"), "OK");
    EXPECT_EQ(result("ATO"), "CONNECT");
    EXPECT_EQ(callState(), "online");
    // Escape again, then hang up.
    modem.send("data+");
    EXPECT_EQ(result("++"), "OK");
    EXPECT_EQ(result("ATH"), "OK");
    EXPECT_EQ(callState(), "idle");
    EXPECT_EQ(result("ATO"), "NO CARRIER");
    // Settings: echo back with ATZ, a line too long for the port.
    EXPECT_EQ(lines(modemCommand("ATZ")), Lines{"OK"});
    EXPECT_EQ(lines(modemCommand("AT")), (Lines{"AT\r", "OK"}));
    EXPECT_EQ(result("ATE0 V1 Q0 &C1 &D2 S0=0 X4"), "OK");
    EXPECT_EQ(result("AT+CGDCONT=1,\"IP\",\"apn\""), "ERROR");
    EXPECT_EQ(result("AT" + std::string(300, 'E')), "ERROR");
    EXPECT_EQ(result("AT"), "OK");
}

TEST_F(DataCall, ClosingThePortEndsTheCall)
{
    start();
    connect();
    modem.close();
    EXPECT_TRUE(callEnds());
    // The next client finds the port in command mode.
    ASSERT_TRUE(modem.open(card.modemPath()));
    EXPECT_EQ(result("AT"), "OK");
}

TEST_F(DataCall, UnplugEndsTheCallAndRemovesThePort)
{
    start();
    connect();
    EXPECT_EQ(control("data add 100 200"), "OK");
    const std::string path = card.modemPath();
    ASSERT_EQ(control("unplug"), "OK");
    EXPECT_TRUE(modem.hungUp());
    EXPECT_FALSE(pathExists(path));
    EXPECT_EQ(callState(), "idle");
    // The last call's totals stay readable.
    EXPECT_GE(dataState()["sent"].toInteger(), 100);

    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(pathExists(path));
    ASSERT_TRUE(modem.open(path));
    EXPECT_EQ(result("ATD*99#"), "CONNECT");
}

// The counters in time, with the test's own clock.
TEST(DataPortClock, CountersFollowElapsedTimeAndRates)
{
    std::string error;
    auto state = virtualcard::parseScenario(scenario(), &error);
    ASSERT_TRUE(state) << error;
    virtualcard::Modem modem(std::move(*state));
    DataPort port(modem);
    std::string out;
    port.sink = [&](std::string_view bytes) { out += bytes; };
    auto now = DataPort::Clock::time_point{} + std::chrono::hours(1);
    port.clock = [&] { return now; };
    port.powerOn();
    port.input("ATE0\rATD*99#\r");
    ASSERT_TRUE(out.ends_with("\r\nCONNECT\r\n")) << out;

    const auto expect = [&](std::uint64_t sent, std::uint64_t received) {
        const DataPort::Counters c = port.counters();
        EXPECT_EQ(c.sent, sent);
        EXPECT_EQ(c.received, received);
    };
    expect(0, 0);
    now += std::chrono::seconds(2);
    expect(4096, 32768);
    now += std::chrono::milliseconds(500);
    expect(5120, 40960);
    port.setRates({.up = 1000, .down = 0});
    now += std::chrono::seconds(3);
    expect(8120, 40960);
    ASSERT_TRUE(port.add(5, 7));
    expect(8125, 40967);
    // Command mode keeps the call, and its counters, going.
    port.input("+++");
    now += std::chrono::seconds(1);
    expect(9125, 40967);
    port.input("ATH\r");
    now += std::chrono::seconds(10);
    expect(9125, 40967);   // over: the totals stand still
    // A clock that steps back takes nothing away.
    port.input("ATD*99#\r");
    now -= std::chrono::seconds(5);
    expect(0, 0);
    // Rates are held to the limit; a long call saturates, never wraps.
    port.setRates({.up = ~0ull, .down = virtualcard::DataRates::Max});
    EXPECT_EQ(port.rates().up, virtualcard::DataRates::Max);
    now += std::chrono::hours(24 * 365 * 100);
    EXPECT_GT(port.counters().sent, 0u);
    ASSERT_TRUE(port.add(~0ull, ~0ull));
    expect(~0ull, ~0ull);
}

TEST(DataPortScenario, RatesAndQuirks)
{
    std::string error;
    auto state = virtualcard::parseScenario(
        R"({"data": {"upRate": 100, "downRate": 200}, "quirks": {"connectRate": 3600000, "dialNeedsCid": true}})",
        &error);
    ASSERT_TRUE(state) << error;
    EXPECT_EQ(state->dataRates.up, 100u);
    EXPECT_EQ(state->dataRates.down, 200u);
    EXPECT_EQ(state->quirks.connectRate, 3600000u);
    EXPECT_TRUE(state->quirks.dialNeedsCid);
    const auto defaults = virtualcard::parseScenario("{}", &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->dataRates.up, 2048u);
    EXPECT_EQ(defaults->dataRates.down, 16384u);
    EXPECT_EQ(defaults->quirks.connectRate, 0u);
    for (const char* bad : {R"({"data": {"upRate": -1}})", R"({"data": {"downRate": 2000000000}})",
                            R"({"quirks": {"connectRate": -5}})", R"({"quirks": {"dialNeedsCid": 1}})"})
        EXPECT_FALSE(virtualcard::parseScenario(bad, &error)) << bad;
}

}  // namespace
}  // namespace cardtest
