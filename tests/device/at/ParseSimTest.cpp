/*
 * Table tests of the SIM answer parsers: PIN state, retry counts, lock status and restricted SIM
 * access. Each runs through runCases, so a failed parse must leave the preset output as it was.
 */
#include "device/at/ParseSim.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using at::PinState;
using Lines = std::vector<std::string>;

TEST(ParseSim, CpinQuery)
{
    // The code matches in any case, quoted or not, with or without a space after the colon. An
    // unknown code, an empty field or a second field fails. The PinState of failing rows is
    // unused, since runCases compares those against the PhSpPuk preset.
    const Case<const char*, PinState> cases[] = {
        {"ready", "+CPIN: READY", true, PinState::Ready},
        {"PIN wanted", "+CPIN: SIM PIN", true, PinState::SimPin},
        {"PUK wanted", "+CPIN: SIM PUK", true, PinState::SimPuk},
        {"network lock", "+CPIN: PH-NET PIN", true, PinState::PhNetPin},
        {"PIN2", "+CPIN: SIM PIN2", true, PinState::SimPin2},
        {"PUK2", "+CPIN: SIM PUK2", true, PinState::SimPuk2},
        {"phone-to-SIM lock", "+CPIN: PH-SIM PIN", true, PinState::PhSimPin},
        {"corporate lock", "+CPIN: PH-CORP PUK", true, PinState::PhCorpPuk},
        {"quoted code", "+CPIN: \"READY\"", true, PinState::Ready},
        {"no space after ':'", "+CPIN:READY", true, PinState::Ready},
        {"lower case", "+CPIN: sim pin", true, PinState::SimPin},
        {"unknown code", "+CPIN: SIM PIN3", false, PinState::Ready},
        {"empty", "+CPIN: ", false, PinState::Ready},
        {"two fields", "+CPIN: SIM PIN,3", false, PinState::Ready},
    };
    runCases(cases, [](const char* l, PinState& o) { return at::parseCpinQuery(l, o); }, PinState::PhSpPuk);
    // pinStateText turns a state back into the code text the card uses.
    EXPECT_STREQ(at::pinStateText(PinState::PhNetPin), "PH-NET PIN");
}

TEST(ParseSim, Cpinr)
{
    using V = std::vector<at::PinRetries>;
    // A missing default count reads as -1. Unlike the phonebook read, an answer with no line is a
    // failure here.
    const Case<Lines, V> cases[] = {
        {"PIN and PUK", answerLines("\r\n+CPINR: SIM PIN,3,3\r\n+CPINR: SIM PUK,10,10\r\n\r\nOK\r\n"), true,
         {{"SIM PIN", 3, 3}, {"SIM PUK", 10, 10}}},
        {"quoted code", {"+CPINR: \"SIM PIN\",2,3"}, true, {{"SIM PIN", 2, 3}}},
        {"no default count", {"+CPINR: SIM PIN,2"}, true, {{"SIM PIN", 2, -1}}},
        {"count not a number", {"+CPINR: SIM PIN,x,3"}, false, {}},
        {"no line", {}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseCpinr(l, o); }, V{{"untouched", 0, 0}});
}

TEST(ParseSim, ClckQuery)
{
    using V = std::vector<at::LockStatus>;
    // A bare status gets class -1, and a barring answer gives one entry per line, in order. The
    // status must be 0 or 1.
    const Case<Lines, V> cases[] = {
        {"SIM lock on", {"+CLCK: 1"}, true, {{1, -1}}},
        {"SIM lock off", {"+CLCK: 0"}, true, {{0, -1}}},
        {"barring, one line per class", answerLines("\r\n+CLCK: 1,1\r\n+CLCK: 0,2\r\n\r\nOK\r\n"), true,
         {{1, 1}, {0, 2}}},
        {"status out of range", {"+CLCK: 2"}, false, {}},
        {"no line", {}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseClckQuery(l, o); }, V{{7, 7}});
}

TEST(ParseSim, Crsm)
{
    // The status words stay numbers and the response becomes upper-case hex, quoted or not, and
    // empty when absent. An odd digit count, a non-hex digit, a missing sw2 or an sw1 above 255
    // fails.
    const Case<const char*, at::Crsm> cases[] = {
        {"GET RESPONSE, quoted hex", "+CRSM: 144,0,\"62178202412183022F05A5038001718A01058B032F0602\"", true,
         {144, 0, "62178202412183022F05A5038001718A01058B032F0602"}},
        {"unquoted hex (EF_ICCID)", "+CRSM: 144,0,98101430121181157002", true, {144, 0, "98101430121181157002"}},
        {"lower-case hex made upper", "+CRSM: 144,0,\"a0b1\"", true, {144, 0, "A0B1"}},
        {"file not found: no response", "+CRSM: 106,130", true, {106, 130, ""}},
        {"empty response", "+CRSM: 144,0,\"\"", true, {144, 0, ""}},
        {"sw2 missing", "+CRSM: 144", false, {}},
        {"odd number of digits", "+CRSM: 144,0,\"ABC\"", false, {}},
        {"not hex", "+CRSM: 144,0,\"ABCG\"", false, {}},
        {"sw1 beyond a byte", "+CRSM: 300,0", false, {}},
    };
    runCases(cases, [](const char* l, at::Crsm& o) { return at::parseCrsm(l, o); }, at::Crsm{1, 2, "untouched"});
}

}  // namespace
