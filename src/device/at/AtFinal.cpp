#include "device/at/AtFinal.h"

#include "device/at/AtFields.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace at {
namespace {

struct Verbose {
    int code;
    const char* text;
};

// TS 27.007 9.2.1 / 9.2.2.
constexpr Verbose kCmeTexts[] = {
    {0, "phone failure"},
    {1, "no connection to phone"},
    {2, "phone-adaptor link reserved"},
    {3, "operation not allowed"},
    {4, "operation not supported"},
    {5, "PH-SIM PIN required"},
    {6, "PH-FSIM PIN required"},
    {7, "PH-FSIM PUK required"},
    {10, "SIM not inserted"},
    {11, "SIM PIN required"},
    {12, "SIM PUK required"},
    {13, "SIM failure"},
    {14, "SIM busy"},
    {15, "SIM wrong"},
    {16, "incorrect password"},
    {17, "SIM PIN2 required"},
    {18, "SIM PUK2 required"},
    {20, "memory full"},
    {21, "invalid index"},
    {22, "not found"},
    {23, "memory failure"},
    {24, "text string too long"},
    {25, "invalid characters in text string"},
    {26, "dial string too long"},
    {27, "invalid characters in dial string"},
    {30, "no network service"},
    {31, "network timeout"},
    {32, "network not allowed - emergency calls only"},
    {40, "network personalization PIN required"},
    {41, "network personalization PUK required"},
    {42, "network subset personalization PIN required"},
    {43, "network subset personalization PUK required"},
    {44, "service provider personalization PIN required"},
    {45, "service provider personalization PUK required"},
    {46, "corporate personalization PIN required"},
    {47, "corporate personalization PUK required"},
    {48, "hidden key required"},
    {49, "EAP method not supported"},
    {50, "incorrect parameters"},
    {100, "unknown"},
    {103, "illegal MS"},
    {106, "illegal ME"},
    {107, "GPRS services not allowed"},
    {111, "PLMN not allowed"},
    {112, "location area not allowed"},
    {113, "roaming not allowed in this location area"},
    {132, "service option not supported"},
    {133, "requested service option not subscribed"},
    {134, "service option temporarily out of order"},
    {148, "unspecified GPRS error"},
    {149, "PDP authentication failure"},
    {150, "invalid mobile class"},
};

// TS 27.005 3.2.5.
constexpr Verbose kCmsTexts[] = {
    {300, "ME failure"},
    {301, "SMS service of ME reserved"},
    {302, "operation not allowed"},
    {303, "operation not supported"},
    {304, "invalid PDU mode parameter"},
    {305, "invalid text mode parameter"},
    {310, "SIM not inserted"},
    {311, "SIM PIN required"},
    {312, "PH-SIM PIN required"},
    {313, "SIM failure"},
    {314, "SIM busy"},
    {315, "SIM wrong"},
    {316, "SIM PUK required"},
    {317, "SIM PIN2 required"},
    {318, "SIM PUK2 required"},
    {320, "memory failure"},
    {321, "invalid memory index"},
    {322, "memory full"},
    {330, "SMSC address unknown"},
    {331, "no network service"},
    {332, "network timeout"},
    {340, "no +CNMA acknowledgement expected"},
    {500, "unknown error"},
};

// Compares ignoring case and every blank, so "SIM PIN  required" and
// "Sim pin required" both match.
bool sameWords(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && std::isspace(static_cast<unsigned char>(a[i])))
            ++i;
        while (j < b.size() && std::isspace(static_cast<unsigned char>(b[j])))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
        ++i;
        ++j;
    }
}

template <std::size_t N>
int lookup(const Verbose (&table)[N], std::string_view text)
{
    for (const auto& entry : table)
        if (sameWords(entry.text, text))
            return entry.code;
    return -1;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s)
{
    if (s.empty() || s.size() > 6)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

Final errorFinal(Outcome outcome, std::string_view rest, int (*fromText)(std::string_view))
{
    Final f;
    f.outcome = outcome;
    rest = trim(rest);
    if (allDigits(rest)) {
        f.code = std::atoi(std::string(rest).c_str());
    } else {
        f.code = fromText(rest);
        if (f.code < 0)
            f.text = std::string(rest);
    }
    return f;
}

// Words that end a command, matched against the whole line.
struct Word {
    const char* text;
    Outcome outcome;
    bool callProgress;
};
constexpr Word kWords[] = {
    {"OK", Outcome::Ok, false},
    {"ERROR", Outcome::Error, false},
    {"NO CARRIER", Outcome::NoCarrier, true},
    {"BUSY", Outcome::Busy, true},
    {"NO ANSWER", Outcome::NoAnswer, true},
    {"NO DIALTONE", Outcome::NoDialtone, true},
    // Some modems write it as two words.
    {"NO DIAL TONE", Outcome::NoDialtone, true},
};

}  // namespace

int cmeCodeFromText(std::string_view text) { return lookup(kCmeTexts, text); }
int cmsCodeFromText(std::string_view text) { return lookup(kCmsTexts, text); }

std::optional<Final> classifyFinal(std::string_view line)
{
    line = trim(line);
    if (hasPrefix(line, "+CME ERROR:"))
        return errorFinal(Outcome::CmeError, line.substr(11), cmeCodeFromText);
    if (hasPrefix(line, "+CMS ERROR:"))
        return errorFinal(Outcome::CmsError, line.substr(11), cmsCodeFromText);
    for (const auto& word : kWords) {
        if (line.size() == std::char_traits<char>::length(word.text) && hasPrefix(line, word.text)) {
            Final f;
            f.outcome = word.outcome;
            f.callProgress = word.callProgress;
            return f;
        }
    }
    // CONNECT, CONNECT 115200, CONNECT 3600000 ...; not CONNECTED or the like.
    if (hasPrefix(line, "CONNECT") && (line.size() == 7 || line[7] == ' ')) {
        Final f;
        f.outcome = Outcome::Connect;
        f.callProgress = true;
        f.text = std::string(trim(line.substr(7)));
        return f;
    }
    return std::nullopt;
}

}  // namespace at
