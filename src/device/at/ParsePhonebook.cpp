/*
 * Reads the answers to the phonebook commands: the storage query, the entry lines and the test
 * form with its index range. Each parser builds its result in a local and assigns it to out only
 * after every field has passed, so a failed parse leaves out as it was.
 */
#include "device/at/ParsePhonebook.h"

#include "device/at/AtFields.h"

namespace at {
namespace {

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

}  // namespace

bool parseCpbsQuery(std::string_view line, PhonebookStorage& out)
{
    const auto f = fieldsAfter(line, "+CPBS:");
    PhonebookStorage s;
    if (!f || f->empty() || f->size() > 3 || !(*f)[0].toText(s.storage) || s.storage.empty())
        return false;
    // A line with used must also have total: "SM",5 fails because intAt rejects an index past the
    // end. A total below used is rejected too.
    if (f->size() >= 2 && (!intAt(*f, 1, s.used) || !intAt(*f, 2, s.total) || s.used < 0 || s.total < s.used))
        return false;
    out = std::move(s);
    return true;
}

bool parseCpbr(std::span<const std::string> lines, std::vector<PhonebookEntry>& out)
{
    std::vector<PhonebookEntry> r;
    // Every line must be a +CPBR entry, and one line without the prefix fails the whole list. An
    // empty span gives a successful empty list.
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CPBR:");
        PhonebookEntry e;
        // Newer modems add <hidden>, <group>, ... after <text>.
        if (!f || f->size() < 4 || !intAt(*f, 0, e.index) || e.index < 0)
            return false;
        if ((!(*f)[1].empty() && !(*f)[1].toText(e.number)) || !optionalInt(*f, 2, 129, e.type))
            return false;
        if (!(*f)[3].empty() && !(*f)[3].toText(e.text))
            return false;
        r.push_back(std::move(e));
    }
    out = std::move(r);
    return true;
}

bool parseCpbrTest(std::string_view line, PhonebookRange& out)
{
    const auto f = fieldsAfter(line, "+CPBR:");
    if (!f || f->empty())
        return false;
    PhonebookRange r;
    const Field& range = (*f)[0];
    // "(1-250)" as written in the standard; "1-250" bare on some modems.
    const Field* bounds = &range;
    if (range.isList()) {
        if (range.items.size() != 1)
            return false;
        bounds = &range.items[0];
    }
    if (!bounds->toRange(r.first, r.last) || r.first < 0)
        return false;
    if (!optionalInt(*f, 1, -1, r.numberLength) || !optionalInt(*f, 2, -1, r.textLength))
        return false;
    out = r;
    return true;
}

}  // namespace at
