/*
 * Table-driven tests of the parsers for general answers: signal quality, battery charge,
 * functionality level, character set, and the identification lines for IMEI, IMSI and firmware
 * revision. Each table goes through runCases with a lambda that matches the parser's signature.
 * The starting values -5 and "untouched" are ones that no expected row holds. Identification
 * answers come as lists of lines, because cards send them either bare or behind a prefix.
 */
#include "device/at/ParseGeneral.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;

TEST(ParseGeneral, Csq)
{
    // The rows accept rssi from 0 to 31 or 99, and ber from 0 to 7 or 99. For example, 32 and 8
    // are rejected. Exactly two fields are allowed. The prefix matches in lower case too, and
    // quotes around the numbers are stripped. A +CBC line is rejected, so the parser checks the
    // prefix and does not just read numbers.
    const Case<const char*, at::Csq> cases[] = {
        {"standard", "+CSQ: 17,99", true, {17, 99}},
        {"no space after ':'", "+CSQ:17,99", true, {17, 99}},
        {"no signal known", "+CSQ: 99,99", true, {99, 99}},
        {"strongest, worst error rate", "+CSQ: 31,7", true, {31, 7}},
        {"lower-case prefix", "+csq: 5,0", true, {5, 0}},
        {"quoted numbers", "+CSQ: \"17\",\"99\"", true, {17, 99}},
        {"ber missing", "+CSQ: 17", false, {}},
        {"rssi out of range", "+CSQ: 32,99", false, {}},
        {"ber out of range", "+CSQ: 17,8", false, {}},
        {"extra field", "+CSQ: 17,99,0", false, {}},
        {"empty rssi", "+CSQ: ,99", false, {}},
        {"another command's line", "+CBC: 0,80", false, {}},
    };
    runCases(cases, [](const char* l, at::Csq& o) { return at::parseCsq(l, o); }, at::Csq{-5, -5});
}

TEST(ParseGeneral, Cbc)
{
    // The level must lie from 0 to 100. A third field, shown here as millivolts, is ignored. A
    // status of 4 is rejected.
    const Case<const char*, at::Cbc> cases[] = {
        {"on battery", "+CBC: 0,86", true, {0, 86}},
        {"full, charging", "+CBC: 1,100", true, {1, 100}},
        {"millivolts after the level", "+CBC: 0,86,3900", true, {0, 86}},
        {"status out of range", "+CBC: 4,50", false, {}},
        {"level out of range", "+CBC: 0,101", false, {}},
        {"level missing", "+CBC: 0", false, {}},
    };
    runCases(cases, [](const char* l, at::Cbc& o) { return at::parseCbc(l, o); }, at::Cbc{-5, -5});
}

TEST(ParseGeneral, CfunAndCscs)
{
    // Only the first value is read, and a second one is ignored. An empty or non-numeric value
    // fails.
    const Case<const char*, int> cfun[] = {
        {"online", "+CFUN: 1", true, 1},
        {"flight mode", "+CFUN: 4", true, 4},
        {"followed by a second value", "+CFUN: 1,0", true, 1},
        {"empty", "+CFUN: ", false, 0},
        {"text", "+CFUN: on", false, 0},
    };
    runCases(cfun, [](const char* l, int& o) { return at::parseCfunQuery(l, o); }, -5);

    // The name may be quoted or bare. An empty name, or more than one value, fails.
    const Case<const char*, std::string> cscs[] = {
        {"quoted", "+CSCS: \"UCS2\"", true, "UCS2"},
        {"unquoted", "+CSCS: IRA", true, "IRA"},
        {"empty name", "+CSCS: \"\"", false, ""},
        {"two values", "+CSCS: \"GSM\",1", false, ""},
    };
    runCases(cscs, [](const char* l, std::string& o) { return at::parseCscs(l, o); }, std::string("untouched"));
}

TEST(ParseGeneral, Identification)
{
    using Lines = std::vector<std::string>;
    // The value is kept exactly as the card gave it, after stripping the prefix and quotes.
    // Hexadecimal MEIDs and stray letters pass, and so does the single digit "0". An empty value,
    // blanks only, or no line at all fails.
    const Case<Lines, std::string> imei[] = {
        {"bare line", answerLines("\r\n356938035643809\r\n\r\nOK\r\n"), true, "356938035643809"},
        {"prefixed anyway", answerLines("\r\n+CGSN: 356938035643809\r\n\r\nOK\r\n"), true, "356938035643809"},
        {"prefixed and quoted", answerLines("\r\n+CGSN: \"356938035643809\"\r\n\r\nOK\r\n"), true, "356938035643809"},
        {"IMEISV, 16 digits", {"3569380356438091"}, true, "3569380356438091"},
        {"without the check digit", {"35693803564380"}, true, "35693803564380"},
        {"MEID in hexadecimal", answerLines("\r\n+CGSN: A10000009296F2\r\n\r\nOK\r\n"), true, "A10000009296F2"},
        {"letter in it, as the card gave it", {"35693803564380X"}, true, "35693803564380X"},
        {"none: zero", {"+CGSN: \"0\""}, true, "0"},
        {"prefix and nothing", {"+CGSN: "}, false, ""},
        {"quoted nothing", {"+CGSN: \"\""}, false, ""},
        {"blanks only", {"   "}, false, ""},
        {"no line", {}, false, ""},
    };
    runCases(imei, [](const Lines& l, std::string& o) { return at::parseCgsn(l, o); }, std::string("untouched"));

    // A 16-digit IMSI is rejected, while the 15-digit one passes.
    const Case<Lines, std::string> imsi[] = {
        {"bare line", {"460011234567890"}, true, "460011234567890"},
        {"prefixed anyway", {"+CIMI: 460011234567890"}, true, "460011234567890"},
        {"16 digits", {"4600112345678901"}, false, ""},
    };
    runCases(imsi, [](const Lines& l, std::string& o) { return at::parseCimi(l, o); }, std::string("untouched"));

    // Blanks around the value are trimmed. For example, "  11.608.12.02.21  " gives
    // "11.608.12.02.21".
    const Case<Lines, std::string> revision[] = {
        {"bare", {"VC3G200.12.03.07"}, true, "VC3G200.12.03.07"},
        {"prefixed", {"+CGMR: VC3G200.12.03.07"}, true, "VC3G200.12.03.07"},
        {"blanks around", {"  11.608.12.02.21  "}, true, "11.608.12.02.21"},
        {"quoted", {"+CGMR: \"V1.0\""}, true, "V1.0"},
        {"prefix and nothing", {"+CGMR: "}, false, ""},
    };
    // parseIdentification takes the prefix to strip as an argument, so one parser serves answers
    // with different prefixes.
    runCases(revision,
             [](const Lines& l, std::string& o) { return at::parseIdentification(l, "+CGMR:", o); },
             std::string("untouched"));
}

}  // namespace
