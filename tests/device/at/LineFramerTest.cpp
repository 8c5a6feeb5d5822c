// The line framer on raw byte strings, as a card sends them: CR LF framing
// and its variants, echo, URCs between answer lines, garbage, binary bytes,
// over-long lines, reads split anywhere, and the "> " prompt.

#include "device/at/LineFramer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;
// A marker pushed into the token list when the prompt callback fires. It is not bytes the card
// sends. Because prompts and lines land in one ordered list, each case also checks where the
// prompt falls among the lines.
constexpr const char* kPrompt = "<prompt>";

// What a run of the framer produced: the emitted lines and prompt markers in the order the
// callbacks ran, and the framer's dropped-line count read after the last read.
struct Framed {
    Tokens tokens;
    std::size_t dropped = 0;
};

// Builds a fresh framer for one case. Both callbacks append to the same list. The prompt
// expectation is set before any byte is fed, so the first read is already framed under it. Each
// string in reads is a separate feed call, so the split points are part of the input.
Framed frame(const std::vector<std::string>& reads, bool promptExpected)
{
    Framed out;
    at::LineFramer framer({[&](std::string line) { out.tokens.push_back(std::move(line)); },
                           [&] { out.tokens.push_back(kPrompt); }});
    framer.setPromptExpected(promptExpected);
    for (const auto& r : reads)
        framer.feed(r);
    out.dropped = framer.droppedLines();
    return out;
}

// A literal with NULs in it, whole.
template <std::size_t N>
std::string raw(const char (&s)[N])
{
    // N counts the terminator the compiler adds to the literal, so N - 1 keeps every byte up to
    // it, embedded NULs included. Building from a plain const char* would stop at the first NUL.
    // For example, raw("A\0B") has N = 4 and gives the three bytes A, NUL, B.
    return std::string(s, N - 1);
}

struct Case {
    const char* name;
    std::vector<std::string> reads;
    bool promptExpected;
    Tokens expected;
    std::size_t dropped;
};

TEST(LineFramer, Cases)
{
    // One line is a byte past the limit and one sits exactly on it, so both sides of the length
    // check are exercised.
    const std::string longLine(at::LineFramer::kMaxLine + 1, 'A');
    const std::string maxLine(at::LineFramer::kMaxLine, 'B');
    // The counts in the last field are checked as well as the lines. In "over-long line over
    // several reads", the bytes "TAIL" arrive before any line end and so belong to the over-long
    // line. The whole line goes as one drop, and only "OK" survives. In the Ctrl-Z case, the
    // prompt comes first, the echoed PDU line is dropped once, and the +CMGS answer follows it.
    const Case cases[] = {
        {"V.250 framing", {"\r\nOK\r\n"}, false, {"OK"}, 0},
        {"CR LF CR LF between lines gives no empty lines", {"\r\n+CSQ: 17,99\r\n\r\nOK\r\n"}, false, {"+CSQ: 17,99", "OK"}, 0},
        {"echo on: the command comes back ending in CR", {"AT+CSQ\r\r\n+CSQ: 17,99\r\n\r\nOK\r\n"}, false,
         {"AT+CSQ", "+CSQ: 17,99", "OK"}, 0},
        {"bare LF line ends", {"+CPIN: READY\nOK\n"}, false, {"+CPIN: READY", "OK"}, 0},
        {"read split inside a line and inside CR LF", {"\r\n+CS", "Q: 1", "7,99\r", "\nO", "K\r\n"}, false,
         {"+CSQ: 17,99", "OK"}, 0},
        {"one byte per read", {"\r", "\n", "O", "K", "\r", "\n"}, false, {"OK"}, 0},
        {"URC between answer lines", {"\r\n+CPBR: 1,\"123\",129,\"A\"\r\n\r\n+CREG: 1\r\n\r\n+CPBR: 2,\"456\",129,\"B\"\r\n\r\nOK\r\n"},
         false, {"+CPBR: 1,\"123\",129,\"A\"", "+CREG: 1", "+CPBR: 2,\"456\",129,\"B\"", "OK"}, 0},
        {"a line without its end stays pending", {"\r\nOK\r\n+CSQ: 1"}, false, {"OK"}, 0},
        {"NUL inside a line drops the line only", {raw("\r\n+CSQ: 1\0007,99\r\nOK\r\n")}, false, {"OK"}, 1},
        {"line noise of binary bytes between answers",
         {raw("\xff\xfe\x00\x13#~noise\x80\r\n\r\n+C?\x01\r\nOK\r\n")}, false, {"OK"}, 2},
        {"bytes above 0x7f are text (UTF-8 operator names)", {"+COPS: 0,0,\"Caf\xc3\xa9\"\r\n"}, false,
         {"+COPS: 0,0,\"Caf\xc3\xa9\""}, 0},
        {"tab is text", {"+CGMR: V1\t2\r\n"}, false, {"+CGMR: V1\t2"}, 0},
        {"DEL drops the line", {"AB\x7f" "C\r\nOK\r\n"}, false, {"OK"}, 1},
        {"over-long line dropped whole, the next one kept", {"\r\n" + longLine + "\r\nOK\r\n"}, false, {"OK"}, 1},
        {"over-long line over several reads", {longLine.substr(0, 3000), longLine.substr(3000), "TAIL\r\nOK\r\n"}, false,
         {"OK"}, 1},
        {"a line of exactly the limit is kept", {maxLine + "\r\n"}, false, {maxLine}, 0},
        {"prompt of +CMGS", {"\r\n> "}, true, {kPrompt}, 0},
        {"prompt split over reads", {"\r\n>", " "}, true, {kPrompt}, 0},
        {"prompt without its blank, then a line end", {"\r\n>\r\n"}, true, {kPrompt}, 0},
        {"'> ' while no prompt is awaited is an ordinary line", {"\r\n> \r\n"}, false, {"> "}, 0},
        {"echoed PDU ending in Ctrl-Z is dropped, the answer kept",
         {"\r\n> ", "0011000B916407281553F80000AA0AE8329BFD4697D9EC37\x1a", "\r\n+CMGS: 5\r\n\r\nOK\r\n"}, true,
         {kPrompt, "+CMGS: 5", "OK"}, 1},
    };
    // All rows share one test, so the trace labels any failure with the row's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Framed got = frame(c.reads, c.promptExpected);
        EXPECT_EQ(got.tokens, c.expected);
        EXPECT_EQ(got.dropped, c.dropped);
    }
}

// Without the reset, the unended "+CSQ: 1" would join with the next bytes and give the line "+CSQ:
// 1OK". The prompt callback is left empty, and the input holds no '>'.
TEST(LineFramer, ResetForgetsAPartialLine)
{
    Tokens tokens;
    at::LineFramer framer({[&](std::string line) { tokens.push_back(std::move(line)); }, {}});
    framer.feed("+CSQ: 1");
    framer.reset();
    framer.feed("OK\r\n");
    EXPECT_EQ(tokens, Tokens{"OK"});
}

// Random bytes in random reads: never a crash, never a line over the limit,
// never a line with a control byte in it.
TEST(LineFramer, RandomBytesGiveOnlyCleanLines)
{
    // A fixed seed gives the same inputs on every run, so a failure can be reproduced.
    std::mt19937 rng(20240502);
    for (int round = 0; round < 200; ++round) {
        std::string input;
        const int size = std::uniform_int_distribution<int>(0, 12000)(rng);
        for (int i = 0; i < size; ++i) {
            // Mostly printable text with line ends, some binary.
            const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
            char c;
            if (pick < 70)
                c = static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7e)(rng));
            else if (pick < 80)
                c = (pick & 1) ? '\r' : '\n';
            else
                c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
            input.push_back(c);
        }
        std::vector<std::string> lines;
        at::LineFramer framer({[&](std::string line) { lines.push_back(std::move(line)); }, [] {}});
        // Even rounds expect a prompt and odd rounds do not, so both framing modes meet the same
        // kind of noise.
        framer.setPromptExpected(round % 2 == 0);
        std::size_t at = 0;
        while (at < input.size()) {
            // The last slice may ask for more than is left. string_view::substr then returns only
            // the remaining bytes, and at moves past input.size(), which ends the loop. An empty
            // input feeds nothing.
            const auto n = std::uniform_int_distribution<std::size_t>(1, 700)(rng);
            framer.feed(std::string_view(input).substr(at, n));
            at += n;
        }
        // Only completed lines reach this check. A trailing line with no end is never emitted, so
        // it is not checked.
        for (const auto& line : lines) {
            ASSERT_FALSE(line.empty());
            ASSERT_LE(line.size(), at::LineFramer::kMaxLine);
            for (char ch : line) {
                // The cast makes bytes from 0x80 up compare as 128 to 255. Where char is signed,
                // they would otherwise be negative and fail the 0x20 test, although the framer
                // treats them as text.
                const auto c = static_cast<unsigned char>(ch);
                ASSERT_TRUE(c >= 0x20 || c == '\t') << "control byte " << int(c);
                ASSERT_NE(c, 0x7f);
            }
        }
    }
}

}  // namespace
