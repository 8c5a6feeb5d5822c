#include "platform/dialup/PppdOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialup;

namespace {

TEST(PppdOutput, RecognisesTheLinesTheDialerActsOn)
{
    struct Case {
        const char* line;
        PppdEvent event;
        const char* interface;
    };
    const std::vector<Case> cases = {
        {"Using interface ppp0", PppdEvent::Interface, "ppp0"},
        {"Connect: ppp1 <--> /dev/ttyUSB0", PppdEvent::Interface, "ppp1"},
        {"local  IP address 10.0.0.2", PppdEvent::IpUp, ""},
        {"remote IP address 10.64.64.64", PppdEvent::Other, ""},
        {"PAP authentication failed", PppdEvent::AuthFailed, ""},
        {"CHAP authentication failed", PppdEvent::AuthFailed, ""},
        {"Modem hangup", PppdEvent::ModemHangup, ""},
        {"Connect script failed", PppdEvent::ConnectScriptFailed, ""},
        {"Connection terminated.", PppdEvent::Terminated, ""},
        {"Connection terminated.  ", PppdEvent::Terminated, ""},  // trailing blanks
        // An interface name is a path part: a hostile one is not taken.
        {"Using interface ../../etc", PppdEvent::Other, ""},
        {"Using interface ..", PppdEvent::Other, ""},
        {"Using interface ppp0123456789abcdef", PppdEvent::Other, ""},
        {"Connect: ppp0", PppdEvent::Other, ""},
        {"", PppdEvent::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PppdLine parsed = parsePppdLine(c.line);
        EXPECT_EQ(parsed.event, c.event);
        EXPECT_EQ(parsed.interface, c.interface);
    }
}

TEST(PppdOutput, SplitsLinesAndBoundsTheirLength)
{
    PppdLineSplitter splitter(8);
    std::vector<std::string> lines;
    const auto collect = [&](const std::string& line) { lines.push_back(line); };
    splitter.feed("abc\r\nde", collect);
    splitter.feed("f\n", collect);
    splitter.feed(std::string(100000, 'x'), collect);  // no line end at all
    splitter.feed(std::string(100, 'y') + "\nlast", collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "xxxxxxxx", "last"}));
}

}  // namespace
