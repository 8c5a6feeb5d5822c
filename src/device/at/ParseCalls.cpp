/*
 * Turns call, audio and supplementary-service lines into the structs of ParseCalls.h, with field
 * splitting left to fieldsAfter. Each parser fills a local value and assigns out only at the very
 * end, so a false return leaves the caller's value as it was. +CLIP and +CCWA share callerNumber
 * for the leading number and type, and applyValidity to blank a withheld number. The multi-line
 * answers (+CCWA query, +CLCC) fail as a whole when any one line is bad.
 */
#include "device/at/ParseCalls.h"

#include "device/at/AtFields.h"

#include <algorithm>

namespace at {
namespace {

// A field past the end fails here, unlike textAt, so intAt is used only for fields that are
// required.
bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

bool textAt(const Fields& f, std::size_t i, std::string& out)
{
    // An absent or empty field is empty text and succeeds; only a present field that toText
    // rejects fails.
    if (i >= f.size() || f[i].empty()) {
        out.clear();
        return true;
    }
    return f[i].toText(out);
}

// A type of address (TS 24.008 10.5.4.7) always has its top bit set.
bool isAddressType(int type) { return type >= 128 && type <= 255; }

// The <number>,<type> pair that opens +CLIP and +CCWA reports.
bool callerNumber(const Fields& f, std::string& number, int& type)
{
    std::string n;
    int t = -1;
    // With no fields at all (a bare "+CLIP:") every check is skipped: the number stays empty and
    // the type becomes 129.
    if (!f.empty()) {
        const Field& first = f[0];
        if (first.isList())
            return false;
        // A negative type other than -1 fails.
        if (!optionalInt(f, 1, -1, t) || (t != -1 && t < 0))
            return false;
        // A bare first field is a number only with a type of address
        // behind it; "0,1" is the answer to +CLIP? or +CCWA=1,2.
        if (first.kind == Field::Kind::Value && !isAddressType(t))
            return false;
        // An empty quoted number leaves n empty; the type check above has already passed.
        if (!first.empty())
            n = first.text;
    }
    number = std::move(n);
    // Without a type, "+123" gets 145 and "0123" or an empty number gets 129; a type that was
    // given is kept as it is.
    type = t != -1 ? t : (!number.empty() && number.front() == '+' ? 145 : 129);
    return true;
}

// A withheld or unavailable number is no number, whatever the card put in
// the field ("Private", "Unknown" on some).
void applyValidity(std::string& number, int validity)
{
    if (validity == 1 || validity == 2)
        number.clear();
}

// The type of a +CRING line, quoted on some cards.
std::string ringType(std::string_view line)
{
    const auto f = fieldsAfter(line, "+CRING:");
    std::string type;
    // An empty result covers a line that is not +CRING or a type that cannot be read, and
    // isVoiceRing then answers false.
    if (!f || f->empty() || !(*f)[0].toText(type))
        return {};
    return type;
}

}  // namespace

bool parseClip(std::string_view line, CallerId& out)
{
    const auto f = fieldsAfter(line, "+CLIP:");
    CallerId c;
    // Fields 2 and 3 (subaddress and its type) are skipped; alpha is field 4 and validity field 5.
    if (!f || !callerNumber(*f, c.number, c.type) || !textAt(*f, 4, c.alpha) || !optionalInt(*f, 5, -1, c.validity))
        return false;
    applyValidity(c.number, c.validity);
    out = std::move(c);
    return true;
}

bool parseCcwa(std::string_view line, WaitingCall& out)
{
    const auto f = fieldsAfter(line, "+CCWA:");
    WaitingCall w;
    // In +CCWA the class is field 2 and sits before alpha (3) and validity (4).
    if (!f || !callerNumber(*f, w.number, w.type) || !optionalInt(*f, 2, 1, w.classx) || !textAt(*f, 3, w.alpha)
        || !optionalInt(*f, 4, -1, w.validity))
        return false;
    applyValidity(w.number, w.validity);
    out = std::move(w);
    return true;
}

bool parseCcwaQuery(std::span<const std::string> lines, std::vector<ServiceClassStatus>& out)
{
    std::vector<ServiceClassStatus> r;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CCWA:");
        ServiceClassStatus s;
        // Each line must have exactly two fields, with a status of 0 or 1.
        if (!f || f->size() != 2 || !intAt(*f, 0, s.status) || !intAt(*f, 1, s.classx) || s.status < 0 || s.status > 1)
            return false;
        r.push_back(s);
    }
    // No lines at all is a failure here, while parseClcc accepts an empty list.
    if (r.empty())
        return false;
    out = std::move(r);
    return true;
}

bool isVoiceRing(std::string_view line)
{
    // Trailing blanks are trimmed so "RING " still matches; the comparison ignores case.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (equalsNoCase(line, "RING"))
        return true;
    const std::string type = ringType(line);
    // The prefix test also takes "VOICE/..." and "ALT VOICE/..." forms.
    return hasPrefix(type, "VOICE") || hasPrefix(type, "ALT VOICE");
}

bool parseClcc(std::span<const std::string> lines, std::vector<CurrentCall>& out)
{
    std::vector<CurrentCall> r;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CLCC:");
        CurrentCall c;
        if (!f || f->size() < 5 || !intAt(*f, 0, c.id) || !intAt(*f, 1, c.dir) || !intAt(*f, 2, c.stat)
            || !intAt(*f, 3, c.mode) || !intAt(*f, 4, c.mpty))
            return false;
        // mode and mpty are not range-checked; only id, dir and stat are.
        if (c.id < 1 || c.dir < 0 || c.dir > 1 || c.stat < 0 || c.stat > 7)
            return false;
        // Number, type and alpha may be absent; fields from 8 on are ignored.
        if (!textAt(*f, 5, c.number) || !optionalInt(*f, 6, -1, c.type) || !textAt(*f, 7, c.alpha))
            return false;
        r.push_back(std::move(c));
    }
    out = std::move(r);
    return true;
}

bool parseClvlQuery(std::string_view line, int& level)
{
    const auto f = fieldsAfter(line, "+CLVL:");
    int v = 0;
    // Only negative levels are refused; there is no upper bound.
    if (!f || f->empty() || !intAt(*f, 0, v) || v < 0)
        return false;
    level = v;
    return true;
}

bool parseClvlTest(std::string_view line, LevelRange& out)
{
    const auto f = fieldsAfter(line, "+CLVL:");
    if (!f || f->size() != 1)
        return false;
    // "(0-5)", "(0,1,2,3)" or, on a few cards, "0-5" without brackets.
    const Fields items = (*f)[0].isList() ? (*f)[0].items : *f;
    if (items.empty())
        return false;
    // The starting values lose to any real item: min takes the smallest first and max the largest
    // last across items, so "(0-5)" gives 0 and 5.
    LevelRange range{0x7FFFFFFF, -1};
    for (const Field& item : items) {
        int first = 0, last = 0;
        if (!item.toRange(first, last) || first < 0)
            return false;
        range.min = std::min(range.min, first);
        range.max = std::max(range.max, last);
    }
    out = range;
    return true;
}

bool parseCmutQuery(std::string_view line, bool& muted)
{
    const auto f = fieldsAfter(line, "+CMUT:");
    int v = -1;
    // Anything other than 0 or 1 fails rather than counting as muted.
    if (!f || f->empty() || !intAt(*f, 0, v) || v < 0 || v > 1)
        return false;
    muted = v == 1;
    return true;
}

bool parseCusd(std::string_view line, Ussd& out)
{
    const auto f = fieldsAfter(line, "+CUSD:");
    Ussd u;
    // At most three fields, with m from 0 to 5; str and dcs are optional.
    if (!f || f->empty() || f->size() > 3 || !intAt(*f, 0, u.m) || u.m < 0 || u.m > 5)
        return false;
    if (!textAt(*f, 1, u.str) || !optionalInt(*f, 2, -1, u.dcs))
        return false;
    out = std::move(u);
    return true;
}

}  // namespace at
