// Text from the user never ends a command or starts another one.

#include "device/at/AtArgs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Args, QuotedArgRefusesWhatCouldBreakOutOfTheCommand)
{
    struct Case {
        std::string text;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"internet", "\"internet\""},
        {"", "\"\""},
        {"*100#", "\"*100#\""},
        {"web.vodafone.de", "\"web.vodafone.de\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"a\"b", nullptr},                 // closes the string
        {"1234\";+CPWD=\"SC\"", nullptr},  // closes it and starts a command
        {"a;b", nullptr},                  // next command on the same line
        {"a\rATD123;", nullptr},           // ends the line
        {"a\nb", nullptr},
        {"text\x1a", nullptr},             // Ctrl-Z sends a message at the prompt
        {"text\x1b", nullptr},             // Esc cancels one
        {std::string("a\0b", 3), nullptr},
        {"tab\there", nullptr},
        {"del\x7f", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto q = at::quotedArg(c.text);
        ASSERT_EQ(q.has_value(), c.expected != nullptr);
        if (q) {
            EXPECT_EQ(*q, c.expected);
        }
        EXPECT_EQ(at::isSafeText(c.text), c.expected != nullptr);
    }
}

TEST(Args, Codes)
{
    struct Case {
        std::string text;
        bool pin, puk, unlock, dial, hex;
    };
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
    EXPECT_FALSE(at::isDialNumber(std::string(41, '1')));
    EXPECT_TRUE(at::isDialNumber(std::string(40, '1')));
}

}  // namespace
