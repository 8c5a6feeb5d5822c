// Operator selection and radio systems: the timed scan, manual selection of
// a roaming, a forbidden and an unknown network, +WS46, detach and reset.

#include "CardTestSupport.h"

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

class Network : public CardTest {
protected:
    void SetUp() override
    {
        startCard({}, 300);
        at("AT+CMEE=1");
        enterPin();
        ASSERT_EQ(at("AT+CREG=2"), Lines{"OK"});
    }
    // The answer to cmd and the +CREG it causes, which follows the answer.
    Lines atUrc(const std::string& cmd)
    {
        port.send(cmd + "\r");
        return lines(port.readUntil([](const std::string& s) {
            const auto p = s.rfind("+CREG:");
            return hasFinalResult(s) && p != std::string::npos && s.find("\r\n", p) != std::string::npos;
        }));
    }
};

TEST_F(Network, ScanTakesItsTimeAndLaterInputWaits)
{
    const auto start = std::chrono::steady_clock::now();
    port.send("AT+COPS=?\rAT+CGMI\r");
    const std::string answer = port.readUntil([](const std::string& s) { return s.ends_with("ROZIR\r\n\r\nOK\r\n"); });
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    const Lines got = lines(answer);
    ASSERT_EQ(got.size(), 4u) << answer;
    EXPECT_TRUE(got[0].starts_with("+COPS: (1,\"China Unicom\""));
    EXPECT_EQ(got[1], "OK");
    EXPECT_EQ(got[2], "ROZIR");
}

TEST_F(Network, ManualSelection)
{
    // A foreign network: roaming.
    EXPECT_EQ(atUrc("AT+COPS=1,2,\"46000\""), Lines({"OK", "+CREG: 5,\"2A1F\",\"35A1\",0"}));
    EXPECT_EQ(at("AT+COPS?"), Lines({"+COPS: 1,2,\"46000\",0", "OK"}));
    EXPECT_EQ(atUrc("AT+COPS=1,0,\"China Tietong\""), Lines({"+CME ERROR: 32", "+CREG: 3"}));
    EXPECT_EQ(at("AT+COPS?"), Lines({"+COPS: 1", "OK"}));
    EXPECT_EQ(atUrc("AT+COPS=1,2,\"99999\""), Lines({"+CME ERROR: 30", "+CREG: 2"}));
    EXPECT_EQ(at("AT+COPS=1,2,\"46000\",2"), Lines{"+CME ERROR: 30"});  // no UMTS there
    // Manual with fallback: the unknown network gives way to automatic.
    EXPECT_EQ(atUrc("AT+COPS=4,2,\"99999\""), Lines({"OK", "+CREG: 1,\"2A1F\",\"000C35A1\",4"}));
    EXPECT_EQ(at("AT+COPS?"), Lines({"+COPS: 0,2,\"46001\",4", "OK"}));
    EXPECT_EQ(atUrc("AT+COPS=1,1,\"UNICOM\",0"), Lines({"OK", "+CREG: 1,\"2A1F\",\"35A1\",0"}));
    EXPECT_EQ(atUrc("AT+COPS=2"), Lines({"OK", "+CREG: 0"}));
    EXPECT_EQ(at("AT+COPS?;+CSQ"), Lines({"+COPS: 2", "+CSQ: 99,99", "OK"}));
    EXPECT_EQ(atUrc("AT+COPS=0"), Lines({"OK", "+CREG: 1,\"2A1F\",\"35A1\",0"}));
    EXPECT_EQ(at("AT+COPS=5"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+COPS=1,2"), Lines{"ERROR"});
}

TEST_F(Network, RadioSystemsAndFunctionality)
{
    EXPECT_EQ(atUrc("AT+WS46=12"), Lines({"OK", "+CREG: 1,\"2A1F\",\"35A1\",0"}));
    EXPECT_EQ(at("AT+WS46?"), Lines({"12", "OK"}));
    const Lines list = at("AT+COPS=?");
    EXPECT_EQ(list[0].find("\"46001\",2"), std::string::npos);  // no UTRAN entries
    EXPECT_NE(list[0].find("(2,\"China Unicom\",\"UNICOM\",\"46001\",0)"), std::string::npos);
    EXPECT_EQ(atUrc("AT+WS46=22"), Lines({"OK", "+CREG: 1,\"2A1F\",\"000C35A1\",2"}));
    EXPECT_EQ(atUrc("AT+CFUN=4"), Lines({"OK", "+CREG: 0"}));
    EXPECT_EQ(at("AT+COPS=?"), Lines{"+CME ERROR: 30"});
    EXPECT_EQ(atUrc("AT+CFUN=1"), Lines({"OK", "+CREG: 1,\"2A1F\",\"000C35A1\",2"}));
    // A reset restarts the SIM session and the settings (echo on again).
    EXPECT_EQ(at("AT+CFUN=1,1"), Lines{"OK"});
    EXPECT_EQ(at("AT+CPIN?;+CREG?"), Lines({"AT+CPIN?;+CREG?\r", "+CPIN: SIM PIN", "+CREG: 0,0", "OK"}));
    EXPECT_EQ(port.readFor(200ms), "");
}

}  // namespace
}  // namespace cardtest
