/*
 * Tests RecipientList. split cuts text at ';' or the full-width U+FF1B into numbers and replaces
 * the output vector; one trailing separator adds no piece, but leading and doubled separators give
 * empty numbers. parse adds the checks for at most 200 numbers and for each number's characters
 * and length. isValidNumber checks a single number against an allowed character set.
 */
#include "sms/RecipientList.h"

#include <gtest/gtest.h>

using namespace RecipientList;

namespace {

// The allowed set the parse cases use, which includes 'p' and 'w'.
const char* const numberCharacters = "0123456789+*#pw";

struct SplitCase {
    const char* text;
    std::vector<std::string> numbers;
};

// A single ";" gives one empty number, and a blank inside a number is kept as it is.
const SplitCase splitCases[] = {
    {"123", {"123"}},
    {"123;456", {"123", "456"}},
    {"123;456;", {"123", "456"}},
    {"123\uFF1B456", {"123", "456"}},
    {"1\uFF1B2;3\uFF1B", {"1", "2", "3"}},
    {";123", {"", "123"}},
    {"1;;2", {"1", "", "2"}},
    {";", {""}},
    {"", {}},
    {"+49 171", {"+49 171"}},
};

TEST(RecipientList, Split)
{
    for (const auto& c : splitCases) {
        SCOPED_TRACE(c.text);
        // The vector starts non-empty to prove that split replaces what was there.
        std::vector<std::string> numbers = {"left over"};
        EXPECT_EQ(split(c.text, numbers), Ok);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// Every number, including the last, is followed by the separator. For example, a count of 2 gives
// "1000;1001;".
std::string recipients(int count, const char* separator = ";")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(1000 + i) + separator;
    return text;
}

struct ParseCase {
    const char* name;
    std::string text;
    int result;
};

// One extra ";" after the trailing separator makes an empty 201st piece, which is already too
// many. 32 digits pass and 33 do not. An empty text is Ok.
const ParseCase parseCases[] = {
    {"200 numbers", recipients(200), Ok},
    {"200 numbers, full-width separators", recipients(200, "\uFF1B"), Ok},
    {"201 numbers", recipients(201), TooManyRecipients},
    {"200 numbers and a stray separator", recipients(200) + ";", TooManyRecipients},
    {"32 digits", std::string(32, '9'), Ok},
    {"33 digits", std::string(33, '9'), InvalidNumber},
    {"allowed symbols", "+49*31#p2w", Ok},
    {"a letter", "12a", InvalidNumber},
    {"a blank", "+49 171", InvalidNumber},
    {"full-width digit", "12\uFF13", InvalidNumber},
    {"empty number between separators", "1;;2", InvalidNumber},
    {"empty text", "", Ok},
};

TEST(RecipientList, ParseWithItsCodes)
{
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> numbers;
        EXPECT_EQ(parse(c.text, numberCharacters, numbers), c.result);
    }
}

TEST(RecipientList, TooManyKeepsTheFirst200)
{
    std::vector<std::string> numbers;
    // Even when it fails, split keeps the first 200 numbers, the last being 1000 + 199 = 1199.
    EXPECT_EQ(split(recipients(201), numbers), TooManyRecipients);
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers.back(), "1199");
}

TEST(RecipientList, ValidNumber)
{
    EXPECT_TRUE(isValidNumber("0", numberCharacters));
    EXPECT_FALSE(isValidNumber("", numberCharacters));
    // ";" is always allowed, even when the card's set lacks it.
    EXPECT_TRUE(isValidNumber("12;3", "0123456789"));
    EXPECT_FALSE(isValidNumber("+12", "0123456789"));
    EXPECT_TRUE(isValidNumber("+12", "0123456789+"));
}

}  // namespace
