/*
 * Table tests of the phonebook answer parsers. Each row gives a line or a framed answer, says
 * whether the parse must succeed, and gives the value it must produce. runCases also checks that a
 * failed parse leaves the preset output as it was.
 */
#include "device/at/ParsePhonebook.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using Lines = std::vector<std::string>;

TEST(ParsePhonebook, CpbsQuery)
{
    // Used and total come as a pair. "storage only" sets both to -1, but a used count without a
    // total fails, and so does a used count above the total (300 over 250).
    const Case<const char*, at::PhonebookStorage> cases[] = {
        {"with use", "+CPBS: \"SM\",10,250", true, {"SM", 10, 250}},
        {"storage only", "+CPBS: \"SM\"", true, {"SM", -1, -1}},
        {"more used than room", "+CPBS: \"SM\",300,250", false, {}},
        {"total missing", "+CPBS: \"SM\",10", false, {}},
    };
    runCases(cases, [](const char* l, at::PhonebookStorage& o) { return at::parseCpbsQuery(l, o); },
             at::PhonebookStorage{"untouched", 9, 9});
}

TEST(ParsePhonebook, Cpbr)
{
    using V = std::vector<at::PhonebookEntry>;
    // The name is taken whole from its quotes, commas included, and a hex name is left undecoded.
    // An empty type reads as 129 and fields after the name are ignored. An empty line list is a
    // success with no entries.
    const Case<Lines, V> cases[] = {
        {"two entries",
         answerLines("\r\n+CPBR: 1,\"+8613912345678\",145,\"Alice\"\r\n+CPBR: 2,\"13812345678\",129,\"Bob\"\r\n\r\nOK\r\n"),
         true, {{1, "+8613912345678", 145, "Alice"}, {2, "13812345678", 129, "Bob"}}},
        {"UCS2 name stays hex", {"+CPBR: 5,\"10086\",129,\"4E2D56FD79FB52A8\""}, true,
         {{5, "10086", 129, "4E2D56FD79FB52A8"}}},
        {"comma inside the name", {"+CPBR: 3,\"123\",129,\"Smith, John\""}, true, {{3, "123", 129, "Smith, John"}}},
        {"empty number", {"+CPBR: 4,\"\",129,\"No number\""}, true, {{4, "", 129, "No number"}}},
        {"fields after the name (hidden flag)", {"+CPBR: 6,\"112\",129,\"SOS\",0"}, true, {{6, "112", 129, "SOS"}}},
        {"empty type", {"+CPBR: 7,\"999\",,\"X\""}, true, {{7, "999", 129, "X"}}},
        {"no entries in range", {}, true, {}},
        {"index not a number", {"+CPBR: x,\"1\",129,\"A\""}, false, {}},
        {"name missing", {"+CPBR: 1,\"1\",129"}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseCpbr(l, o); }, V{{9, "untouched", 9, ""}});
}

TEST(ParsePhonebook, CpbrTest)
{
    // The index range may drop its brackets, and "(1)" gives first and last both 1. Missing
    // lengths become -1. A backwards range or a comma list inside the brackets fails.
    const Case<const char*, at::PhonebookRange> cases[] = {
        {"standard", "+CPBR: (1-250),40,14", true, {1, 250, 40, 14}},
        {"fields after the lengths", "+CPBR: (1-250),40,14,0,0,0,0", true, {1, 250, 40, 14}},
        {"no brackets", "+CPBR: 1-250,40,14", true, {1, 250, 40, 14}},
        {"single index", "+CPBR: (1),20,10", true, {1, 1, 20, 10}},
        {"lengths left out", "+CPBR: (1-100)", true, {1, 100, -1, -1}},
        {"range backwards", "+CPBR: (250-1),40,14", false, {}},
        {"two items in the brackets", "+CPBR: (1,250),40,14", false, {}},
    };
    runCases(cases, [](const char* l, at::PhonebookRange& o) { return at::parseCpbrTest(l, o); },
             at::PhonebookRange{9, 9, 9, 9});
}

}  // namespace
