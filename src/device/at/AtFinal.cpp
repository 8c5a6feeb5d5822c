/*
 * Recognises the lines that end an AT command and turns them into a Final. classifyFinal first
 * trims the line. It then tries the +CME ERROR: and +CMS ERROR: prefixes; errorFinal reads the
 * rest either as a number or as a verbose text, which it looks up in the ErrorTexts.h tables
 * ignoring blanks and case. Next come the fixed words of kWords, which must match the whole line,
 * and then CONNECT with an optional rate. Any other line is not a final result.
 */
#include "device/at/AtFinal.h"

#include "device/at/AtFields.h"
#include "device/at/ErrorTexts.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace at {
namespace {

// Compares ignoring case and every blank, so "SIM PIN  required" and
// "Sim pin required" both match.
bool sameWords(std::string_view a, std::string_view b)
{
    // Blanks are skipped on both sides before each comparison, so no blank counts in either text,
    // even one inside a word.
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && std::isspace(static_cast<unsigned char>(a[i])))
            ++i;
        while (j < b.size() && std::isspace(static_cast<unsigned char>(b[j])))
            ++j;
        // The texts are equal only when both run out together; if one ends first, the other still
        // has characters left.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
        ++i;
        ++j;
    }
}

template <std::size_t N>
int lookup(const ErrorText (&table)[N], std::string_view text)
{
    // The first entry whose text matches wins; the result is -1 when none matches.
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
    // At most six digits keep atoi within int.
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
    // A numeric rest such as "10" becomes code 10. Otherwise the text is looked up, and only an
    // unknown text is kept in text, so the caller still has the card's words.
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

int cmeCodeFromText(std::string_view text) { return lookup(kCmeErrorTexts, text); }
int cmsCodeFromText(std::string_view text) { return lookup(kCmsErrorTexts, text); }

std::optional<Final> classifyFinal(std::string_view line)
{
    line = trim(line);
    if (hasPrefix(line, "+CME ERROR:"))
        return errorFinal(Outcome::CmeError, line.substr(11), cmeCodeFromText);
    if (hasPrefix(line, "+CMS ERROR:"))
        return errorFinal(Outcome::CmsError, line.substr(11), cmsCodeFromText);
    for (const auto& word : kWords) {
        // Equal length plus a matching prefix means the whole trimmed line is the word, ignoring
        // case: "ok" matches, "OKAY" does not.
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
