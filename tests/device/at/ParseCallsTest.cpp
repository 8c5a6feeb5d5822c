/*
 * Table-driven tests of the parsers for call-related answers: caller ID, waiting calls and their
 * query, ring lines, the current-call list, loudspeaker level and mute, and USSD. Each Case row
 * gives a name, the input, whether the parser must succeed, and the expected output. runCases from
 * the support header takes a table, a lambda that adapts the parser's signature, and the value the
 * output starts from. Single-line parsers take a const char*. List answers take a vector of lines,
 * either written out or made from raw card bytes by answerLines. isVoiceRing returns only a bool,
 * so it gets a plain loop.
 */
#include "device/at/ParseCalls.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using Lines = std::vector<std::string>;

// The expected rows show the defaults. With no type, it comes from the number: a leading '+' gives
// 145 and anything else gives 129. A missing validity gives -1. With validity 1 or 2, text in the
// number field such as "Private" yields an empty number. A bare number followed by a type of 7 or
// 1 is rejected. That is how the +CLIP? answer "+CLIP: 0,1" is kept from reading as a caller
// numbered 0.
TEST(ParseCalls, Clip)
{
    const Case<const char*, at::CallerId> cases[] = {
        {"international with validity", "+CLIP: \"+8613912345678\",145,,,,0", true, {"+8613912345678", 145, "", 0}},
        {"number and type only", "+CLIP: \"13912345678\",129", true, {"13912345678", 129, "", -1}},
        {"withheld", "+CLIP: \"\",128,,,,1", true, {"", 128, "", 1}},
        {"withheld, with a network's text as number", "+CLIP: \"Private\",128,,,,1", true, {"", 128, "", 1}},
        {"not available", "+CLIP: \"Unknown\",129,,,,2", true, {"", 129, "", 2}},
        {"with a phonebook name", "+CLIP: \"0123\",129,\"\",,\"Bob\",0", true, {"0123", 129, "Bob", 0}},
        {"bare number", "+CLIP: 01712345678,129", true, {"01712345678", 129, "", -1}},
        {"quoted type", "+CLIP: \"0123\",\"129\"", true, {"0123", 129, "", -1}},
        {"type missing", "+CLIP: \"0123\"", true, {"0123", 129, "", -1}},
        {"type missing, international", "+CLIP: \"+4917\"", true, {"+4917", 145, "", -1}},
        {"number field empty", "+CLIP: ,128", true, {"", 128, "", -1}},
        {"nothing after the colon", "+CLIP:", true, {"", 129, "", -1}},
        {"fields beyond the validity", "+CLIP: \"0123\",129,,,,0,7", true, {"0123", 129, "", 0}},
        {"the answer to +CLIP?", "+CLIP: 0,1", false, {}},
        {"bare number with no type of address", "+CLIP: 0123,7", false, {}},
        {"a list for a number", "+CLIP: (1,2),129", false, {}},
        {"unterminated number", "+CLIP: \"0123,129", false, {}},
        {"type not a number", "+CLIP: \"0123\",abc", false, {}},
    };
    // The starting output holds "untouched" and 9, values that no expected row contains.
    runCases(cases, [](const char* l, at::CallerId& o) { return at::parseClip(l, o); },
             at::CallerId{"untouched", 9, "", 9});
}

// When the class field is missing, the row expects class 1. A data class (2) is still accepted as
// a waiting call. The set and query answers, two bare numbers such as "1,1" or "0,7", are rejected
// because their second field is not a type of address.
TEST(ParseCalls, Ccwa)
{
    const Case<const char*, at::WaitingCall> cases[] = {
        {"voice call waiting", "+CCWA: \"+8613912345678\",145,1", true, {"+8613912345678", 145, 1, "", -1}},
        {"with name and validity", "+CCWA: \"+8613912345678\",145,1,\"Alice\",0", true,
         {"+8613912345678", 145, 1, "Alice", 0}},
        {"bare number", "+CCWA: 0123456,129,1", true, {"0123456", 129, 1, "", -1}},
        {"class missing", "+CCWA: \"0123\",129", true, {"0123", 129, 1, "", -1}},
        {"withheld", "+CCWA: \"\",128,1,,1", true, {"", 128, 1, "", 1}},
        {"a data call waiting", "+CCWA: \"0123\",129,2", true, {"0123", 129, 2, "", -1}},
        {"the answer to +CCWA=1,2", "+CCWA: 1,1", false, {}},
        {"another class's answer", "+CCWA: 0,7", false, {}},
    };
    runCases(cases, [](const char* l, at::WaitingCall& o) { return at::parseCcwa(l, o); },
             at::WaitingCall{"untouched", 9, 9, "", 9});

    using V = std::vector<at::ServiceClassStatus>;
    // The query form yields one status and class pair per +CCWA line. For example, "+CCWA: 1,1"
    // gives {1, 1}. A line shaped like an unsolicited notice, or no line at all, fails.
    const Case<Lines, V> query[] = {
        {"one line per class", answerLines("\r\n+CCWA: 1,1\r\n+CCWA: 0,4\r\n\r\nOK\r\n"), true, {{1, 1}, {0, 4}}},
        {"an unsolicited shape", {"+CCWA: \"+86139\",145,1"}, false, {}},
        {"no line", {}, false, {}},
    };
    runCases(query, [](const Lines& l, V& o) { return at::parseCcwaQuery(l, o); }, V{{9, 9}});
}

// A plain RING counts in any letter case and with a trailing blank, but "RINGING" does not. For an
// alternating +CRING, only the first service counts: "ALT VOICE/ASYNC" is voice, and "ALT
// ASYNC/VOICE" is not.
TEST(ParseCalls, VoiceRings)
{
    const struct {
        const char* line;
        bool voice;
    } cases[] = {
        {"RING", true},
        {"ring", true},
        {"RING ", true},
        {"+CRING: VOICE", true},
        {"+CRING: \"VOICE\"", true},               // quoted on some cards
        {"+CRING: ALT VOICE/ASYNC", true},           // voice first, then data
        {"+CRING: ALT ASYNC/VOICE", false},          // data first
        {"+CRING: REL ASYNC", false},
        {"+CRING: FAX", false},
        {"+CRING: GPRS \"IP\",\"10.0.0.1\"", false},
        {"+CRING:", false},
        {"RINGING", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at::isVoiceRing(c.line), c.voice) << c.line;
}

// The expected fields are id, direction, state, mode, multiparty, number, type and name. A missing
// number gives "" with type -1. Fields after the name are ignored. The id must be at least 1 and
// the direction 0 or 1. A single unreadable line fails the whole list, not just that entry.
TEST(ParseCalls, Clcc)
{
    using V = std::vector<at::CurrentCall>;
    const Case<Lines, V> cases[] = {
        {"active outgoing call",
         answerLines("\r\n+CLCC: 1,0,0,0,0,\"+8613912345678\",145\r\n\r\nOK\r\n"), true,
         {{1, 0, 0, 0, 0, "+8613912345678", 145, ""}}},
        {"held and waiting, with a name",
         {"+CLCC: 1,0,1,0,0,\"10086\",129", "+CLCC: 2,1,5,0,0,\"13812345678\",129,\"Bob\""}, true,
         {{1, 0, 1, 0, 0, "10086", 129, ""}, {2, 1, 5, 0, 0, "13812345678", 129, "Bob"}}},
        {"incoming without number", {"+CLCC: 1,1,4,0,0"}, true, {{1, 1, 4, 0, 0, "", -1, ""}}},
        {"empty number with its type", {"+CLCC: 1,1,4,0,0,\"\",128"}, true, {{1, 1, 4, 0, 0, "", 128, ""}}},
        {"bare number", {"+CLCC: 1,0,2,0,0,0123456,129"}, true, {{1, 0, 2, 0, 0, "0123456", 129, ""}}},
        {"quoted type", {"+CLCC: 1,0,3,0,0,\"0123\",\"129\""}, true, {{1, 0, 3, 0, 0, "0123", 129, ""}}},
        {"priority and validity after the name", {"+CLCC: 3,1,4,0,0,\"+4917\",145,\"Bob\",0,0"}, true,
         {{3, 1, 4, 0, 0, "+4917", 145, "Bob"}}},
        {"a conference member", {"+CLCC: 2,0,0,0,1,\"0123\",129"}, true, {{2, 0, 0, 0, 1, "0123", 129, ""}}},
        {"a data call is listed too", {"+CLCC: 1,0,0,1,0"}, true, {{1, 0, 0, 1, 0, "", -1, ""}}},
        {"no calls", answerLines("\r\nOK\r\n"), true, {}},
        {"call id 0", {"+CLCC: 0,0,0,0,0"}, false, {}},
        {"too few fields", {"+CLCC: 1,0,0"}, false, {}},
        {"direction out of range", {"+CLCC: 1,2,0,0,0"}, false, {}},
        {"one line of two unreadable", {"+CLCC: 1,0,0,0,0", "+CLCC: 2,x,0,0,0"}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseClcc(l, o); },
             V{{9, 9, 9, 9, 9, "untouched", 9, ""}});
}

TEST(ParseCalls, LoudspeakerAndMute)
{
    // The range is the lowest and highest level listed, whether given as a range, a list or both.
    // For example, "(2-4,8)" gives {2, 8}, and "(0,1,2,3)" gives {0, 3}. A range whose start is
    // above its end is rejected.
    const Case<const char*, at::LevelRange> ranges[] = {
        {"a range", "+CLVL: (0-5)", true, {0, 5}},
        {"starting at 1", "+CLVL: (1-7)", true, {1, 7}},
        {"a hundred steps", "+CLVL: (0-100)", true, {0, 100}},
        {"a list of levels", "+CLVL: (0,1,2,3)", true, {0, 3}},
        {"no brackets", "+CLVL: 0-5", true, {0, 5}},
        {"a range and more levels", "+CLVL: (2-4,8)", true, {2, 8}},
        {"upside down", "+CLVL: (5-1)", false, {}},
        {"empty list", "+CLVL: ()", false, {}},
        {"not numbers", "+CLVL: (a-b)", false, {}},
    };
    runCases(ranges, [](const char* l, at::LevelRange& o) { return at::parseClvlTest(l, o); }, at::LevelRange{9, 9});

    const Case<const char*, int> levels[] = {
        {"a level", "+CLVL: 3", true, 3},
        {"no blank", "+CLVL:4", true, 4},
        {"negative", "+CLVL: -1", false, 0},
        {"not a number", "+CLVL: x", false, 0},
        {"nothing", "+CLVL:", false, 0},
    };
    // The starting value 99 differs from every level expected to parse.
    runCases(levels, [](const char* l, int& o) { return at::parseClvlQuery(l, o); }, 99);

    const Case<const char*, bool> mute[] = {
        {"muted", "+CMUT: 1", true, true},
        {"not muted", "+CMUT: 0", true, false},
        {"out of range", "+CMUT: 2", false, false},
        {"nothing", "+CMUT:", false, false},
    };
    // Starting at true means the "not muted" row has to write false for its expected value to
    // hold.
    runCases(mute, [](const char* l, bool& o) { return at::parseCmutQuery(l, o); }, true);
}

// The text is kept as the card sent it. Commas inside the quotes stay in, and UCS2 hex is not
// decoded. A missing data coding scheme gives -1. A lone mode of 2, with no text, is a valid
// end-of-session answer, while mode 6 is rejected.
TEST(ParseCalls, Cusd)
{
    const Case<const char*, at::Ussd> cases[] = {
        {"final answer", "+CUSD: 0,\"Your balance is 5.00\",15", true, {0, "Your balance is 5.00", 15}},
        {"menu, more to come", "+CUSD: 1,\"1. Balance 2. Bonus\",15", true, {1, "1. Balance 2. Bonus", 15}},
        {"ended by the network, no text", "+CUSD: 2", true, {2, "", -1}},
        {"UCS2 text stays hex", "+CUSD: 0,\"00420061006C\",72", true, {0, "00420061006C", 72}},
        {"no dcs", "+CUSD: 0,\"text\"", true, {0, "text", -1}},
        {"comma inside the text", "+CUSD: 1,\"Reply 1, 2 or 3\",15", true, {1, "Reply 1, 2 or 3", 15}},
        {"m out of range", "+CUSD: 6", false, {}},
        {"unterminated text", "+CUSD: 0,\"open", false, {}},
    };
    runCases(cases, [](const char* l, at::Ussd& o) { return at::parseCusd(l, o); }, at::Ussd{9, "untouched", 9});
}

}  // namespace
