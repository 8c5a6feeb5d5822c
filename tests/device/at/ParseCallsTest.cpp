#include "device/at/ParseCalls.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using Lines = std::vector<std::string>;

TEST(ParseCalls, Clip)
{
    const Case<const char*, at::CallerId> cases[] = {
        {"international with validity", "+CLIP: \"+8613912345678\",145,,,,0", true, {"+8613912345678", 145, "", 0}},
        {"number and type only", "+CLIP: \"13912345678\",129", true, {"13912345678", 129, "", -1}},
        {"withheld", "+CLIP: \"\",128,,,,1", true, {"", 128, "", 1}},
        {"with a phonebook name", "+CLIP: \"0123\",129,\"\",,\"Bob\",0", true, {"0123", 129, "Bob", 0}},
        {"the answer to +CLIP?", "+CLIP: 0,1", false, {}},
        {"type missing", "+CLIP: \"0123\"", false, {}},
    };
    runCases(cases, [](const char* l, at::CallerId& o) { return at::parseClip(l, o); },
             at::CallerId{"untouched", 9, "", 9});
}

TEST(ParseCalls, Ccwa)
{
    const Case<const char*, at::WaitingCall> cases[] = {
        {"voice call waiting", "+CCWA: \"+8613912345678\",145,1", true, {"+8613912345678", 145, 1, "", -1}},
        {"with name and validity", "+CCWA: \"+8613912345678\",145,1,\"Alice\",0", true,
         {"+8613912345678", 145, 1, "Alice", 0}},
        {"the answer to +CCWA=1,2", "+CCWA: 1,1", false, {}},
    };
    runCases(cases, [](const char* l, at::WaitingCall& o) { return at::parseCcwa(l, o); },
             at::WaitingCall{"untouched", 9, 9, "", 9});

    using V = std::vector<at::ServiceClassStatus>;
    const Case<Lines, V> query[] = {
        {"one line per class", answerLines("\r\n+CCWA: 1,1\r\n+CCWA: 0,4\r\n\r\nOK\r\n"), true, {{1, 1}, {0, 4}}},
        {"an unsolicited shape", {"+CCWA: \"+86139\",145,1"}, false, {}},
        {"no line", {}, false, {}},
    };
    runCases(query, [](const Lines& l, V& o) { return at::parseCcwaQuery(l, o); }, V{{9, 9}});
}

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
        {"no calls", answerLines("\r\nOK\r\n"), true, {}},
        {"call id 0", {"+CLCC: 0,0,0,0,0"}, false, {}},
        {"too few fields", {"+CLCC: 1,0,0"}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseClcc(l, o); },
             V{{9, 9, 9, 9, 9, "untouched", 9, ""}});
}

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
