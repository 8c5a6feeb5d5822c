// How the card reads command lines and frames its answers, byte for byte:
// echo, V0/V1, Q1, line editing, "A/", and bad input (over-long lines,
// binary bytes, noise), after which the card must go on answering.

#include "CardTestSupport.h"

namespace cardtest {
namespace {

class Framing : public CardTest {
protected:
    void SetUp() override { startCard(); }
    std::string raw(const std::string& bytes)
    {
        port.send(bytes);
        return port.readUntil(hasFinalResult);
    }
};

TEST_F(Framing, EchoAndResultFormats)
{
    EXPECT_EQ(raw("AT\r"), "\r\nOK\r\n");
    EXPECT_EQ(raw("ATE1\r"), "\r\nOK\r\n");  // typed while echo was off
    EXPECT_EQ(raw("AT+CGMI\r"), "AT+CGMI\r\r\nROZIR\r\n\r\nOK\r\n");
    EXPECT_EQ(raw("ATE0\r"), "ATE0\r\r\nOK\r\n");  // echoed before it takes effect
    EXPECT_EQ(raw("AT+CGMI\r"), "\r\nROZIR\r\n\r\nOK\r\n");
    // Numeric results: information text ends in CR LF, the code in CR.
    port.send("ATV0\r");
    EXPECT_EQ(port.readUntil([](const std::string& s) { return s.ends_with("\r"); }), "0\r");
    port.send("AT+CGMI\r");
    EXPECT_EQ(port.readUntil([](const std::string& s) { return s.ends_with("0\r"); }), "ROZIR\r\n0\r");
    port.send("AT+NOPE\r");
    EXPECT_EQ(port.readUntil([](const std::string& s) { return s.ends_with("\r"); }), "4\r");
    EXPECT_EQ(raw("ATV1\r"), "\r\nOK\r\n");
    // Quiet: information text still comes, result codes do not.
    port.send("ATQ1\r");
    EXPECT_EQ(port.readFor(200ms), "");
    port.send("AT+CGMI\r");
    EXPECT_EQ(port.readUntil([](const std::string& s) { return s.ends_with("ROZIR\r\n"); }), "\r\nROZIR\r\n");
    EXPECT_EQ(raw("ATQ0\r"), "\r\nOK\r\n");
    // +CME ERROR in the three +CMEE forms.
    EXPECT_EQ(raw("AT+CIMI\r"), "\r\nERROR\r\n");
    EXPECT_EQ(raw("AT+CMEE=1;+CIMI\r"), "\r\n+CME ERROR: 11\r\n");
    EXPECT_EQ(raw("AT+CMEE=2;+CIMI\r"), "\r\n+CME ERROR: SIM PIN required\r\n");
}

TEST_F(Framing, ResetRestoresTheProfile)
{
    EXPECT_EQ(at("AT+CMEE=2;+CSCS=\"UCS2\";+CREG=2"), std::vector<std::string>{"OK"});
    EXPECT_EQ(raw("ATZ\r"), "\r\nOK\r\n");
    EXPECT_EQ(raw("AT\r"), "AT\r\r\nOK\r\n");  // echo is on again
    EXPECT_EQ(raw("AT+CMEE?;+CSCS?;+CREG?\r"),
              "AT+CMEE?;+CSCS?;+CREG?\r\r\n+CMEE: 0\r\n\r\n+CSCS: \"IRA\"\r\n\r\n+CREG: 0,0\r\n\r\nOK\r\n");
    EXPECT_EQ(raw("AT&F\r"), "AT&F\r\r\nOK\r\n");
}

TEST_F(Framing, LineAssembly)
{
    // Split over several writes, CR LF ends, two lines in one write.
    port.send("AT+C");
    EXPECT_EQ(port.readFor(100ms), "");
    EXPECT_EQ(raw("GMI\r"), "\r\nROZIR\r\n\r\nOK\r\n");
    port.send("AT+CGMI\r\nAT+CGSN\r\n");
    const std::string both = port.readUntil([](const std::string& s) { return s.find("356938035643809\r\n\r\nOK") != std::string::npos; });
    EXPECT_EQ(both, "\r\nROZIR\r\n\r\nOK\r\n\r\n356938035643809\r\n\r\nOK\r\n");
    // Backspace edits the line; noise before "AT" is skipped.
    EXPECT_EQ(raw("AT+CGMX\bI\r"), "\r\nROZIR\r\n\r\nOK\r\n");
    EXPECT_EQ(raw("zz~AT+CGMI\r"), "\r\nROZIR\r\n\r\nOK\r\n");
    // "A/" repeats the last line without a carriage return.
    EXPECT_EQ(raw("A/"), "\r\nROZIR\r\n\r\nOK\r\n");
    // An error ends the line: what follows it is not executed.
    EXPECT_EQ(raw("AT+NOPE;+CGMI\r"), "\r\nERROR\r\n");
}

TEST_F(Framing, BadInputGetsAnErrorAndTheCardGoesOn)
{
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"over-long line", "AT+CPBW=1,\"" + std::string(5000, '1') + "\"\r"},
        {"binary byte in a command", std::string("AT+CSQ\xff\r")},
        {"control byte in a command", std::string("AT+C\x01SQ\r")},
        {"unterminated string", "AT+CPBS=\"SM\r"},
        {"stray Ctrl-Z and Esc", std::string("AT\x1a\x1b\r")},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(raw(b.bytes), "\r\nERROR\r\n") << b.name;
        EXPECT_EQ(raw("AT\r"), "\r\nOK\r\n") << "after " << b.name;
    }
    // Bytes without any "AT" are line noise: no answer, nothing broken.
    port.send(std::string("\xff\xfe\x00\x80garbage\r", 13));
    EXPECT_EQ(port.readFor(200ms), "");
    EXPECT_EQ(raw("AT\r"), "\r\nOK\r\n");
    // A flood of binary data without line ends.
    port.send(std::string(20000, '\x99') + "\r");
    EXPECT_EQ(raw("AT\r"), "\r\nOK\r\n");
}

}  // namespace
}  // namespace cardtest
