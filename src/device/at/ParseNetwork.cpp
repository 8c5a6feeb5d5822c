#include "device/at/ParseNetwork.h"

#include "device/at/AtFields.h"

namespace at {
namespace {

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

// The prefix of a registration line: +CREG:, +CGREG: or +CEREG:.
std::optional<Fields> registrationFields(std::string_view line)
{
    for (const char* prefix : {"+CREG:", "+CGREG:", "+CEREG:"})
        if (hasPrefix(line, prefix))
            return fieldsAfter(line, prefix);
    return std::nullopt;
}

}  // namespace

bool parseCreg(std::string_view line, CregSource source, Creg& out)
{
    // +CEREG=4/5 adds the power saving timers: at most 11 fields are read.
    const auto fields = registrationFields(line);
    if (!fields || fields->empty() || fields->size() > 11)
        return false;
    const Fields& f = *fields;

    // Where <stat> sits: after <n> in the answer to "?", first in the
    // unsolicited code. A quoted <lac> tells the truth whatever the source:
    // modems that repeat <n> in the unsolicited code, and ones that leave it
    // out of the answer.
    std::size_t statAt = source == CregSource::Query ? 1 : 0;
    if (f.size() >= 3 && f[1].isQuoted())
        statAt = 0;
    else if (f.size() >= 4 && f[2].isQuoted())
        statAt = 1;
    else if (source == CregSource::Query && f.size() == 1)
        statAt = 0;  // a modem that answers "+CREG: 1" to the query
    else if (source == CregSource::Unsolicited && f.size() == 2)
        statAt = 1;  // n,stat sent unsolicited after +CREG=1 by some modems

    Creg r;
    if (statAt == 1 && !intAt(f, 0, r.n))
        return false;
    if (!intAt(f, statAt, r.stat) || r.stat < 0 || r.stat > 11)
        return false;
    // After <act> +CGREG has <rac> and +CEREG its causes and timers; not
    // needed here. A lone field after <stat> is no location: an emulator
    // answers "+CREG?" with "1,0,1" before its network is up, whatever <n>
    // was set to. <n> and <stat> are read, the stray field is dropped.
    const std::size_t rest = f.size() - statAt - 1;
    if (rest >= 2) {
        // Empty <lac>,<ci> (bare or "",""): registered nowhere yet.
        if (!f[statAt + 1].text.empty() || !f[statAt + 2].text.empty()) {
            if (!f[statAt + 1].toHex(r.lac) || !f[statAt + 2].toHex(r.ci))
                return false;
            r.hasLocation = true;
        }
    }
    if (rest >= 3 && !optionalInt(f, statAt + 3, -1, r.act))
        return false;
    out = r;
    return true;
}

bool parseCopsQuery(std::string_view line, Cops& out)
{
    const auto fields = fieldsAfter(line, "+COPS:");
    if (!fields || fields->empty() || fields->size() > 4)
        return false;
    const Fields& f = *fields;
    Cops r;
    if (!intAt(f, 0, r.mode) || r.mode < 0 || r.mode > 4)
        return false;
    if (f.size() >= 2) {
        if (!optionalInt(f, 1, -1, r.format))
            return false;
        // The operator is quoted as the standard says, or bare on some
        // modems; a numeric one may come as a number.
        if (f.size() >= 3 && !f[2].empty() && !f[2].toText(r.oper))
            return false;
        if (!optionalInt(f, 3, -1, r.act))
            return false;
    }
    out = r;
    return true;
}

bool parseCopsTest(std::string_view line, std::vector<CopsEntry>& out)
{
    const auto fields = fieldsAfter(line, "+COPS:");
    if (!fields)
        return false;
    std::vector<CopsEntry> entries;
    for (const Field& field : *fields) {
        // The operators come first; an empty field separates them from the
        // lists of supported modes and formats, which are not operators.
        if (field.empty())
            break;
        if (!field.isList())
            return false;
        const Fields& e = field.items;
        // "(0-4)", "(0,1,2,3,4)": the trailing lists, from a modem that
        // leaves out the empty separator. An operator has a quoted name.
        const bool named = e.size() >= 4 && (e[1].isQuoted() || e[2].isQuoted() || e[3].isQuoted());
        if (!named || e.size() > 5)
            break;
        CopsEntry entry;
        if (!e[0].toInt(entry.stat) || entry.stat < 0 || entry.stat > 3)
            return false;
        if ((!e[1].empty() && !e[1].toText(entry.longName)) || (!e[2].empty() && !e[2].toText(entry.shortName))
            || (!e[3].empty() && !e[3].toText(entry.numeric)))
            return false;
        if (!optionalInt(e, 4, -1, entry.act))
            return false;
        entries.push_back(std::move(entry));
    }
    out = std::move(entries);
    return true;
}

namespace {
// The fields of a +WS46 answer, with or without its prefix.
std::optional<Fields> ws46Fields(std::string_view line)
{
    if (hasPrefix(line, "+WS46:"))
        return fieldsAfter(line, "+WS46:");
    return splitFields(line);
}
}  // namespace

bool parseWs46(std::string_view line, int& n)
{
    const auto f = ws46Fields(line);
    int v = 0;
    if (!f || f->size() != 1 || !intAt(*f, 0, v) || v < 0)
        return false;
    n = v;
    return true;
}

bool parseWs46Test(std::string_view line, std::vector<int>& values)
{
    const auto f = ws46Fields(line);
    if (!f || f->empty())
        return false;
    // "(12,22,25)" as the standard writes it; some modems leave out the
    // brackets or give ranges.
    const Fields& items = (f->size() == 1 && (*f)[0].isList()) ? (*f)[0].items : *f;
    std::vector<int> v;
    for (const Field& item : items) {
        int first = 0, last = 0;
        if (!item.toRange(first, last) || last - first > 100)
            return false;
        for (int i = first; i <= last; ++i)
            v.push_back(i);
    }
    if (v.empty())
        return false;
    values = std::move(v);
    return true;
}

bool parseSyscfg(std::string_view line, Syscfg& out)
{
    const auto f = fieldsAfter(line, "^SYSCFG:");
    if (!f || f->size() != 5)
        return false;
    Syscfg r;
    if (!intAt(*f, 0, r.mode) || !intAt(*f, 1, r.order) || !(*f)[2].toText(r.band) || !intAt(*f, 3, r.roam)
        || !intAt(*f, 4, r.domain) || r.roam < 0 || r.roam > 2)
        return false;
    out = r;
    return true;
}

}  // namespace at
