// The control socket: the outside world acting on the card (messages,
// reports, signal, registration, unplug and replug) and the faults a test
// can ask for, each seen from the client's side of the pty.

#include "CardTestSupport.h"

#include "device/pdu/Pdu.h"

#include <QJsonDocument>

#include <sys/stat.h>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

bool pathExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Control : public CardTest {
protected:
    void SetUp() override
    {
        startCard();
        at("AT+CMEE=1");
        enterPin();
    }
    // Unsolicited lines that arrive within the window.
    Lines unsolicited(std::chrono::milliseconds window = 300ms) { return lines(port.readFor(window)); }
    std::string waitFor(const std::string& part)
    {
        return port.readUntil([&](const std::string& s) { return contains(s, part) && s.ends_with("\r\n"); });
    }
};

TEST_F(Control, IncomingMessagesFollowCnmi)
{
    // Indications off: stored quietly.
    EXPECT_EQ(control("sms +8613911112222 quiet one"), "OK stored SM 4");
    EXPECT_TRUE(unsolicited(200ms).empty());
    // Stored with +CMTI.
    ASSERT_EQ(at("AT+CNMI=2,1,0,1,0"), Lines{"OK"});
    EXPECT_EQ(control("sms +8613911112222 你好，明天见"), "OK stored SM 5");
    EXPECT_EQ(lines(waitFor("+CMTI")), Lines{"+CMTI: \"SM\",5"});
    const Lines read = at("AT+CMGR=5");
    ASSERT_EQ(read.size(), 3u);
    const pdu::Decoded decoded = pdu::decodeHex(read[1]);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.sms.address.text(), "+8613911112222");
    EXPECT_EQ(decoded.sms.text(), "你好，明天见");
    // A long text arrives as a concatenated series, one indication a part.
    const std::string longText(200, 'x');
    EXPECT_EQ(control("sms 10010 " + longText), "OK stored SM 6, stored SM 7");
    EXPECT_EQ(lines(waitFor("+CMTI: \"SM\",7")), Lines({"+CMTI: \"SM\",6", "+CMTI: \"SM\",7"}));
    // A flash message is shown, not stored.
    const std::string before = at("AT+CPMS?")[0];
    EXPECT_EQ(control("flash +8613911112222 Balance low"), "OK +CMT");
    const Lines cmt = lines(waitFor("\r\n"));
    ASSERT_EQ(cmt.size(), 2u);
    const pdu::Decoded flash = pdu::decodeHex(cmt[1]);
    ASSERT_TRUE(flash.ok());
    EXPECT_EQ(cmt[0], "+CMT: ," + std::to_string(cmt[1].size() / 2 - 1 - std::stoul(cmt[1].substr(0, 2), nullptr, 16)));
    EXPECT_TRUE(flash.sms.isFlash());
    EXPECT_EQ(flash.sms.text(), "Balance low");
    EXPECT_EQ(at("AT+CPMS?")[0], before);
    // mt 2 routes ordinary messages directly too.
    ASSERT_EQ(at("AT+CNMI=2,2"), Lines{"OK"});
    EXPECT_EQ(control("sms 10010 direct"), "OK +CMT");
    EXPECT_TRUE(lines(waitFor("\r\n"))[0].starts_with("+CMT: ,"));
    EXPECT_EQ(control("smspdu 0011000B911326880736F40000A9"), "ERROR not an SMS-DELIVER PDU");
    EXPECT_TRUE(control("sms +123").starts_with("ERROR usage"));
}

TEST_F(Control, IndicationsWaitForTheCommandInProgressAndForCnmiMode)
{
    // Mode 0 keeps indications in the card until a mode that sends them.
    ASSERT_EQ(at("AT+CNMI=0,1"), Lines{"OK"});
    EXPECT_EQ(control("sms 10010 held back"), "OK stored SM 4");
    EXPECT_TRUE(unsolicited(200ms).empty());
    port.send("AT+CNMI=2,1\r");
    EXPECT_EQ(port.readUntil([](const std::string& s) { return contains(s, "+CMTI: \"SM\",4\r\n"); }),
              "\r\nOK\r\n\r\n+CMTI: \"SM\",4\r\n");
    // A message arriving during a slow command comes after its answer.
    port.send("AT+COPS=?\r");
    EXPECT_EQ(control("sms 10010 meanwhile"), "OK stored SM 5");
    const std::string answer = port.readUntil([](const std::string& s) { return contains(s, "+CMTI"); });
    EXPECT_TRUE(answer.starts_with("\r\n+COPS: (")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\nOK\r\n\r\n+CMTI: \"SM\",5\r\n")) << answer;
}

TEST_F(Control, DeliveryReportsForSentMessages)
{
    pdu::Sms sms;
    sms.type = pdu::MessageType::Submit;
    sms.address = pdu::Address::fromText("+8613912345678");
    sms.statusReport = true;
    sms.setText("report me");
    const pdu::Encoded e = pdu::encode(sms);
    ASSERT_EQ(port.command("AT+CMGS=" + std::to_string(e.tpduLength)), "\r\n> ");
    port.send(e.hex() + "\x1a");
    ASSERT_EQ(lines(port.readUntil(hasFinalResult)), Lines({"+CMGS: 0", "OK"}));

    EXPECT_EQ(control("report 0"), "OK not routed");  // <ds> 0
    ASSERT_EQ(at("AT+CNMI=2,1,0,1,0"), Lines{"OK"});
    EXPECT_EQ(control("report 0"), "OK +CDS");
    const Lines cds = lines(waitFor("\r\n"));
    ASSERT_EQ(cds.size(), 2u);
    EXPECT_TRUE(cds[0].starts_with("+CDS: "));
    const pdu::Decoded report = pdu::decodeHex(cds[1]);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report.sms.type, pdu::MessageType::StatusReport);
    EXPECT_EQ(report.sms.messageReference, 0);
    EXPECT_EQ(report.sms.address.text(), "+8613912345678");
    EXPECT_EQ(report.sms.status, 0);

    ASSERT_EQ(at("AT+CNMI=2,1,0,2,0"), Lines{"OK"});
    EXPECT_EQ(control("report 0 70"), "OK stored SM 4");
    EXPECT_EQ(lines(waitFor("+CDSI")), Lines{"+CDSI: \"SM\",4"});
    const pdu::Decoded stored = pdu::decodeHex(at("AT+CMGR=4")[1]);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.sms.status, 70);
    EXPECT_EQ(control("report 9"), "ERROR no sent message with reference 9");
}

TEST_F(Control, SignalBatteryAndRegistrationChanges)
{
    EXPECT_EQ(control("signal 7"), "OK");
    EXPECT_EQ(control("battery 15 1"), "OK");
    EXPECT_EQ(at("AT+CSQ;+CBC"), Lines({"+CSQ: 7,99", "+CBC: 1,15", "OK"}));
    EXPECT_TRUE(control("signal 40").starts_with("ERROR"));
    EXPECT_TRUE(control("battery 101").starts_with("ERROR"));

    ASSERT_EQ(at("AT+CREG=2;+CGREG=2"), Lines{"OK"});
    const struct {
        const char* command;
        Lines urcs;
    } changes[] = {
        {"network roaming", {"+CREG: 5,\"2A1F\",\"000C35A1\",4", "+CGREG: 5,\"2A1F\",\"000C35A1\",4"}},
        {"network home gsm", {"+CREG: 1,\"2A1F\",\"35A1\",0", "+CGREG: 1,\"2A1F\",\"35A1\",0"}},
        {"network home hspa", {"+CREG: 1,\"2A1F\",\"000C35A1\",6", "+CGREG: 1,\"2A1F\",\"000C35A1\",6"}},
        {"network limited", {"+CREG: 3", "+CGREG: 3"}},
        {"network searching", {"+CREG: 2", "+CGREG: 2"}},
        {"network none", {"+CREG: 0", "+CGREG: 0"}},
        {"network home", {"+CREG: 1,\"2A1F\",\"000C35A1\",6", "+CGREG: 1,\"2A1F\",\"000C35A1\",6"}},
        {"operator 46000", {"+CREG: 5,\"2A1F\",\"35A1\",0", "+CGREG: 5,\"2A1F\",\"35A1\",0"}},
    };
    for (const auto& change : changes) {
        EXPECT_TRUE(control(change.command).starts_with("OK")) << change.command;
        EXPECT_EQ(lines(waitFor("+CGREG")), change.urcs) << change.command;
    }
    EXPECT_EQ(at("AT+COPS?"), Lines({"+COPS: 0,0,\"China Mobile\",0", "OK"}));
    EXPECT_EQ(control("network none"), "OK +CREG: 0");
    waitFor("+CGREG");
    EXPECT_EQ(at("AT+COPS?;+CSQ"), Lines({"+COPS: 0", "+CSQ: 99,99", "OK"}));
    EXPECT_TRUE(control("network sideways").starts_with("ERROR"));
    EXPECT_TRUE(control("operator 99999").starts_with("ERROR"));
}

TEST_F(Control, WhatControlClientsPileUpIsBounded)
{
    // Fault rules: a few dozen make any test; more are refused.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(control("fault error +CSQ times 1"), "OK") << i;
    EXPECT_EQ(control("fault error +CGMI"), "ERROR too many fault rules");
    EXPECT_EQ(control("fault clear"), "OK");
    EXPECT_EQ(control("fault error +CGMI times 1"), "OK");
    EXPECT_EQ(at("AT+CGMI"), Lines{"ERROR"});

    // Indications behind a text prompt the client does not end: the newest
    // 64 are kept.
    ASSERT_EQ(at("AT+CREG=1"), Lines{"OK"});
    ASSERT_EQ(port.command("AT+CMGS=20"), "\r\n> ");
    constexpr int Changes = 100;
    for (int i = 0; i < Changes; ++i)
        ASSERT_TRUE(control(i % 2 == 0 ? "network searching" : "network home").starts_with("OK")) << i;
    port.send("\x1b");
    Lines urcs = unsolicited();
    ASSERT_FALSE(urcs.empty());
    EXPECT_EQ(urcs.front(), "ERROR");  // the cancelled +CMGS
    urcs.erase(urcs.begin());
    EXPECT_EQ(urcs.size(), 64u);
    EXPECT_EQ(urcs.back(), "+CREG: 1");
}

// The card counts the command lines it was given, so that two AT clients
// doing the same job can be compared by the lines each needed.
TEST_F(Control, StateCountsTheCommandLinesReceived)
{
    const auto received = [this] {
        const std::string reply = control("state");
        EXPECT_TRUE(reply.starts_with("OK ")) << reply;
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object();
        EXPECT_TRUE(state.value("commandLines").isDouble()) << reply;
        return state.value("commandLines").toInt(-1);
    };
    const int before = received();
    EXPECT_GT(before, 0);  // the fixture's own lines
    struct Step {
        const char* what;
        std::string bytes;
        int counted;
    };
    const Step steps[] = {
        {"a plain command", "AT\r", 1},
        {"several commands in one line", "AT+CSQ;+CBC\r", 1},
        {"a command the card refuses", "AT+NOSUCH\r", 1},
        {"noise without AT gets no answer", "hello\r", 0},
        {"the repeat of the last line", "A/", 1},
        {"a line ended by the prompt, the PDU after it", "AT+CMGW=14\r", 1},
    };
    int expected = before;
    for (const Step& step : steps) {
        port.send(step.bytes);
        if (step.counted)
            EXPECT_TRUE(hasFinalResult(port.readUntil(hasFinalResult))) << step.what;
        else
            EXPECT_EQ(port.readFor(200ms), "") << step.what;
        expected += step.counted;
        EXPECT_EQ(received(), expected) << step.what;
    }
    port.send("0011000B911326880736F40000A900\x1a");
    EXPECT_TRUE(hasFinalResult(port.readUntil(hasFinalResult)));
    EXPECT_EQ(received(), expected) << "the PDU typed at the prompt is no command line";
}

TEST_F(Control, UnplugAndReplug)
{
    const std::string path = card.ptyPath();
    EXPECT_EQ(control("sms 10010 kept across replug"), "OK stored SM 4");
    EXPECT_EQ(control("unplug"), "OK");
    EXPECT_TRUE(port.hungUp());
    EXPECT_FALSE(pathExists(path));
    EXPECT_EQ(control("unplug"), "ERROR not plugged in");
    EXPECT_TRUE(control("state").find("\"plugged\":false") != std::string::npos);
    EXPECT_EQ(control("plug"), "OK");
    EXPECT_EQ(control("plug"), "ERROR already plugged in");
    ASSERT_TRUE(port.open(path));
    // A fresh power-up: echo on, PIN asked for, messages still there.
    EXPECT_EQ(lines(port.command("AT+CPIN?")), Lines({"AT+CPIN?\r", "+CPIN: SIM PIN", "OK"}));
    EXPECT_EQ(lines(port.command("ATE0+CPIN=\"1234\"")), Lines({"ATE0+CPIN=\"1234\"\r", "OK"}));
    EXPECT_EQ(at("AT+CPMS?"), Lines({"+CPMS: \"SM\",4,30,\"SM\",4,30,\"SM\",4,30", "OK"}));
}

TEST_F(Control, Faults)
{
    // Slow answers.
    EXPECT_EQ(control("fault slow 300"), "OK");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(at("AT"), Lines{"OK"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(control("fault slow 0"), "OK");

    // A given error, for a given form and a given number of times.
    EXPECT_EQ(control("fault error +CSQ cme 100 times 1"), "OK");
    EXPECT_EQ(at("AT+CSQ"), Lines{"+CME ERROR: 100"});
    EXPECT_EQ(at("AT+CSQ"), Lines({"+CSQ: 22,99", "OK"}));
    EXPECT_EQ(control("fault error +CPIN?"), "OK");
    EXPECT_EQ(at("AT+CPIN?"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+CPIN?"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+CPIN=\"1234\""), Lines{"+CME ERROR: 3"});  // the set form runs
    EXPECT_EQ(control("fault error +CMGL cms 500"), "OK");
    EXPECT_EQ(at("AT+CMGL=4"), Lines{"+CMS ERROR: 500"});
    EXPECT_EQ(control("fault clear"), "OK");
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));

    // No answer at all, once.
    EXPECT_EQ(control("fault silent +CGMI times 1"), "OK");
    port.send("AT+CGMI\r");
    EXPECT_EQ(port.readFor(300ms), "");
    EXPECT_EQ(at("AT+CGMI"), Lines({"ROZIR", "OK"}));

    // Line noise.
    EXPECT_EQ(control("fault garbage"), "OK");
    EXPECT_TRUE(contains(port.readFor(200ms), "\xff\xfe"));
    EXPECT_EQ(at("AT"), Lines{"OK"});

    // The next answer cut in half.
    EXPECT_EQ(control("fault partial"), "OK");
    port.send("ATI\r");
    const std::string cut = port.readFor(300ms);
    EXPECT_FALSE(cut.empty());
    EXPECT_FALSE(hasFinalResult(cut));
    EXPECT_TRUE(std::string("\r\nManufacturer: ROZIR\r\n").starts_with(cut.substr(0, 20))) << cut;
    EXPECT_EQ(at("ATI").back(), "OK");

    // The line drops; the card is back at once at the same path with its
    // state (the PIN stays entered).
    EXPECT_EQ(control("fault drop"), "OK");
    EXPECT_TRUE(port.hungUp());
    ASSERT_TRUE(port.open(card.ptyPath()));
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));

    EXPECT_TRUE(control("fault error").starts_with("ERROR usage"));
    EXPECT_TRUE(control("fault error +CSQ cme x").starts_with("ERROR"));
    EXPECT_TRUE(control("fault sideways").starts_with("ERROR usage"));
    EXPECT_TRUE(control("nonsense").starts_with("ERROR unknown command"));
    EXPECT_TRUE(control("help").starts_with("OK sms"));
    EXPECT_EQ(card.control("signal 5"), "OK");  // the in-process way
}

}  // namespace
}  // namespace cardtest
