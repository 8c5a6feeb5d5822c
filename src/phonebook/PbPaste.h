#pragma once

// Pasting copied or cut contacts into a folder of the phonebook: into the
// PC (a group or the root) or the SIM. A SIM entry holds fewer numbers than
// a PC contact, so a contact going to the SIM becomes as many SIM entries
// of the same name as its numbers need. A cut contact leaves its storage
// only once it arrived whole, so a paste that stops (a full storage, the
// card gone, a cancel) loses nothing.
//
// Each write goes through the card client and the next one is asked from
// its completion: the window thread never waits for the card, and a stop
// is heard between two contacts.

#include "device/MecApi.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class TBL_pb;
class TBLSet;
struct PbWrite;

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

    // Asked once, before the first contact of the PC goes to the SIM: the
    // question is shown and `answered` told later (true: go on).
    using Answer = std::function<void(bool confirmed)>;
    using ConfirmToSim = std::function<void(Answer answered)>;
    // The share done, 0 to 100, after each contact (arrived or skipped);
    // false stops the paste there (the card went, the user cancelled).
    using Progress = std::function<bool(int percent)>;
    using Done = std::function<void(const PbPasteResult&)>;

    PbPaste(TBL_pb& store, TBLSet& limits);
    PbPaste(const PbPaste&) = delete;
    PbPaste& operator=(const PbPaste&) = delete;

    // The storage of a folder's tag: 300 the SIM, 200 the card, else the PC.
    static std::uint8_t storageOfTag(std::uint32_t tag);

    // Pastes the contacts as they are now (copies are taken). done gets the
    // result once the paste ended; from inside start when nothing was to be
    // written (no contact), and from the answer when the move to the SIM
    // was refused. False, and nothing done, while a paste is under way.
    bool start(std::vector<MEC_CONTACT_RECORD> contacts, bool cut, std::uint32_t folderTag,
               const ConfirmToSim& confirmToSim, Progress progress, Done done);
    bool running() const { return running_; }

private:
    std::uint32_t targetGroup(const MEC_CONTACT_RECORD& contact) const;
    int simNumberSlots() const;
    const MEC_CONTACT_RECORD& source() const { return contacts_[at_]; }
    void nextContact();
    // The first contact, once the move to the SIM was confirmed.
    void firstContactConfirmed(bool confirmed);
    // A cut within its storage: only the group changes, up to three tries.
    void askMove(const MEC_CONTACT_RECORD& moved);
    // One copy (or SIM entry) of the contact, up to three tries.
    void askEntry();
    void entryEnded(const PbWrite& write);
    // The numbers a SIM entry could not hold go on in further entries of
    // the same name; false when none is left.
    bool nextSimEntry();
    void arrived();
    void contactEnded();
    void finish();

    TBL_pb& store_;
    TBLSet& limits_;
    std::vector<MEC_CONTACT_RECORD> contacts_;
    bool cut_ = false;
    std::uint32_t folderTag_ = PcRootTag;
    std::uint8_t storage_ = 2;
    bool toSim_ = false;
    int slots_ = 5;
    std::size_t at_ = 0;
    MEC_CONTACT_RECORD entry_{};
    int nextNumber_ = 0;
    int attempt_ = 0;
    bool running_ = false;
    PbPasteResult result_;
    Progress progress_;
    Done done_;
    // The writes' answers come here: a paste whose window went asks nothing
    // more (the store still takes in what was written).
    QObject context_;
};
