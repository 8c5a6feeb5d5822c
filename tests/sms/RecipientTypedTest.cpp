// The editor's reading of the recipient field.

#include "sms/RecipientList.h"

#include <gtest/gtest.h>

namespace {

using namespace RecipientList;

// Separators go only between numbers, unlike RecipientListTest's builder, which ends every number
// with one. For example, a count of 3 gives "1000;1001;1002".
std::string numbersText(int count, const char* separator = ";")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? separator : "") + std::to_string(1000 + i);
    return text;
}

std::vector<std::string> numbersList(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(1000 + i));
    return out;
}

struct TypedCase {
    const char* name;
    std::string text;
    int result;
    std::vector<std::string> numbers;
};

TEST(RecipientTyped, SplitsWhatTheUserTyped)
{
    // splitTyped trims blanks and drops empty pieces, so only non-empty numbers count toward the
    // 200. In the last case, ";;x" after 200 numbers still makes "x" the 201st, and the first 200
    // are kept.
    const TypedCase cases[] = {
        {"one number", "10086", Ok, {"10086"}},
        {"two numbers", "10086;10010", Ok, {"10086", "10010"}},
        {"full-width semicolon", "10086\uFF1B10010", Ok, {"10086", "10010"}},
        {"blanks and empty pieces", " 10086 ; ;10010;", Ok, {"10086", "10010"}},
        {"separators only", ";\uFF1B;", Ok, {}},
        {"nothing", "", Ok, {}},
        {"a blank inside a number stays for the check", "+49 171", Ok, {"+49 171"}},
        {"200 numbers", numbersText(200), Ok, numbersList(200)},
        {"200 numbers and a trailing separator", numbersText(200) + "; ", Ok, numbersList(200)},
        {"200 numbers, full-width", numbersText(200, "\uFF1B"), Ok, numbersList(200)},
        {"a 201st number", numbersText(201), TooManyRecipients, numbersList(200)},
        {"a 201st number after empty pieces", numbersText(200) + ";;x", TooManyRecipients, numbersList(200)},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pre-filled so the test shows that splitTyped replaces the vector's contents.
        std::vector<std::string> numbers = {"left over"};
        EXPECT_EQ(splitTyped(c.text, numbers), c.result);
        EXPECT_EQ(numbers, c.numbers);
    }
}

} // namespace
