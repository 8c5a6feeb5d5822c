// Text from the user never ends a command or starts another one.

#include "device/at/AtArgs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case checks three things: quotedArg's exact output, that the output holds no line-ending,
// prompt or NUL byte with its only inner quote at the end, and isSafeText's verdict on the raw
// text.
TEST(Args, QuotedTextCannotBreakOutOfItsString)
{
    struct Case {
        std::string text;
        const char* quoted;
        bool safeUnquoted;
    };
    // The expected forms show the escape rule: a backslash becomes \5C, a quote \22 and a control
    // byte two hex digits, so "a\rATD123;" becomes "a\0DATD123;". A text can be safe unquoted and
    // still have its backslash escaped.
    const Case cases[] = {
        {"internet", "\"internet\"", true},
        {"", "\"\"", true},
        {"*100#", "\"*100#\"", true},
        {"web.vodafone.de", "\"web.vodafone.de\"", true},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\"", true},
        {"a\\", "\"a\\5C\"", true},                        // would escape the closing quote
        {"a\\22b", "\"a\\5C22b\"", true},                  // would turn into a quote
        {"a\"b", "\"a\\22b\"", false},                      // closes the string
        {"1234\";+CPWD=\"SC\"", "\"1234\\22;+CPWD=\\22SC\\22\"", false},
        {"a;b", "\"a;b\"", false},                            // inside a string a ';' is text
        {"a\rATD123;", "\"a\\0DATD123;\"", false},           // ends the line
        {"a\nb", "\"a\\0Ab\"", false},
        {"text\x1a", "\"text\\1A\"", false},                 // Ctrl-Z sends a message at the prompt
        {"text\x1b", "\"text\\1B\"", false},                 // Esc cancels one
        {std::string("a\0b", 3), "\"a\\00b\"", false},
        {"tab\there", "\"tab\\09here\"", false},
        {"del\x7f", "\"del\\7F\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string q = at::quotedArg(c.text);
        EXPECT_EQ(q, c.quoted);
        // Nothing in it could end the line or the string early.
        EXPECT_EQ(q.find_first_of(std::string("\r\n\x1a\x1b\0", 5)), std::string::npos);
        // Searching from index 1 skips the opening quote, so the first quote found must be the
        // closing one.
        EXPECT_EQ(q.find('"', 1), q.size() - 1);
        EXPECT_EQ(at::isSafeText(c.text), c.safeUnquoted);
    }
}

TEST(Args, Codes)
{
    struct Case {
        std::string text;
        bool pin, puk, unlock, dial, hex;
    };
    // Columns follow the struct: pin, puk, unlock, dial, hex. "12345678" passes as both PIN and
    // PUK. "+", "" and texts with a quote, ';' or '\r' fail every check.
    const Case cases[] = {
        {"1234", true, false, true, true, true},
        {"12345678", true, true, true, true, true},
        {"123", false, false, false, true, false},
        {"123456789", false, false, true, true, false},
        {"3141592653589793", false, false, true, true, true},
        {"12a4", false, false, false, false, true},
        {"12 4", false, false, false, false, false},
        {"1234\"", false, false, false, false, false},
        {"1234;", false, false, false, false, false},
        {"1234\r", false, false, false, false, false},
        {"", false, false, false, false, false},
        {"+4917012345", false, false, false, true, false},
        {"*100#", false, false, false, true, false},
        {"+", false, false, false, false, false},
        {"0011000B91", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(at::isPin(c.text), c.pin);
        EXPECT_EQ(at::isPuk(c.text), c.puk);
        EXPECT_EQ(at::isUnlockCode(c.text), c.unlock);
        EXPECT_EQ(at::isDialNumber(c.text), c.dial);
        EXPECT_EQ(at::isHexPdu(c.text), c.hex);
    }
    // The dial-number length bound sits exactly here: 40 digits pass and 41 fail.
    EXPECT_FALSE(at::isDialNumber(std::string(41, '1')));
    EXPECT_TRUE(at::isDialNumber(std::string(40, '1')));
}

}  // namespace
