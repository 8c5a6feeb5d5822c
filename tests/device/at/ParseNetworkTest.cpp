/*
 * Table-driven tests of the network answer parsers: registration state, read by one parser for
 * +CREG, +CGREG and +CEREG; the operator query and the operator scan; the WS46 mode and its list
 * form; and ^SYSCFG. Each registration row carries its source, because a query answer starts with
 * <n> while an unsolicited line may start with <stat>. The same text can therefore read
 * differently depending on where it came from. The creg helpers build expected values with or
 * without a location, and runCases drives each table from a sentinel output.
 */
#include "device/at/ParseNetwork.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::Case;
using parsetest::runCases;
using at::CregSource;

struct CregInput {
    const char* line;
    CregSource source;
};

// Expected value with no location: the location flag is false, lac and ci are 0, and act is -1.
// Rows pass -1 for n where the line carried no <n>.
at::Creg creg(int n, int stat) { return {n, stat, false, 0, 0, -1}; }
// Expected value with a location, where act stays -1 unless the line gave one.
at::Creg creg(int n, int stat, std::uint32_t lac, std::uint32_t ci, int act = -1) { return {n, stat, true, lac, ci, act}; }

TEST(ParseNetwork, Creg)
{
    const auto Q = CregSource::Query;
    const auto U = CregSource::Unsolicited;
    // The same "+CREG: 1" reads as stat 1 with n = -1 from either source. An unsolicited line
    // still gets n when its field count shows <n> is there, as in "2,1,lac,ci" or "1,1". Location
    // hex is read as a number: "000C35A1" gives 0xC35A1. A stray third number, as in "1,0,1",
    // leaves no location. A lac without a ci, a lac that is not hex, stat 12, or more fields than
    // any form has fails.
    const Case<CregInput, at::Creg> cases[] = {
        {"query, n=0", {"+CREG: 0,1", Q}, true, creg(0, 1)},
        {"query, n=2 with location", {"+CREG: 2,1,\"2A1F\",\"000C35A1\"", Q}, true, creg(2, 1, 0x2A1F, 0xC35A1)},
        {"query with act", {"+CREG: 2,5,\"2A1F\",\"0C35A1\",2", Q}, true, creg(2, 5, 0x2A1F, 0xC35A1, 2)},
        {"lower-case hex", {"+CREG: 2,1,\"2a1f\",\"0c35a1\"", Q}, true, creg(2, 1, 0x2A1F, 0xC35A1)},
        {"query answered without <n>", {"+CREG: 1", Q}, true, creg(-1, 1)},
        {"query, unquoted location", {"+CREG: 2,1,2A1F,C35A1", Q}, true, creg(2, 1, 0x2A1F, 0xC35A1)},
        {"query, empty quoted location", {"+CREG: 2,2,\"\",\"\"", Q}, true, creg(2, 2)},
        {"no space after ':'", {"+CREG:0,5", Q}, true, creg(0, 5)},
        {"unsolicited, stat only", {"+CREG: 1", U}, true, creg(-1, 1)},
        {"unsolicited with location", {"+CREG: 5,\"2A1F\",\"0C35A1\"", U}, true, creg(-1, 5, 0x2A1F, 0xC35A1)},
        {"unsolicited with act", {"+CREG: 1,\"2A1F\",\"0C35A1\",6", U}, true, creg(-1, 1, 0x2A1F, 0xC35A1, 6)},
        {"unsolicited repeating <n>", {"+CREG: 2,1,\"2A1F\",\"0C35A1\"", U}, true, creg(2, 1, 0x2A1F, 0xC35A1)},
        {"unsolicited n,stat after +CREG=1", {"+CREG: 1,1", U}, true, creg(1, 1)},
        {"unsolicited, unquoted location", {"+CREG: 1,2A1F,C35A1", U}, true, creg(-1, 1, 0x2A1F, 0xC35A1)},
        {"+CGREG with <rac> after <act>", {"+CGREG: 2,1,\"2A1F\",\"0C35A1\",2,\"01\"", Q}, true,
         creg(2, 1, 0x2A1F, 0xC35A1, 2)},
        {"+CEREG unsolicited, 28-bit cell", {"+CEREG: 1,\"00C3\",\"01A2D001\",7", U}, true,
         creg(-1, 1, 0xC3, 0x01A2D001, 7)},
        {"query with a stray field, as an emulator answers before its network is up", {"+CREG: 1,0,1", Q}, true,
         creg(1, 0)},
        {"+CGREG query with a stray field", {"+CGREG: 2,1,1", Q}, true, creg(2, 1)},
        {"+CEREG with its cause fields after <act>", {"+CEREG: 2,1,\"00C3\",\"01A2D001\",7,0,0", Q}, true,
         creg(2, 1, 0xC3, 0x01A2D001, 7)},
        {"+CEREG=4 with the power saving timers",
         {"+CEREG: 4,1,\"00C3\",\"01A2D001\",7,,,\"00100100\",\"01000011\"", Q}, true,
         creg(4, 1, 0xC3, 0x01A2D001, 7)},
        {"more fields than any form has", {"+CREG: 2,1,\"2A1F\",\"0C35A1\",2,0,0,0,0,0,0,0", Q}, false, {}},
        {"stray field not a number where <stat> is", {"+CREG: 1,x,1", Q}, false, {}},
        {"stat out of range", {"+CREG: 0,12", Q}, false, {}},
        {"stat not a number", {"+CREG: 1,x", Q}, false, {}},
        {"lac without ci", {"+CREG: 1,\"2A1F\"", U}, false, {}},
        {"lac not hex", {"+CREG: 1,\"2G1F\",\"0C35A1\"", U}, false, {}},
        {"empty", {"+CREG:", Q}, false, {}},
        {"another command", {"+COPS: 0", Q}, false, {}},
    };
    // The starting output has the location flag set and 7 in every number, so none of the expected
    // rows match it.
    runCases(cases, [](const CregInput& in, at::Creg& o) { return at::parseCreg(in.line, in.source, o); },
             at::Creg{-7, -7, true, 7, 7, -7});
}

TEST(ParseNetwork, CopsQuery)
{
    // The mode alone is a valid answer, giving format and act -1 and an empty name. A missing act
    // gives -1. A mode of 5, a mode that is not a number, or a name left open fails.
    const Case<const char*, at::Cops> cases[] = {
        {"long name with act", "+COPS: 0,0,\"China Unicom\",2", true, {0, 0, "China Unicom", 2}},
        {"not registered: mode only", "+COPS: 0", true, {0, -1, "", -1}},
        {"manual, numeric format", "+COPS: 1,2,\"46001\",2", true, {1, 2, "46001", 2}},
        {"unquoted numeric operator", "+COPS: 0,2,46001,2", true, {0, 2, "46001", 2}},
        {"no act (GSM-only modem)", "+COPS: 0,0,\"Vodafone.de\"", true, {0, 0, "Vodafone.de", -1}},
        {"no space after ':'", "+COPS:0,0,\"T-Mobile D\",0", true, {0, 0, "T-Mobile D", 0}},
        {"punctuation in the name", "+COPS: 0,0,\"AT&T\",7", true, {0, 0, "AT&T", 7}},
        {"mode out of range", "+COPS: 5", false, {}},
        {"mode not a number", "+COPS: x,0", false, {}},
        {"unterminated name", "+COPS: 0,0,\"open", false, {}},
    };
    runCases(cases, [](const char* l, at::Cops& o) { return at::parseCopsQuery(l, o); }, at::Cops{9, 9, "x", 9});
}

TEST(ParseNetwork, CopsTest)
{
    using List = std::vector<at::CopsEntry>;
    // Each bracketed entry gives stat, long name, short name, numeric code and act, with act -1
    // when the entry stops after the code. Quoted names may hold commas and brackets. The trailing
    // mode lists are not taken as operators, whether or not an empty field comes before them. Stat
    // 7, an entry left open, or the query form fails.
    const Case<const char*, List> cases[] = {
        {"three operators, one forbidden",
         "+COPS: (2,\"China Unicom\",\"UNICOM\",\"46001\",2),(1,\"China Mobile\",\"CMCC\",\"46000\",0),"
         "(3,\"China Tietong\",\"CTT\",\"46020\",0),,(0,1,2,3,4),(0,1,2)",
         true,
         {{2, "China Unicom", "UNICOM", "46001", 2}, {1, "China Mobile", "CMCC", "46000", 0},
          {3, "China Tietong", "CTT", "46020", 0}}},
        {"forbidden operator with empty names",
         "+COPS: (2,\"Vodafone\",\"VF\",\"26202\",2),(3,\"\",\"\",\"26203\",2),,(0-4),(0-2)", true,
         {{2, "Vodafone", "VF", "26202", 2}, {3, "", "", "26203", 2}}},
        {"no act (GSM modem)",
         "+COPS: (2,\"T-Mobile D\",\"TMO D\",\"26201\"),(1,\"o2 - de\",\"o2 - de\",\"26207\"),,(0-4),(0-2)", true,
         {{2, "T-Mobile D", "TMO D", "26201", -1}, {1, "o2 - de", "o2 - de", "26207", -1}}},
        {"comma and brackets inside a name", "+COPS: (1,\"Foo (Bar), Inc\",\"FOO\",\"99901\",0),,(0-4),(0-2)", true,
         {{1, "Foo (Bar), Inc", "FOO", "99901", 0}}},
        {"no empty field before the mode lists", "+COPS: (2,\"A\",\"a\",\"00101\",2),(0,1,2,3,4),(0,1,2)", true,
         {{2, "A", "a", "00101", 2}}},
        {"nothing found", "+COPS: ,,(0-4),(0-2)", true, {}},
        {"no space after ':'", "+COPS:(2,\"A\",\"a\",\"00101\",0),,(0-4),(0-2)", true, {{2, "A", "a", "00101", 0}}},
        {"unquoted numeric code", "+COPS: (2,\"A\",\"a\",00101,0),,(0-4),(0-2)", true, {{2, "A", "a", "00101", 0}}},
        {"unclosed entry", "+COPS: (2,\"A\",\"a\",\"00101\",2", false, {}},
        {"stat out of range", "+COPS: (7,\"A\",\"a\",\"00101\",2),,(0-4),(0-2)", false, {}},
        {"the query form", "+COPS: 0,0,\"A\",2", false, {}},
    };
    runCases(cases, [](const char* l, List& o) { return at::parseCopsTest(l, o); },
             List{{9, "untouched", "", "", 9}});
}

TEST(ParseNetwork, Ws46)
{
    // The value may be bare or prefixed, but it must be a single number. A list of values or the
    // bracketed test form fails.
    const Case<const char*, int> query[] = {
        {"both", "+WS46: 25", true, 25},
        {"GSM only", "+WS46: 12", true, 12},
        {"bare, as TS 27.007 writes it", "22", true, 22},
        {"bare text", "OK?", false, 0},
        {"the test form", "+WS46: (12,22,25)", false, 0},
        {"two values", "+WS46: 12,22", false, 0},
    };
    runCases(query, [](const char* l, int& o) { return at::parseWs46(l, o); }, -5);

    using V = std::vector<int>;
    // Ranges are expanded into each value: "28-30" gives 28, 29 and 30. Brackets and the prefix
    // are optional. An empty list or non-numbers fail.
    const Case<const char*, V> test[] = {
        {"bracketed list", "+WS46: (12,22,25)", true, {12, 22, 25}},
        {"no brackets", "+WS46: 12,22,25", true, {12, 22, 25}},
        {"bare", "(12,22,25)", true, {12, 22, 25}},
        {"with a range", "+WS46: (12,22,25,28-30)", true, {12, 22, 25, 28, 29, 30}},
        {"empty list", "+WS46: ()", false, {}},
        {"not numbers", "+WS46: (a,b)", false, {}},
    };
    runCases(test, [](const char* l, V& o) { return at::parseWs46Test(l, o); }, V{-1});
}

TEST(ParseNetwork, Syscfg)
{
    // Exactly five fields are required, and the third is kept as its hex text. A roaming value of
    // 7 fails where 0, 1 and 2 pass. A line with another prefix fails.
    const Case<const char*, at::Syscfg> cases[] = {
        {"roaming allowed", "^SYSCFG: 2,0,3FFFFFFF,1,2", true, {2, 0, "3FFFFFFF", 1, 2}},
        {"home only, no blank", "^SYSCFG:14,2,400380,0,3", true, {14, 2, "400380", 0, 3}},
        {"roaming unchanged", "^SYSCFG: 16,3,40000000,2,4", true, {16, 3, "40000000", 2, 4}},
        {"roaming out of range", "^SYSCFG: 2,0,3FFFFFFF,7,2", false, {}},
        {"four fields", "^SYSCFG: 2,0,3FFFFFFF,1", false, {}},
        {"another answer", "+COPS: 0", false, {}},
    };
    runCases(cases, [](const char* l, at::Syscfg& o) { return at::parseSyscfg(l, o); }, at::Syscfg{9, 9, "x", 9, 9});
}

}  // namespace
