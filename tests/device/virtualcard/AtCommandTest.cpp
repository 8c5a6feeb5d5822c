// The command-line parser on its own: how a V.250 line splits into
// commands and forms, and how parameters read.

#include "device/virtualcard/AtCommand.h"

#include <gtest/gtest.h>

using namespace virtualcard;

namespace {

// parsed holds describe() of each command in order. An empty list with valid true means a line
// with no commands, as for a bare AT; with valid false it means the line is refused.
struct LineCase {
    const char* name;
    const char* body;                 // after "AT"
    std::vector<std::string> parsed;  // name/form/params per command; empty: refused
    bool valid = true;
};

// forms is indexed by the numeric value of c.form, so it relies on the four forms having the
// values 0 to 3 in this order.
std::string describe(const AtCommand& c)
{
    static const char* forms[] = {"exec", "read", "test", "set"};
    std::string out = c.name + " " + forms[static_cast<int>(c.form)];
    // A negative reg means no S register, so only S commands print one, as in "S read S3".
    if (c.reg >= 0)
        out += " S" + std::to_string(c.reg);
    if (!c.params.empty())
        out += " [" + c.params + "]";
    return out;
}

TEST(AtCommandLine, SplitsLinesIntoCommandsAndForms)
{
    const LineCase cases[] = {
        {"bare AT", "", {}},
        {"basic with value", "E0", {"E set [0]"}},
        {"basic run", "E0V1Q0", {"E set [0]", "V set [1]", "Q set [0]"}},
        {"lower case", "e1+cmee=2", {"E set [1]", "+CMEE set [2]"}},
        {"ampersand", "&F&D2", {"&F exec", "&D set [2]"}},
        {"S register set and read", "S0=0S3?", {"S set S0 [0]", "S read S3"}},
        {"extended read", "+CPIN?", {"+CPIN read"}},
        {"extended test", "+COPS=?", {"+COPS test"}},
        {"extended chain", "+CMEE=1;+CREG=2;+CREG?", {"+CMEE set [1]", "+CREG set [2]", "+CREG read"}},
        {"semicolon inside a string stays", "+CPBW=1,\"12;3\",129,\"a;b\"", {"+CPBW set [1,\"12;3\",129,\"a;b\"]"}},
        {"blanks outside strings ignored", " + CSQ", {"+CSQ exec"}},
        {"blank inside string kept", "+CPBW=1,\"1\",129,\"A B\"", {"+CPBW set [1,\"1\",129,\"A B\"]"}},
        {"basic then extended", "E0+CMEE=1", {"E set [0]", "+CMEE set [1]"}},
        {"dial takes the rest", "D*99#;", {"D set [*99#;]"}},
        {"trailing separator", "+CSQ;", {"+CSQ exec"}},
        {"vendor prefix parses", "^CURC=0", {"^CURC set [0]"}},
        {"unterminated string", "+CPBW=1,\"abc", {}, false},
        {"stray character", "+CSQ?x", {}, false},
        {"lone plus", "+", {}, false},
        {"S register without operator", "S7", {}, false},
        {"punctuation", "!!", {}, false},
    };
    for (const LineCase& c : cases) {
        const auto parsed = parseCommandLine(c.body);
        // ASSERT stops the whole test at the first case with the wrong validity, so later cases
        // never run after such a failure.
        ASSERT_EQ(parsed.has_value(), c.valid) << c.name;
        if (!parsed)
            continue;
        std::vector<std::string> got;
        for (const AtCommand& cmd : *parsed)
            got.push_back(describe(cmd));
        EXPECT_EQ(got, c.parsed) << c.name;
    }
}

TEST(AtCommandLine, ReadsParameters)
{
    // Five parameters in one line: a number, a quoted string, an empty slot, a string with
    // backslash-hex escapes, and a signed number.
    const auto args = parseArguments("1,\"SM\",,\"a\\22b\\5C\",+12");
    ASSERT_TRUE(args);
    ASSERT_EQ(args->size(), 5u);
    EXPECT_EQ(intArg(*args, 0, 0, 9), 1);
    // quoted tells a string parameter from an unquoted one, and text holds the value without its
    // quotes.
    EXPECT_TRUE((*args)[1].quoted);
    EXPECT_EQ((*args)[1].text, "SM");
    EXPECT_FALSE((*args)[2].present);
    EXPECT_EQ((*args)[3].text, "a\"b\\");  // \HH escapes of V.250
    EXPECT_FALSE(intArg(*args, 4, 0, 99)); // a sign is no decimal constant
    EXPECT_FALSE(intArg(*args, 1, 0, 99)); // a string is no number
    EXPECT_FALSE(intArg(*args, 0, 2, 9));  // out of range

    // An empty parameter text gives zero parameters, not a single absent one, while "1," gives two
    // with the second absent.
    EXPECT_TRUE(parseArguments("")->empty());
    // A quote must close and then end its parameter; text after the closing quote, or a quote
    // inside an unquoted value, refuses the whole list.
    EXPECT_FALSE(parseArguments("\"abc\"x"));
    EXPECT_FALSE(parseArguments("\"abc"));
    EXPECT_FALSE(parseArguments("ab\"c"));
    const auto trailing = parseArguments("1,");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->size(), 2u);
    EXPECT_FALSE(hasArg(*trailing, 1));
}

}  // namespace
