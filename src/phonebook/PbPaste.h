#pragma once

// Pasting copied or cut contacts into a folder of the phonebook: into the
// PC (a group or the root) or the SIM. A SIM entry holds fewer numbers than
// a PC contact, so a contact going to the SIM becomes as many SIM entries
// of the same name as its numbers need. A cut contact leaves its storage
// only once it arrived whole, so a paste that stops (a full storage) loses
// nothing.

#include "device/MecApi.h"

#include <cstdint>
#include <functional>
#include <vector>

class TBL_pb;
class TBLSet;

struct PbPasteResult {
    int pasted = 0;              // contacts that arrived
    std::uint16_t lastCode = 0;  // of the last failed store call
    bool refused = false;        // the user said no to the move to the SIM
    bool stopped = false;        // the progress said stop
};

class PbPaste {
public:
    static constexpr std::uint32_t PcRootTag = 100;
    static constexpr std::uint32_t CardRootTag = 200;
    static constexpr std::uint32_t SimRootTag = 300;
    static constexpr int Attempts = 3;

    // Asked once, before the first contact of the PC goes to the SIM.
    using ConfirmToSim = std::function<bool()>;
    // The share done, 0 to 100, after each contact (arrived or skipped);
    // false stops the paste there (the card went).
    using Progress = std::function<bool(int percent)>;

    PbPaste(TBL_pb& store, TBLSet& limits);

    // The storage of a folder's tag: 300 the SIM, 200 the card, else the PC.
    static std::uint8_t storageOfTag(std::uint32_t tag);

    PbPasteResult paste(const std::vector<const MEC_CONTACT_RECORD*>& contacts, bool cut, std::uint32_t folderTag,
                        const ConfirmToSim& confirmToSim, const Progress& progress);

private:
    std::uint32_t targetGroup(const MEC_CONTACT_RECORD& contact, std::uint32_t folderTag) const;
    // Adds the copy, up to three tries; 0, or the code that ended it.
    std::uint16_t addCopy(const MEC_CONTACT_RECORD& copy, std::uint8_t storage, std::uint32_t group);
    int simNumberSlots() const;

    TBL_pb& store_;
    TBLSet& limits_;
};
