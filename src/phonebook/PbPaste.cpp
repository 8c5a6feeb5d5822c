#include "phonebook/PbPaste.h"

#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"

#include <algorithm>
#include <cstring>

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
    const int slots = limits_.FieldLimitsFor(pbstorage::Sim, pblimit::KindSingleByte).entry[pblimit::NumberSlots];
    return std::clamp(slots, 1, 5);
}

std::uint32_t PbPaste::targetGroup(const MEC_CONTACT_RECORD& contact, std::uint32_t folderTag) const
{
    if (folderTag != PcRootTag && folderTag != SimRootTag && folderTag != CardRootTag)
        return folderTag;
    // A contact from the SIM or the card has no PC group to keep.
    if (folderTag == PcRootTag && contact.storage != pbstorage::Pc) {
        int groups = 0;
        store_.GroupTable(pbstorage::Pc, &groups);
        if (groups > 0)
            return 0;
    }
    return contact.groupId;
}

std::uint16_t PbPaste::addCopy(const MEC_CONTACT_RECORD& copy, std::uint8_t storage, std::uint32_t group)
{
    std::uint16_t code = 0;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const MEC_CONTACT_RECORD* stored = nullptr;
        code = store_.AddContactCopy(copy, storage, group, &stored);
        if (stored)
            return 0;
        if (isFullCode(code))
            return code;
    }
    return code == 0 ? pbresult::NotFound : code;
}

PbPasteResult PbPaste::paste(const std::vector<const MEC_CONTACT_RECORD*>& contacts, bool cut, std::uint32_t folderTag,
                             const ConfirmToSim& confirmToSim, const Progress& progress)
{
    PbPasteResult result;
    const std::uint8_t storage = storageOfTag(folderTag);
    const bool toSim = folderTag == SimRootTag;
    const int slots = toSim ? simNumberSlots() : 5;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const MEC_CONTACT_RECORD& source = *contacts[i];
        if (toSim && i == 0 && source.storage == pbstorage::Pc && confirmToSim && !confirmToSim()) {
            result.refused = true;
            break;
        }
        const std::uint32_t group = targetGroup(source, folderTag);
        if (cut && source.storage == storage) {
            // Within its storage a cut contact only changes its group.
            MEC_CONTACT_RECORD moved = source;
            moved.groupId = group;
            std::uint16_t code = 0;
            for (int attempt = 0; attempt < Attempts; ++attempt)
                if ((code = store_.UpdateContact(&moved)) == 0)
                    break;
            if (code != 0) {
                result.lastCode = code;
                break;
            }
            ++result.pasted;
        } else {
            MEC_CONTACT_RECORD copy = source;
            clearNumbersFrom(copy, slots);
            std::uint16_t code = addCopy(copy, storage, group);
            // The numbers a SIM entry could not hold go on in further
            // entries of the same name.
            for (int next = slots; code == 0 && toSim && next < 5;) {
                clearNumbersFrom(copy, 0);
                int taken = 0;
                for (; next < 5 && taken < slots; ++next)
                    if (source.numbers[next].number[0] != '\0')
                        std::memcpy(copy.numbers[taken++].number, source.numbers[next].number,
                                    sizeof copy.numbers[0].number);
                if (taken > 0)
                    code = addCopy(copy, storage, group);
            }
            if (code == 0) {
                if (cut)
                    store_.RemoveContact(&source);
                ++result.pasted;
            } else {
                result.lastCode = code;
                if (isFullCode(code))
                    break;
                // This contact is skipped, the others go on.
            }
        }
        if (progress && !progress(static_cast<int>((i + 1) * 100 / contacts.size()))) {
            result.stopped = true;
            break;
        }
    }
    return result;
}
