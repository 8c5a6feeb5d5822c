/*
 * Tests of the trace helpers. maskSecrets hides PIN, PUK, lock and context passwords in command
 * lines. TraceLines frames raw traffic into lines, masks them, names control bytes and cuts long
 * lines.
 */
#include "device/at/TraceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TraceText, CodesAreMaskedWhereverTheyAppear)
{
    // Each code becomes four asterisks whatever its length, in quotes or not, in any case, and
    // behind other chained commands. A line cut inside a code masks what is there. Queries, test
    // forms, answers and commands without a password pass unchanged.
    struct Case {
        const char* what;
        const char* line;
        const char* shown;
    } const cases[] = {
        {"PIN", "AT+CPIN=\"1234\"", "AT+CPIN=\"****\""},
        {"PUK and new PIN", "AT+CPIN=\"12345678\",\"4321\"", "AT+CPIN=\"****\",\"****\""},
        {"unquoted PIN", "AT+CPIN=1234", "AT+CPIN=****"},
        {"lower case", "at+cpin=\"1234\"", "at+cpin=\"****\""},
        {"PIN2", "AT+CPIN2=\"5678\"", "AT+CPIN2=\"****\""},
        {"lock with its password", "AT+CLCK=\"SC\",1,\"1234\"", "AT+CLCK=\"SC\",1,\"****\""},
        {"lock with password and class", "AT+CLCK=\"AO\",1,\"0000\",1", "AT+CLCK=\"AO\",1,\"****\",1"},
        {"network unlock code", "AT+CLCK=\"PN\",0,\"3141592653589793\"", "AT+CLCK=\"PN\",0,\"****\""},
        {"password change", "AT+CPWD=\"SC\",\"1234\",\"5678\"", "AT+CPWD=\"SC\",\"****\",\"****\""},
        {"behind other commands", "ATE0;+CMEE=1;+CPIN=\"1234\";+CREG?", "ATE0;+CMEE=1;+CPIN=\"****\";+CREG?"},
        {"two codes on one line", "AT+CPIN=\"1234\";+CPWD=\"SC\",\"1234\",\"9999\"",
         "AT+CPIN=\"****\";+CPWD=\"SC\",\"****\",\"****\""},
        {"line cut inside the code", "AT+CPIN=\"12", "AT+CPIN=\"****"},
        {"line cut after the code's start", "AT+CLCK=\"SC\",1,\"98", "AT+CLCK=\"SC\",1,\"****"},
        {"a ';' inside the quotes", "AT+CPIN=\"12;4\"", "AT+CPIN=\"****\""},
        {"context password", "AT+CGAUTH=1,1,\"user\",\"secret\"", "AT+CGAUTH=1,1,\"user\",\"****\""},
        // Nothing secret in these.
        {"PIN query", "AT+CPIN?", "AT+CPIN?"},
        {"PIN test form", "AT+CPIN=?", "AT+CPIN=?"},
        {"PIN state", "+CPIN: SIM PIN", "+CPIN: SIM PIN"},
        {"attempts", "AT+CPINR=\"SIM PIN\"", "AT+CPINR=\"SIM PIN\""},
        {"attempts answer", "+CPINR: \"SIM PIN\",3,3", "+CPINR: \"SIM PIN\",3,3"},
        {"lock query", "AT+CLCK=\"SC\",2", "AT+CLCK=\"SC\",2"},
        {"lock answer", "+CLCK: 1", "+CLCK: 1"},
        {"lock test form", "AT+CLCK=?", "AT+CLCK=?"},
        {"no context authentication", "AT+CGAUTH=1,0", "AT+CGAUTH=1,0"},
        {"PDU at the prompt", "0011000B915121551532F40000AA0AE8329BFD4697D9EC37",
         "0011000B915121551532F40000AA0AE8329BFD4697D9EC37"},
        {"other commands", "AT+CMGS=23", "AT+CMGS=23"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at::maskSecrets(c.line), c.shown) << c.what;
}

// Feeds one chunk and collects the lines it completes. A partial line stays buffered in trace for
// the next call.
std::vector<std::string> traced(at::TraceLines& trace, std::string_view bytes)
{
    std::vector<std::string> lines;
    trace.feed(bytes, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

TEST(TraceText, LinesAreFramedMaskedAndBounded)
{
    at::TraceLines toCard;
    // Toward the card a CR ends a line, and Ctrl-Z and Esc each end one too, shown as names in
    // angle brackets.
    EXPECT_EQ(traced(toCard, "AT+CPIN=\"1234\"\r"), std::vector<std::string>{"AT+CPIN=\"****\""});
    EXPECT_EQ(traced(toCard, "0011000B91\x1a"), std::vector<std::string>{"0011000B91<Ctrl-Z>"});
    EXPECT_EQ(traced(toCard, "\x1b"), std::vector<std::string>{"<Esc>"});

    at::TraceLines fromCard;
    // A code split over two reads is still masked: the line is masked whole.
    EXPECT_TRUE(traced(fromCard, "AT+CPIN=\"12").empty());
    // The empty piece between CR and LF yields no line, so only the masked command and OK come
    // out.
    EXPECT_EQ(traced(fromCard, "34\"\r\r\nOK\r\n"), (std::vector<std::string>{"AT+CPIN=\"****\"", "OK"}));
    EXPECT_EQ(traced(fromCard, "\r\n> "), std::vector<std::string>{"> "}) << "the prompt stands alone";
    // Non-printable bytes are shown as \x escapes with upper-case hex.
    EXPECT_EQ(traced(fromCard, "\r\nab\x01\xff\r\n"), std::vector<std::string>{"ab\\x01\\xFF"});

    // A card's 4 KB line: the first bytes and a count of the rest.
    const std::string longLine(4096, 'A');
    const std::vector<std::string> shown = traced(fromCard, longLine + "\r\n");
    ASSERT_EQ(shown.size(), 1u);
    // The expected text implies kMaxShown is 400: 4096 bytes minus the 400 shown leaves the 3696
    // counted, and the whole stays under 450 characters.
    EXPECT_EQ(shown[0], std::string(at::TraceLines::kMaxShown, 'A') + " ... (3696 more bytes)");
    EXPECT_LT(shown[0].size(), 450u);
    // A PIN past the shown part never shows at all.
    const std::vector<std::string> late = traced(fromCard, std::string(500, 'B') + "AT+CPIN=\"1234\"\r");
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].find("1234"), std::string::npos);
}

} // namespace
