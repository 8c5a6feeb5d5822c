// The indexed join of long messages against a plain, step-by-step join
// that searches and removes one record at a time, on generated lists full
// of what a storage can hold: duplicates, missing parts, one reference
// under several numbers, unread parts, entries joined before with parts
// missing or deleted.

#include "business/SmsMerge.h"
#include "business/TBL_sms.h"
#include "platform/RecordText.h"
#include "SmsRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// --- the plain join --------------------------------------------------------

int used(const SMS_RECORD& r)
{
    int n = 0;
    for (const SmsPartEntry& e : r.parts)
        n += e.present ? 1 : 0;
    return n;
}

void plainMerge(SmsList& list)
{
    SmsList scratch;
    for (const auto& q : list) {
        // 1. parts, and joined entries still missing parts
        if (!q->longMessage || q->totalParts == 0)
            continue;
        const int u = used(*q);
        if (!(u < q->totalParts && u != 5))
            continue;
        // 2. the first open entry of its kind without this index or part
        SMS_RECORD* r = nullptr;
        for (const auto& c : scratch) {
            if (std::strcmp(c->number, q->number) != 0 || c->reference != q->reference || c->folder != q->folder
                || c->totalParts != q->totalParts)
                continue;
            bool clash = false;
            for (const SmsPartEntry& e : c->parts)
                clash = clash || (e.present && (e.index == q->index || e.sequence == q->partNumber));
            const int cu = used(*c);
            if (clash || !(cu < c->totalParts && cu != 5))
                continue;
            r = c.get();
            break;
        }
        // 3. or a new one
        if (!r) {
            scratch.push_back(std::make_unique<SMS_RECORD>(*q));
            r = scratch.back().get();
            std::memset(r->text, 0, sizeof r->text);
        }
        // 4.
        if (q->status == 2)
            r->status = 2;
        // 5. entered once
        bool listed = false;
        for (const SmsPartEntry& e : r->parts)
            listed = listed || (e.present && e.index == q->index);
        for (SmsPartEntry& e : r->parts) {
            if (listed)
                break;
            if (!e.present) {
                e.index = q->index;
                e.present = 1;
                e.sequence = q->partNumber;
                break;
            }
        }
    }
    for (auto& r : scratch) {
        // 6. smallest part number first
        for (int n = 0; n < 5; ++n) {
            if (!r->parts[n].present)
                continue;
            int best = -1;
            for (int m = n + 1; m < 5; ++m) {
                if (r->parts[m].present && (best < 0 || r->parts[m].sequence <= r->parts[best].sequence))
                    best = m;
            }
            if (best >= 0 && r->parts[best].sequence < r->parts[n].sequence)
                std::swap(r->parts[n], r->parts[best]);
        }
        // 7. the parts' texts, and the parts out of the list
        for (const SmsPartEntry& e : r->parts) {
            if (!e.present)
                continue;
            for (auto it = list.begin(); it != list.end();) {
                if ((*it)->longMessage && (*it)->index == e.index) {
                    const std::size_t have = std::strlen(r->text);
                    const std::string_view add((*it)->text);
                    const std::size_t n = utf8PrefixLength(add, sizeof r->text - 1 - have);
                    std::memcpy(r->text + have, add.data(), n);
                    r->text[have + n] = '\0';
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // 8.
        list.push_back(std::move(r));
    }
}

// --- generated storages ----------------------------------------------------

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    SMS_RECORD record(bool longPart)
    {
        // A part delivered again: the same part at another place, or
        // another part number at the same place.
        if (longPart && !history_.empty() && chance(8)) {
            MEC_SMS_RECORD again = history_[static_cast<std::size_t>(pick(0, int(history_.size()) - 1))];
            if (chance(50))
                again.index = next_++;
            else
                again.partNumber = static_cast<std::uint8_t>(pick(1, std::max(1, int(again.totalParts))));
            return smsRecordFromDevice(again);
        }
        static const char* const numbers[] = {"10086", "+8613900000001", "+8613900000002", ""};
        static const char* const words[] = {"part ", "\xE4\xB8\xAD\xE6\x96\x87 ", "\xE2\x82\xAC", "x"};
        MEC_SMS_RECORD m{};
        // Mostly new places; now and then one already taken.
        m.index = chance(4) && next_ > 1 ? static_cast<std::uint16_t>(pick(1, next_ - 1)) : next_++;
        std::strcpy(m.originator, numbers[pick(0, 3)]);
        std::strcpy(m.destination, m.originator);
        m.status = static_cast<std::uint8_t>(chance(70) ? pick(1, 2) : pick(0, 5));
        m.storage = mecsms::Pc;
        std::string text;
        const int words_ = chance(5) ? 120 : pick(0, 6);  // some fill the joined field
        for (int i = 0; i < words_; ++i)
            text += words[pick(0, 3)];
        std::memcpy(m.text, text.data(), std::min(text.size(), sizeof m.text));
        if (longPart) {
            m.longMessage = 1;
            m.reference = static_cast<std::uint16_t>(pick(1, 4));
            m.totalParts = static_cast<std::uint8_t>(chance(3) ? pick(0, 8) : pick(2, 5));
            m.partNumber = static_cast<std::uint8_t>(chance(3) ? pick(0, 9) : pick(1, std::max(1, int(m.totalParts))));
        }
        if (longPart)
            history_.push_back(m);
        return smsRecordFromDevice(m);
    }

    SmsList storage(int count, int longPercent)
    {
        SmsList list;
        for (int i = 0; i < count; ++i)
            list.push_back(std::make_unique<SMS_RECORD>(record(chance(longPercent))));
        return list;
    }

    // Parts deleted from joined entries, as a failed removal leaves them.
    void dropParts(SmsList& list)
    {
        for (auto& r : list) {
            if (!isJoined(*r) || !chance(20))
                continue;
            r->parts[pick(0, 4)] = SmsPartEntry{};
            if (chance(50))
                r->index = static_cast<std::uint16_t>(pick(1, next_));
        }
    }

private:
    std::mt19937 random_;
    std::uint16_t next_ = 1;
    std::vector<MEC_SMS_RECORD> history_;
};

SmsList copyOf(const SmsList& list)
{
    SmsList out;
    for (const auto& r : list)
        out.push_back(std::make_unique<SMS_RECORD>(*r));
    return out;
}

std::string describe(const SMS_RECORD& r)
{
    std::string out = std::to_string(r.index) + " " + r.number + " ref " + std::to_string(r.reference) + " of "
        + std::to_string(r.totalParts) + " part " + std::to_string(r.partNumber) + " status "
        + std::to_string(r.status) + " folder " + std::to_string(r.folder) + " parts";
    for (const SmsPartEntry& e : r.parts)
        out += " " + std::to_string(e.present) + ":" + std::to_string(e.index) + "/" + std::to_string(e.sequence);
    return out + " text " + r.text + " date " + r.date;
}

void expectSame(const SmsList& got, const SmsList& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(describe(*got[i]), describe(*want[i])) << "at " << i;
}

TEST(SmsMerge, JoinsAsThePlainJoinDoes)
{
    int joinedSeen = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        SmsList fast = g.storage(400, 60);
        SmsList plain = copyOf(fast);
        // Joined once, parts deleted here and there, more parts arriving,
        // joined again.
        for (int round = 0; round < 3; ++round) {
            mergeLongMessages(fast);
            plainMerge(plain);
            expectSame(fast, plain);
            g.dropParts(fast);
            plain = copyOf(fast);
            SmsList more = g.storage(150, 80);
            for (auto& r : more) {
                plain.push_back(std::make_unique<SMS_RECORD>(*r));
                fast.push_back(std::move(r));
            }
        }
        for (const auto& r : fast)
            joinedSeen += usedParts(*r) > 1 ? 1 : 0;
    }
    EXPECT_GT(joinedSeen, 1000) << "the generated storages join plenty of parts";
}

TEST(SmsMerge, TenThousandPcMessagesJoinAsThePlainJoinDoes)
{
    // A quarter of them parts of long messages of two to five parts, some
    // parts missing, some unread.
    std::vector<MEC_SMS_RECORD> records;
    std::mt19937 random(7);
    std::uint16_t index = 1;
    std::uint16_t reference = 1;
    while (records.size() < 10000) {
        if (records.size() % 4 == 0) {
            const int total = 2 + int(random() % 4);
            const std::string number = "+86139" + std::to_string(random() % 50);
            for (int part = 1; part <= total; ++part) {
                if (random() % 10 == 0)
                    continue;
                records.push_back(devicePart(index++, number.c_str(), reference, std::uint8_t(total), std::uint8_t(part),
                                             "one part of a long message ", random() % 5 ? 1 : 2));
            }
            reference = std::uint16_t(reference % 255 + 1);
        } else {
            records.push_back(deviceMessage(index++, "+8613900000000", "a message of its own"));
        }
    }
    // Stored in arrival order, parts spread over the storage.
    std::shuffle(records.begin(), records.end(), random);

    // How fast this is, the PC load bench measures (bench/); here only the
    // result counts.
    TBL_sms store;
    for (const MEC_SMS_RECORD& r : records)
        store.StoreFromDevice(r);
    store.MergeLongMessages(mecsms::Pc);
    store.Recount(mecsms::Pc);

    SmsList plain;
    for (const MEC_SMS_RECORD& r : records)
        plain.push_back(std::make_unique<SMS_RECORD>(smsRecordFromDevice(r)));
    plainMerge(plain);

    const std::vector<SMS_RECORD> list = store.List(mecsms::Pc);
    ASSERT_EQ(list.size(), plain.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(describe(list[i]), describe(*plain[i]));
    EXPECT_EQ(store.FolderCount(0, mecsms::Pc), int(records.size())) << "every part counted once";
}

} // namespace
