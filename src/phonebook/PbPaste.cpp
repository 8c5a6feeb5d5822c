/*
 * Runs a paste as a chain of asynchronous store requests. start sets up the state, each request's
 * completion calls the next step, and finish hands the result to done. For each contact, a cut
 * within its own storage is a single update; anything else adds a copy, split over several SIM
 * entries when needed, and a cut then removes the source. contacts_, at_, entry_, nextNumber_ and
 * attempt_ carry the state from one completion to the next.
 */
#include "phonebook/PbPaste.h"

#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
bool isFullCode(std::uint16_t code)
{
    return code == pbresult::PcFull || code == pbresult::CardFull || code == pbresult::SimFull;
}

void clearNumbersFrom(MEC_CONTACT_RECORD& record, int first)
{
    for (int slot = std::max(first, 0); slot < 5; ++slot)
        std::memset(record.numbers[slot].number, 0, sizeof record.numbers[slot].number);
}
} // namespace

PbPaste::PbPaste(TBL_pb& store, TBLSet& limits) : store_(store), limits_(limits) {}

std::uint8_t PbPaste::storageOfTag(std::uint32_t tag)
{
    return tag == SimRootTag ? pbstorage::Sim : tag == CardRootTag ? pbstorage::Card : pbstorage::Pc;
}

int PbPaste::simNumberSlots() const
{
    const int perEntry = limits_.FieldLimitsFor(pbstorage::Sim, pblimit::KindSingleByte).entry[pblimit::NumberSlots];
    return std::clamp(perEntry, 1, 5);
}

std::uint32_t PbPaste::targetGroup(const MEC_CONTACT_RECORD& contact) const
{
    // Any tag other than the three roots names a PC group, and the contact goes into it.
    if (folderTag_ != PcRootTag && folderTag_ != SimRootTag && folderTag_ != CardRootTag)
        return folderTag_;
    // A contact from the SIM or the card has no PC group to keep.
    if (folderTag_ == PcRootTag && contact.storage != pbstorage::Pc) {
        int groups = 0;
        store_.GroupTable(pbstorage::Pc, &groups);
        // Group 0 is used only when the PC has groups; with none, the contact keeps its own group
        // id.
        if (groups > 0)
            return 0;
    }
    return contact.groupId;
}

bool PbPaste::start(std::vector<MEC_CONTACT_RECORD> contacts, bool cut, std::uint32_t folderTag,
                    const ConfirmToSim& confirmToSim, Progress progress, Done done)
{
    if (running_)
        return false;
    running_ = true;
    contacts_ = std::move(contacts);
    cut_ = cut;
    folderTag_ = folderTag;
    storage_ = storageOfTag(folderTag);
    toSim_ = folderTag == SimRootTag;
    slots_ = toSim_ ? simNumberSlots() : 5;
    at_ = 0;
    result_ = PbPasteResult{};
    progress_ = std::move(progress);
    done_ = std::move(done);
    // Asked only when the first contact comes from the PC. With no contacts, or no question to
    // ask, the paste goes straight on.
    if (toSim_ && !contacts_.empty() && source().storage == pbstorage::Pc && confirmToSim) {
        // The answer comes later; a paste whose window went is not told it.
        confirmToSim([alive = QPointer<QObject>(&context_), this](bool confirmed) {
            if (alive)
                firstContactConfirmed(confirmed);
        });
        return true;
    }
    nextContact();
    return true;
}

void PbPaste::firstContactConfirmed(bool confirmed)
{
    if (!confirmed) {
        result_.refused = true;
        finish();
        return;
    }
    nextContact();
}

void PbPaste::nextContact()
{
    if (at_ >= contacts_.size()) {
        finish();
        return;
    }
    attempt_ = 0;
    // A cut within the same storage only changes the record's group in place, with no add or
    // remove.
    if (cut_ && source().storage == storage_) {
        MEC_CONTACT_RECORD moved = source();
        moved.groupId = targetGroup(source());
        askMove(moved);
        return;
    }
    entry_ = source();
    entry_.storage = storage_;
    entry_.groupId = targetGroup(source());
    // The first entry holds the numbers of slots 0 to slots_-1, empty ones included. nextNumber_
    // marks where further SIM entries go on.
    clearNumbersFrom(entry_, slots_);
    nextNumber_ = slots_;
    askEntry();
}

void PbPaste::askMove(const MEC_CONTACT_RECORD& moved)
{
    // moved is captured by value, so a retry sends the same record again after this call has
    // returned.
    store_.requestUpdate(&context_, moved, [this, moved](const PbWrite& write) {
        if (write.code == pbresult::Ok) {
            ++result_.pasted;
            contactEnded();
        } else if (++attempt_ < Attempts) {
            askMove(moved);
        } else {
            // A move that fails ends the paste: the next would fail alike.
            result_.lastCode = write.code;
            finish();
        }
    });
}

void PbPaste::askEntry()
{
    store_.requestAdd(&context_, entry_, [this](const PbWrite& write) { entryEnded(write); });
}

void PbPaste::entryEnded(const PbWrite& write)
{
    if (write.stored) {
        if (!nextSimEntry())
            arrived();
        return;
    }
    // A full storage is not retried, since the next write would fail the same way.
    if (!isFullCode(write.code) && ++attempt_ < Attempts) {
        askEntry();
        return;
    }
    // A write that reports Ok but stored nothing is recorded as NotFound.
    result_.lastCode = write.code == pbresult::Ok ? pbresult::NotFound : write.code;
    if (isFullCode(write.code)) {
        finish();
        return;
    }
    // This contact is skipped, the others go on.
    contactEnded();
}

bool PbPaste::nextSimEntry()
{
    if (!toSim_)
        return false;
    while (nextNumber_ < 5) {
        clearNumbersFrom(entry_, 0);
        int taken = 0;
        // E.g. with slots_ 2 and numbers in slots 0, 1 and 3, the first entry took 0 and 1. This
        // loop then puts slot 3 alone into a second entry, and at the next call it finds nothing
        // left.
        for (; nextNumber_ < 5 && taken < slots_; ++nextNumber_)
            if (source().numbers[nextNumber_].number[0] != '\0')
                std::memcpy(entry_.numbers[taken++].number, source().numbers[nextNumber_].number,
                            sizeof entry_.numbers[0].number);
        if (taken > 0) {
            attempt_ = 0;
            askEntry();
            return true;
        }
    }
    return false;
}

void PbPaste::arrived()
{
    ++result_.pasted;
    if (!cut_) {
        contactEnded();
        return;
    }
    // Only now, with every entry on the other side, does the contact leave.
    store_.requestRemove(&context_, source().index, source().storage, [this](const PbWrite&) { contactEnded(); });
}

void PbPaste::contactEnded()
{
    // E.g. three contacts report 33, 66 and 100; a false answer stops the paste before the next
    // contact.
    if (progress_ && !progress_(static_cast<int>((at_ + 1) * 100 / contacts_.size()))) {
        result_.stopped = true;
        finish();
        return;
    }
    ++at_;
    nextContact();
}

void PbPaste::finish()
{
    running_ = false;
    progress_ = nullptr;
    // The owner may start another paste from inside done.
    Done done = std::move(done_);
    // done_ is cleared before the call, so a paste started from inside done keeps the done it was
    // given.
    done_ = nullptr;
    if (done)
        done(result_);
}
