// Joining the parts of long messages into one entry each.
//
// In list order, every part (and every joined entry still missing parts)
// finds the first entry under construction of the same number, reference,
// folder and total that is still open and holds neither its index nor its
// part number, or starts a new one. Then each new entry sorts its parts,
// takes the texts of the listed records of its parts in that order,
// removes those records and goes to the end of the list.
//
// A PC store holds tens of thousands of messages, so both halves are
// indexed: entries under construction by (number, reference, folder,
// total), listed long-message records by index, and the list is compacted
// once at the end instead of losing one record at a time.

#include "business/SmsMerge.h"

#include "device/MecApi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

bool isOpen(const SMS_RECORD& r)
{
    const int used = usedParts(r);
    return used < r.totalParts && used != SmsMaxParts;
}

bool holdsSequence(const SMS_RECORD& r, std::uint8_t sequence)
{
    for (const SmsPartEntry& e : r.parts) {
        if (e.present != 0 && e.sequence == sequence)
            return true;
    }
    return false;
}

std::string numberOf(const SMS_RECORD& r)
{
    return std::string(r.number, strnlen(r.number, sizeof r.number));
}

// A part already listed by index is not entered twice; a free entry's
// index means nothing.
void enterPart(SMS_RECORD& r, const SMS_RECORD& q)
{
    if (holdsIndex(r, q.index))
        return;
    for (SmsPartEntry& e : r.parts) {
        if (e.present == 0) {
            e = SmsPartEntry{q.index, 1, q.partNumber};
            return;
        }
    }
}

// Ascending by part number; free entries keep their places.
void sortParts(SMS_RECORD& r)
{
    for (int n = 0; n < SmsMaxParts; ++n) {
        if (r.parts[n].present == 0)
            continue;
        int best = -1;
        for (int m = n + 1; m < SmsMaxParts; ++m) {
            if (r.parts[m].present != 0 && (best < 0 || r.parts[m].sequence <= r.parts[best].sequence))
                best = m;
        }
        if (best >= 0 && r.parts[best].sequence < r.parts[n].sequence)
            std::swap(r.parts[n], r.parts[best]);
    }
}

struct GroupKey {
    std::string number;
    std::uint16_t reference;
    std::uint8_t folder;
    std::uint8_t total;
    bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const
    {
        const std::size_t h = std::hash<std::string>()(k.number);
        return h ^ (std::size_t(k.reference) << 16 | std::size_t(k.folder) << 8 | k.total) * 0x9E3779B97F4A7C15ull;
    }
};

// The entries under construction of one key, in the order they were made.
// For each part number, the entries before its mark are closed or hold
// that number already; both stay true, so a search never looks at them
// again and a storage full of copies of one part stays linear.
struct Group {
    std::vector<SMS_RECORD*> members;
    std::vector<std::pair<std::uint8_t, std::size_t>> marks;

    std::size_t& markFor(std::uint8_t sequence)
    {
        for (auto& m : marks) {
            if (m.first == sequence)
                return m.second;
        }
        marks.emplace_back(sequence, 0);
        return marks.back().second;
    }

    SMS_RECORD* find(const SMS_RECORD& q)
    {
        std::size_t& mark = markFor(q.partNumber);
        while (mark < members.size() && (!isOpen(*members[mark]) || holdsSequence(*members[mark], q.partNumber)))
            ++mark;
        for (std::size_t i = mark; i < members.size(); ++i) {
            SMS_RECORD* r = members[i];
            if (isOpen(*r) && !holdsSequence(*r, q.partNumber) && !holdsIndex(*r, q.index))
                return r;
        }
        return nullptr;
    }
};

} // namespace

void mergeLongMessages(SmsList& list)
{
    std::vector<std::unique_ptr<SMS_RECORD>> scratch;
    std::unordered_map<GroupKey, Group, GroupKeyHash> groups;
    for (const auto& q : list) {
        if (q->longMessage == 0 || q->totalParts == 0 || !isOpen(*q))
            continue;
        Group& group = groups[GroupKey{numberOf(*q), q->reference, q->folder, q->totalParts}];
        SMS_RECORD* r = group.find(*q);
        if (!r) {
            scratch.push_back(std::make_unique<SMS_RECORD>(*q));
            r = scratch.back().get();
            r->text[0] = '\0';
            group.members.push_back(r);
        }
        if (q->status == mecsms::StatusUnread)
            r->status = mecsms::StatusUnread;
        enterPart(*r, *q);
    }
    if (scratch.empty())
        return;

    // Listed long-message records by index, in list order.
    std::unordered_map<std::uint16_t, std::vector<std::size_t>> byIndex;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->longMessage != 0)
            byIndex[list[i]->index].push_back(i);
    }
    for (auto& r : scratch) {
        sortParts(*r);
        for (const SmsPartEntry& e : r->parts) {
            if (e.present == 0)
                continue;
            const auto found = byIndex.find(e.index);
            if (found == byIndex.end())
                continue;
            for (std::size_t at : found->second) {
                appendSmsText(*r, list[at]->text);
                list[at].reset();
            }
            found->second.clear();
        }
        // The new entry is listed from here on: a later one may take it in.
        byIndex[r->index].push_back(list.size());
        list.push_back(std::move(r));
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}
