/*
 * Table tests of the supplementary-service helpers: parsing forwarding, barring, waiting and CLIR
 * answers, picking the forwarding that covers voice, and building forwarding commands, plus the
 * barring facility and password checks. Parsers that fill an output run through runCases; the rest
 * compare a returned value directly.
 */
#include "device/at/ParseServices.h"

#include "ParseTestSupport.h"

#include <optional>

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using Lines = std::vector<std::string>;
using ForwardingLines = std::vector<at::ForwardingLine>;

TEST(ParseServices, ForwardingLines)
{
    // An omitted class reads as 7, and a missing type or time as -1. Status must be 0 or 1 and
    // class between 1 and 255, and numbers may be bare. A foreign prefix, or 17 lines, fails the
    // whole answer.
    const Case<Lines, ForwardingLines> cases[] = {
        {"nothing forwarded for the classes asked", {"+CCFC: 0,7"}, true, {{0, 7, "", -1, -1}}},
        {"voice forwarded, data not",
         answerLines("\r\n+CCFC: 1,1,\"+8613800138000\",145\r\n+CCFC: 0,2\r\n\r\nOK\r\n"), true,
         {{1, 1, "+8613800138000", 145, -1}, {0, 2, "", -1, -1}}},
        {"no reply with its time", {"+CCFC: 1,1,\"0123\",129,,,20"}, true, {{1, 1, "0123", 129, 20}}},
        {"class left out", {"+CCFC: 1,,\"0123\",129"}, true, {{1, 7, "0123", 129, -1}}},
        {"status alone", {"+CCFC: 0"}, true, {{0, 7, "", -1, -1}}},
        {"every class as 255", {"+CCFC: 1,255,\"0123\",129"}, true, {{1, 255, "0123", 129, -1}}},
        {"bare number", {"+CCFC: 1,1,0123,129"}, true, {{1, 1, "0123", 129, -1}}},
        {"no line at all", {}, true, {}},
        {"a status that is no status", {"+CCFC: 2,1"}, false, {}},
        {"class 0", {"+CCFC: 1,0,\"0123\",129"}, false, {}},
        {"class beyond 255", {"+CCFC: 1,256,\"0123\",129"}, false, {}},
        {"a line of another command", {"+CLCK: 1,1"}, false, {}},
        {"type not a number", {"+CCFC: 1,1,\"0123\",abc"}, false, {}},
        {"more lines than classes exist", Lines(17, "+CCFC: 0,1"), false, {}},
    };
    runCases(cases, [](const Lines& l, ForwardingLines& o) { return at::parseCcfcQuery(l, o); },
             ForwardingLines{{9, 9, "untouched", 9, 9}});
}

TEST(ParseServices, VoiceForwardingIsTheLineThatCoversVoice)
{
    // Classes 7 and 255 both count as covering voice and class 2 does not, so in "data and then
    // voice" the second line's "222" is picked. A status of 0 leaves the default, not forwarded.
    const struct {
        const char* what;
        ForwardingLines lines;
        at::VoiceForwarding voice;
    } cases[] = {
        {"none", {}, {}},
        {"0,7", {{0, 7, "", -1, -1}}, {}},
        {"0,255", {{0, 255, "", -1, -1}}, {}},
        {"voice", {{1, 1, "0123", 129, -1}}, {true, "0123"}},
        {"all classes at once", {{1, 7, "+49", 145, -1}}, {true, "+49"}},
        {"every class as 255", {{1, 255, "0123", 129, -1}}, {true, "0123"}},
        {"data only", {{1, 2, "0123", 129, -1}}, {}},
        {"data and then voice", {{1, 2, "111", 129, -1}, {1, 1, "222", 129, -1}}, {true, "222"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at::voiceForwarding(c.lines), c.voice) << c.what;
}

TEST(ParseServices, ClassStatusForVoice)
{
    // nullopt means no line told the voice state: none matched the prefix, a status or class was
    // out of range, or there were 17 lines. A line starting with a quoted number is a waiting
    // call's announcement and is passed over. A line without a class counts for every class.
    const struct {
        const char* what;
        Lines lines;
        const char* prefix;
        std::optional<bool> voice;
    } cases[] = {
        {"barred for voice", {"+CLCK: 1,1"}, "+CLCK:", true},
        {"not barred", {"+CLCK: 0,7"}, "+CLCK:", false},
        {"barred for data only", {"+CLCK: 1,2"}, "+CLCK:", false},
        {"barred for several classes", {"+CLCK: 1,4", "+CLCK: 1,1"}, "+CLCK:", true},
        {"no class: every class", {"+CLCK: 1"}, "+CLCK:", true},
        {"every class as 255", {"+CLCK: 1,255"}, "+CLCK:", true},
        {"waiting on for voice", {"+CCWA: 1,1"}, "+CCWA:", true},
        {"waiting off", {"+CCWA: 0,1"}, "+CCWA:", false},
        {"a waiting call's announcement among the answer", {"+CCWA: \"+8613912345678\",145,1", "+CCWA: 0,1"},
         "+CCWA:", false},
        {"only an announcement", {"+CCWA: \"0123\",129,1"}, "+CCWA:", std::nullopt},
        {"no line", {}, "+CLCK:", std::nullopt},
        {"a status of 2", {"+CLCK: 2,1"}, "+CLCK:", std::nullopt},
        {"class 0", {"+CLCK: 1,0"}, "+CLCK:", std::nullopt},
        {"another prefix", {"+CCWA: 1,1"}, "+CLCK:", std::nullopt},
        {"more lines than classes exist", Lines(17, "+CLCK: 0,1"), "+CLCK:", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at::parseClassStatusForVoice(c.lines, c.prefix), c.voice) << c.what;
}

TEST(ParseServices, ClirTellsWhetherOurNumberIsShown)
{
    // n=1 withholds and n=2 shows, except that m=1 withholds whatever n is. With n=0, m decides: 3
    // withholds, while 0, 2 and 4 show. An n above 2, an m above 4 or a missing m fails, and the
    // expected value of a failing row is unused.
    const Case<const char*, bool> cases[] = {
        {"suppressed: shown", "+CLIR: 2,4", true, true},
        {"invoked: withheld", "+CLIR: 1,4", true, false},
        {"by subscription, not provisioned", "+CLIR: 0,0", true, true},
        {"by subscription, temporary withheld", "+CLIR: 0,3", true, false},
        {"by subscription, temporary shown", "+CLIR: 0,4", true, true},
        {"by subscription, unknown", "+CLIR: 0,2", true, true},
        {"permanent mode withholds whatever n says", "+CLIR: 2,1", true, false},
        {"n out of range", "+CLIR: 3,0", false, false},
        {"m out of range", "+CLIR: 0,5", false, false},
        {"m missing", "+CLIR: 0", false, false},
        {"not a number", "+CLIR: a,0", false, false},
        {"another prefix", "+CLIP: 0,1", false, false},
    };
    // Each row runs with the output preset to false and then to true, so a failed parse that
    // writes is caught whichever value it writes.
    for (const bool untouched : {false, true}) {
        for (const auto& c : cases) {
            bool shown = untouched;
            EXPECT_EQ(at::parseClirQuery(c.input, shown), c.ok) << c.quirk;
            EXPECT_EQ(shown, c.ok ? c.expected : untouched) << c.quirk;
        }
    }
}

TEST(ParseServices, ForwardingCommands)
{
    // The number type is 145 when the number starts with '+', otherwise 129. The class follows as
    // 1, and a time comes two empty fields later. Erasure (mode 4) drops the number whatever it
    // holds, while registration needs 1 to 26 digits with '+' only first. A reason outside 0 to 5,
    // mode 2, or a time of 4 or 31 gives nullopt.
    const struct {
        const char* what;
        int reason;
        int mode;
        std::string number;
        std::optional<int> time;
        std::optional<std::string> text;
    } cases[] = {
        {"registration, national", 1, 3, "13800138000", std::nullopt, "AT+CCFC=1,3,\"13800138000\",129,1"},
        {"registration, international", 0, 3, "+8613800138000", std::nullopt, "AT+CCFC=0,3,\"+8613800138000\",145,1"},
        {"no reply with its time", 2, 3, "0123", 25, "AT+CCFC=2,3,\"0123\",129,1,,,25"},
        {"erasure ignores the number", 3, 4, "junk\"", std::nullopt, "AT+CCFC=3,4,,,1"},
        {"group reason 5", 5, 4, "", std::nullopt, "AT+CCFC=5,4,,,1"},
        {"26 digits", 1, 3, std::string(26, '1'), std::nullopt,
         "AT+CCFC=1,3,\"" + std::string(26, '1') + "\",129,1"},
        {"27 digits", 1, 3, std::string(27, '1'), std::nullopt, std::nullopt},
        {"no number", 1, 3, "", std::nullopt, std::nullopt},
        {"'+' alone", 1, 3, "+", std::nullopt, std::nullopt},
        {"'+' not first", 1, 3, "12+3", std::nullopt, std::nullopt},
        {"a quote in the number", 1, 3, "12\"3", std::nullopt, std::nullopt},
        {"a letter", 1, 3, "12a", std::nullopt, std::nullopt},
        {"reason 6", 6, 3, "0123", std::nullopt, std::nullopt},
        {"reason -1", -1, 4, "", std::nullopt, std::nullopt},
        {"mode 2 is no change", 1, 2, "0123", std::nullopt, std::nullopt},
        {"time too short", 2, 3, "0123", 4, std::nullopt},
        {"time too long", 2, 3, "0123", 31, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at::forwardingCommand(c.reason, c.mode, c.number, at::kVoiceClass, c.time), c.text) << c.what;
}

TEST(ParseServices, BarringFacilitiesAndPasswords)
{
    // Facilities match exactly: the eight barring codes pass, while lower case, other lock codes,
    // an empty string and a three-letter code fail.
    for (const char* facility : {"AO", "OI", "OX", "AI", "IR", "AB", "AG", "AC"})
        EXPECT_TRUE(at::isBarringFacility(facility)) << facility;
    for (const char* facility : {"SC", "PN", "ao", "", "AOX", "P2"})
        EXPECT_FALSE(at::isBarringFacility(facility)) << facility;
    // Passwords must be 4 to 8 digits. Three or nine digits fail, and so does any letter, quote or
    // '+'.
    for (const char* password : {"0000", "12345678"})
        EXPECT_TRUE(at::isBarringPassword(password)) << password;
    for (const char* password : {"", "000", "123456789", "00a0", "00\"0", "+000"})
        EXPECT_FALSE(at::isBarringPassword(password)) << password;
}

}  // namespace
