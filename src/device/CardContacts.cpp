/*
 * Keeps the SIM book (0) and the card book (1) as record lists sorted by index. setLoaded replaces
 * a whole book, first() and next() walk it with a cursor, and firstFree() finds the lowest unused
 * index in the book's range. written() and removed() keep the list in step with later changes.
 * lock_ guards every book. An out-of-range storage gives BadArgument, 0, nullopt or no change.
 */
#include "device/CardContacts.h"

#include "device/MecCodes.h"

#include <algorithm>

void CardContacts::setLoaded(std::uint8_t storage, std::vector<MEC_CONTACT_RECORD> records, const Range& range)
{
    if (storage >= books_.size())
        return;
    // Sorted before the lock is taken. firstFree's early break and written's lower_bound both rely
    // on index order.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::lock_guard guard(lock_);
    Book& book = books_[storage];
    book.loaded = true;
    book.range = range;
    book.records = std::move(records);
    // A new load restarts any walk in progress.
    book.cursor = 0;
}

bool CardContacts::loaded(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    return storage < books_.size() && books_[storage].loaded;
}

std::uint32_t CardContacts::count(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    return storage < books_.size() ? static_cast<std::uint32_t>(books_[storage].records.size()) : 0;
}

std::optional<CardContacts::Range> CardContacts::range(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    return storage < books_.size() ? books_[storage].range : std::nullopt;
}

void CardContacts::setRange(std::uint8_t storage, const Range& range)
{
    std::lock_guard guard(lock_);
    if (storage < books_.size())
        books_[storage].range = range;
}

MecCode CardContacts::first(std::uint8_t storage, MEC_CONTACT_RECORD* out)
{
    // The size check needs no lock because books_ has a fixed size.
    if (storage >= books_.size())
        return mec::BadArgument;
    {
        std::lock_guard guard(lock_);
        // The lock is released before next() is called. next() takes the same non-recursive mutex,
        // so holding it here would deadlock.
        books_[storage].cursor = 0;
    }
    return next(storage, out);
}

MecCode CardContacts::next(std::uint8_t storage, MEC_CONTACT_RECORD* out)
{
    if (storage >= books_.size())
        return mec::BadArgument;
    std::lock_guard guard(lock_);
    Book& book = books_[storage];
    if (book.cursor >= book.records.size())
        return mec::NoRecord;
    *out = book.records[book.cursor++];
    return mec::Ok;
}

int CardContacts::firstFree(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    if (storage >= books_.size() || !books_[storage].range)
        return 0;
    const Book& book = books_[storage];
    // Steps over the sorted indexes while they are contiguous. With range first 1 and records 1, 2
    // and 4, candidate goes 1 to 2 to 3, then 4 > 3 stops the scan, so the result is 3. Indexes
    // below first are neither matched nor counted.
    int candidate = book.range->first;
    for (const MEC_CONTACT_RECORD& r : book.records) {
        if (static_cast<int>(r.index) > candidate)
            break;
        if (static_cast<int>(r.index) == candidate)
            ++candidate;
    }
    // A book filled from first to last pushes candidate past last, so it reports 0 (full).
    return candidate <= book.range->last ? candidate : 0;
}

void CardContacts::written(const MEC_CONTACT_RECORD& record)
{
    std::lock_guard guard(lock_);
    if (record.storage >= books_.size())
        return;
    auto& records = books_[record.storage].records;
    // Insert or replace at the sorted position, so one record per index stays in order for
    // firstFree.
    const auto at = std::lower_bound(records.begin(), records.end(), record.index,
                                     [](const auto& r, std::uint32_t index) { return r.index < index; });
    if (at != records.end() && at->index == record.index)
        *at = record;
    else
        records.insert(at, record);
}

void CardContacts::removed(std::uint8_t storage, std::uint32_t index)
{
    std::lock_guard guard(lock_);
    if (storage >= books_.size())
        return;
    // Removes every record with that index.
    std::erase_if(books_[storage].records, [&](const auto& r) { return r.index == index; });
}

void CardContacts::newSession()
{
    absent_.forget();
    std::lock_guard guard(lock_);
    // Every book returns to unloaded with no known range.
    books_ = {};
}
