/*
 * Reads the supplementary-service answers and builds the call-forwarding command. parseCcfcQuery
 * turns +CCFC lines into ForwardingLine records, which voiceForwarding then scans.
 * parseClassStatusForVoice reduces +CLCK or +CCWA lines straight to an on/off answer for voice.
 * The validators check the texts that forwardingCommand and the barring commands send. Both list
 * parsers reject more than kMaxServiceClassLines lines before reading any.
 */
#include "device/at/ParseServices.h"

#include "device/at/AtFields.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace at {
namespace {

// <class> is a sum of bits; 255 on some cards means every class.
bool isClass(int classx) { return classx >= 1 && classx <= 255; }

// A class sum such as 5 (bits 1 and 4) covers voice; 4 alone does not.
bool coversVoice(int classx) { return (classx & kVoiceClass) != 0; }

}  // namespace

bool parseCcfcQuery(std::span<const std::string> lines, std::vector<ForwardingLine>& out)
{
    if (lines.size() > kMaxServiceClassLines)
        return false;
    std::vector<ForwardingLine> r;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CCFC:");
        ForwardingLine l;
        if (!f || f->empty() || !(*f)[0].toInt(l.status) || l.status < 0 || l.status > 1)
            return false;
        if (!optionalInt(*f, 1, 7, l.classx) || !isClass(l.classx))
            return false;
        if (f->size() > 2 && !(*f)[2].empty() && !(*f)[2].toText(l.number))
            return false;
        // Field 6 is <time>. Fields 4 and 5, the subaddress and its type, are not read.
        if (!optionalInt(*f, 3, -1, l.type) || !optionalInt(*f, 6, -1, l.time))
            return false;
        r.push_back(std::move(l));
    }
    out = std::move(r);
    return true;
}

VoiceForwarding voiceForwarding(std::span<const ForwardingLine> lines)
{
    // The first active line that covers voice wins, and its number is returned even when empty.
    // Without such a line the result is inactive with no number.
    for (const ForwardingLine& l : lines)
        if (l.status == 1 && coversVoice(l.classx))
            return {true, l.number};
    return {};
}

std::optional<bool> parseClassStatusForVoice(std::span<const std::string> lines, std::string_view prefix)
{
    if (lines.size() > kMaxServiceClassLines)
        return std::nullopt;
    bool voice = false;
    // any records that at least one status line was read. No lines, or only call announcements,
    // give nullopt rather than off.
    bool any = false;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, prefix);
        if (!f || f->empty())
            return std::nullopt;
        // A waiting call's announcement (+CCWA: "<number>",<type>,...)
        // that came in the middle of the answer.
        if ((*f)[0].isQuoted())
            continue;
        int status = 0;
        int classx = 7;
        if (!(*f)[0].toInt(status) || status < 0 || status > 1 || !optionalInt(*f, 1, 7, classx) || !isClass(classx))
            return std::nullopt;
        any = true;
        voice = voice || (status == 1 && coversVoice(classx));
    }
    if (!any)
        return std::nullopt;
    return voice;
}

bool parseClirQuery(std::string_view line, bool& shown)
{
    const auto f = fieldsAfter(line, "+CLIR:");
    int n = 0;
    int m = 0;
    if (!f || f->size() < 2 || !(*f)[0].toInt(n) || !(*f)[1].toInt(m) || n < 0 || n > 2 || m < 0 || m > 4)
        return false;
    // m 1 is checked first, so +CLIR: 2,1 hides the number. +CLIR: 0,3 reaches the last branch and
    // also hides it, while +CLIR: 0,2 shows it.
    if (m == 1)
        shown = false;
    else if (n != 0)
        shown = n == 2;
    else
        shown = m != 3;
    return true;
}

bool isForwardingNumber(std::string_view number)
{
    if (number.empty() || number.size() > kMaxForwardingNumber || number == "+")
        return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c == '+' && i == 0))
            return false;
    }
    return true;
}

std::optional<std::string> forwardingCommand(int reason, int mode, std::string_view number, int classx,
                                             std::optional<int> time)
{
    if (reason < 0 || reason > 5 || !isClass(classx) || (time && (*time < 5 || *time > 30)))
        return std::nullopt;
    const std::string head = "AT+CCFC=" + std::to_string(reason) + ",";
    // An erasure ignores number and time. Reason 2 with class 1 gives AT+CCFC=2,4,,,1.
    if (mode == 4)
        return head + "4,,," + std::to_string(classx);
    if (mode != 3 || !isForwardingNumber(number))
        return std::nullopt;
    const int type = number.front() == '+' ? 145 : 129;
    std::string text = head + "3,\"" + std::string(number) + "\"," + std::to_string(type) + "," + std::to_string(classx);
    // Two empty parameters, the subaddress and its type, come before the time, making it the
    // eighth: AT+CCFC=2,3,"+123",145,1,,,20.
    if (time)
        text += ",,," + std::to_string(*time);
    return text;
}

bool isBarringFacility(std::string_view facility)
{
    static constexpr std::array<std::string_view, 8> facilities = {"AO", "OI", "OX", "AI", "IR", "AB", "AG", "AC"};
    return std::find(facilities.begin(), facilities.end(), facility) != facilities.end();
}

bool isBarringPassword(std::string_view password)
{
    return password.size() >= 4 && password.size() <= 8
           && std::all_of(password.begin(), password.end(),
                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace at
