// What the toolkit's input dialog lets the user type, by input kind, and
// the minimum length on OK.

#include "services/StkInputRules.h"

#include <gtest/gtest.h>

namespace {

using namespace StkInputRules;

// Each row calls accepts with the whole text, as the dialog would have it after a keystroke, and
// the input kind's maximum. GSM text is counted in septets, and an extension character such as €
// counts as two, so "ab€" is 4 septets against a maximum of 3. UCS-2 text is counted in UTF-16
// units.
TEST(StkInputRules, TypingIsAcceptedOrRefusedByKind)
{
    struct Case {
        const char* name;
        int kind;
        QString text;
        int max;
        bool accepted;
    } cases[] = {
        {"digits within the maximum", Digits, "1234", 4, true},
        {"digits: a fifth character", Digits, "12345", 4, false},
        {"digits: a letter", Digits, "12a", 4, false},
        {"digits: # * + allowed", Digits, "*#+1", 4, true},
        {"digits: a blank", Digits, "1 2", 4, false},
        {"digits: a full-width digit", Digits, QString::fromUtf8("１"), 4, false},
        {"GSM text within the maximum", GsmText, "Hello", 5, true},
        {"GSM text: one septet too many", GsmText, "Hello!", 5, false},
        {"GSM text: an extension character counts two", GsmText, QString::fromUtf8("ab€"), 3, false},
        {"GSM text: extension character fits", GsmText, QString::fromUtf8("a€"), 3, true},
        {"GSM text: a character outside the alphabet", GsmText, QString::fromUtf8("中"), 10, false},
        {"UCS-2 text counts UTF-16 units", Ucs2Text, QString::fromUtf8("中文字"), 3, true},
        {"UCS-2 text: one unit too many", Ucs2Text, QString::fromUtf8("中文字x"), 3, false},
        {"UCS-2 digits within the maximum", Ucs2Digits, "1234", 4, true},
        {"UCS-2 digits: a letter", Ucs2Digits, "12b", 4, false},
        {"UCS-2 digits: a fifth", Ucs2Digits, "12345", 4, false},
        {"yes/no takes anything", YesNo, "whatever it is", 0, true},
        {"unknown kind takes anything", 9, "xyz", 0, true},
    };
    // The row's name is streamed into the failure message, so a failing row identifies itself.
    for (const Case& c : cases)
        EXPECT_EQ(accepts(c.kind, c.text, c.max), c.accepted) << c.name;
}

// longEnough counts the same units that accepts uses. For example, "a€" is 3 septets and meets a
// minimum of 3. "中文" is 2 UCS-2 units, so it meets a minimum of 2 but not 4.
TEST(StkInputRules, MinimumOnOk)
{
    struct Case {
        const char* name;
        int kind;
        QString answer;
        int min;
        bool enough;
    } cases[] = {
        {"digits at the minimum", Digits, "1234", 4, true},
        {"digits short by one", Digits, "123", 4, false},
        {"empty with minimum 0", Digits, "", 0, true},
        {"GSM text by septets", GsmText, QString::fromUtf8("a€"), 3, true},
        {"GSM text short", GsmText, "ab", 3, false},
        {"UCS-2 text by characters, not bytes", Ucs2Text, QString::fromUtf8("中文"), 4, false},
        {"UCS-2 text at the minimum", Ucs2Text, QString::fromUtf8("中文"), 2, true},
        {"UCS-2 digits short", Ucs2Digits, "12", 3, false},
        {"yes/no needs no length", YesNo, "", 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(longEnough(c.kind, c.answer, c.min), c.enough) << c.name;
}

}  // namespace
