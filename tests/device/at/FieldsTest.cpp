// The field splitter every parser stands on.

#include "device/at/AtFields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A compact picture of the tree: V:value Q:"quoted" _ for empty, [..] lists.
std::string shape(const at::Fields& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ' ';
        const auto& f = fields[i];
        switch (f.kind) {
        case at::Field::Kind::Empty: out += '_'; break;
        case at::Field::Kind::Value: out += "V:" + f.text; break;
        case at::Field::Kind::Quoted: out += "Q:" + f.text; break;
        // The recursion draws nested lists, e.g. "((1,2),(3))" becomes "[[V:1 V:2] [V:3]]".
        case at::Field::Kind::List: out += "[" + shape(f.items) + "]"; break;
        }
    }
    return out;
}

struct Case {
    const char* text;
    // A null expected value means splitFields must return an empty optional.
    const char* expected;  // nullptr: refused
};

TEST(Fields, Split)
{
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"17,99", "V:17 V:99"},
        {" 17 , 99 ", "V:17 V:99"},
        {"1,,3", "V:1 _ V:3"},
        {"1,", "V:1 _"},
        {",", "_ _"},
        {"\"SM\",3,30", "Q:SM V:3 V:30"},
        {"\"\"", "Q:"},
        // a comma and brackets inside quotes are text
        {"1,\"Foo (Bar), Inc\",2", "V:1 Q:Foo (Bar), Inc V:2"},
        {"(1-250),40,14", "[V:1-250] V:40 V:14"},
        {"(\"ME\",\"SM\"),(\"SM\")", "[Q:ME Q:SM] [Q:SM]"},
        {"()", "[]"},
        {"(2,\"A\",\"a\",\"1\",2),,(0-4),(0-2)", "[V:2 Q:A Q:a Q:1 V:2] _ [V:0-4] [V:0-2]"},
        {"((1,2),(3))", "[[V:1 V:2] [V:3]]"},
        // refused
        {"\"open", nullptr},
        {"\"SM\"x,1", nullptr},
        {"(1,2", nullptr},
        {"1,2)", nullptr},
        {"ab\"c\"", nullptr},
        {"(((((((((1)))))))))", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto f = at::splitFields(c.text);
        // has_value must match the table before the shape is compared.
        ASSERT_EQ(f.has_value(), c.expected != nullptr);
        if (f) {
            EXPECT_EQ(shape(*f), c.expected);
        }
    }
}

TEST(Fields, Conversions)
{
    auto field = [](const char* text) {
        // Each call must split into exactly one field; when the split fails the helper returns a
        // default Field so the checks below still run.
        auto f = at::splitFields(text);
        EXPECT_TRUE(f && f->size() == 1) << text;
        return (f && !f->empty()) ? (*f)[0] : at::Field{};
    };
    int i = 7;
    EXPECT_TRUE(field("42").toInt(i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(field("\"42\"").toInt(i));
    EXPECT_TRUE(field("-3").toInt(i));
    EXPECT_EQ(i, -3);
    i = 7;
    EXPECT_FALSE(field("4x").toInt(i));
    // "1234567890" is refused, so toInt has a bound below what an int can hold.
    EXPECT_FALSE(field("1234567890").toInt(i));  // beyond what an answer holds
    EXPECT_FALSE(at::Field{}.toInt(i));
    // Failed conversions, including one on an empty Field, leave the output at its old value of 7.
    EXPECT_EQ(i, 7);

    std::uint32_t h = 0;
    // toHex takes quoted text and mixed case and keeps leading zeros out of the value, so
    // "0000ABcd" gives 0xABCD.
    EXPECT_TRUE(field("\"0000ABcd\"").toHex(h));
    EXPECT_EQ(h, 0xABCDu);
    EXPECT_TRUE(field("1A2B").toHex(h));
    EXPECT_EQ(h, 0x1A2Bu);
    EXPECT_FALSE(field("0x1A").toHex(h));
    // A "0x" prefix is refused, and nine hex digits are more than 32 bits can hold.
    EXPECT_FALSE(field("123456789").toHex(h));

    int a = 0, b = 0;
    EXPECT_TRUE(field("1-250").toRange(a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 250);
    // A single number is read as a range of one, so "5" gives 5 to 5.
    EXPECT_TRUE(field("5").toRange(a, b));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    // A reversed range such as "9-1" and an open end such as "1-" are refused.
    EXPECT_FALSE(field("9-1").toRange(a, b));
    EXPECT_FALSE(field("1-").toRange(a, b));

    // fieldsAfter matches the prefix regardless of case and needs no blank after the colon; a
    // different prefix gives an empty result.
    const auto f = at::fieldsAfter("+csq:17,99", "+CSQ:");
    ASSERT_TRUE(f);
    EXPECT_EQ(shape(*f), "V:17 V:99");
    EXPECT_FALSE(at::fieldsAfter("+CBC: 0,80", "+CSQ:"));
}

}  // namespace
