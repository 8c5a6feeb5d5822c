/*
 * Reads status and identification answers. Numeric answers are split with fieldsAfter, checked for
 * field count and range, and written out only once every check has passed. Identification answers
 * are read as raw text through trimmed and parseIdentification, which parseCgsn and parseCimi
 * reuse with their own prefixes.
 */
#include "device/at/ParseGeneral.h"

#include "device/at/AtFields.h"

namespace at {
namespace {

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s, std::size_t min, std::size_t max)
{
    // Both bounds are inclusive: with 6 and 15, lengths 6 through 15 pass.
    if (s.size() < min || s.size() > max)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

bool parseCsq(std::string_view line, Csq& out)
{
    const auto f = fieldsAfter(line, "+CSQ:");
    int rssi = 0, ber = 0;
    if (!f || f->size() != 2 || !intAt(*f, 0, rssi) || !intAt(*f, 1, ber))
        return false;
    // 99 is taken for either value alongside the normal ranges, so "+CSQ: 99,99" parses.
    if (!((rssi >= 0 && rssi <= 31) || rssi == 99) || !((ber >= 0 && ber <= 7) || ber == 99))
        return false;
    out = {rssi, ber};
    return true;
}

bool parseCbc(std::string_view line, Cbc& out)
{
    const auto f = fieldsAfter(line, "+CBC:");
    int bcs = 0, bcl = 0;
    // Fields after the second are ignored, unlike +CSQ, which requires exactly two.
    if (!f || f->size() < 2 || !intAt(*f, 0, bcs) || !intAt(*f, 1, bcl))
        return false;
    if (bcs < 0 || bcs > 3 || bcl < 0 || bcl > 100)
        return false;
    out = {bcs, bcl};
    return true;
}

bool parseCfunQuery(std::string_view line, int& fun)
{
    const auto f = fieldsAfter(line, "+CFUN:");
    int v = 0;
    // Only the first field is read; later fields are ignored.
    if (!f || f->empty() || !intAt(*f, 0, v) || v < 0)
        return false;
    fun = v;
    return true;
}

bool parseCscs(std::string_view line, std::string& charset)
{
    const auto f = fieldsAfter(line, "+CSCS:");
    std::string v;
    // Exactly one non-empty charset name is required.
    if (!f || f->size() != 1 || !(*f)[0].toText(v) || v.empty())
        return false;
    charset = v;
    return true;
}

bool parseIdentification(std::span<const std::string> lines, std::string_view prefix, std::string& out)
{
    for (const auto& raw : lines) {
        std::string_view line = trimmed(raw);
        // Blank lines are skipped; the first line with content decides the result.
        if (line.empty())
            continue;
        // The prefix is removed only when present, and the rest is trimmed again, so "+CGSN: 12"
        // leaves "12".
        if (!prefix.empty() && hasPrefix(line, prefix))
            line = trimmed(line.substr(prefix.size()));
        // Some modems quote it: +CGMR: "V1.0.2"
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        // A line that was only the prefix or "" fails at once rather than trying the following
        // lines.
        if (line.empty())
            return false;
        out = std::string(line);
        return true;
    }
    return false;
}

bool parseCgsn(std::span<const std::string> lines, std::string& imei)
{
    // No digit check, so a hexadecimal MEID or "0" passes through unchanged.
    return parseIdentification(lines, "+CGSN:", imei);
}

bool parseCimi(std::span<const std::string> lines, std::string& imsi)
{
    std::string v;
    // A 15-digit answer passes; a 5-digit one or one with a letter fails.
    if (!parseIdentification(lines, "+CIMI:", v) || !allDigits(v, 6, 15))
        return false;
    imsi = v;
    return true;
}

}  // namespace at
