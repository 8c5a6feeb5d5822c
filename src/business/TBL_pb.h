#pragma once

#include "business/PbLibrary.h"
#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QObject;
class TBLSet;

// One storage's list as the library hands it out, read where the library
// may wait (the card thread): its count, when it told one, the code of the
// walk's first read (13: none) and the contacts in the library's order.
struct PbListing {
    bool counted = false;
    std::uint32_t count = 0;
    std::uint16_t firstCode = 0;
    std::vector<MEC_CONTACT_RECORD> contacts;
};

// A phonebook of the card (the SIM or the card memory) read on the card
// thread: the library's load of it, its list, and the card memory's groups.
struct PbCardBook {
    std::uint8_t storage = pbstorage::Sim;
    std::uint16_t loadCode = 0;
    PbListing listing;  // read when the load succeeded
    std::uint16_t groupsCode = 0;
    std::optional<std::vector<MEC_GROUP_RECORD>> groups;  // the card memory's, when read
};

// The end of a write asked through the card client: the store's code, the
// record as it was written (fitted, with the index the library gave), and
// whether the store's list holds it now (removed, for a removal).
struct PbWrite {
    std::uint16_t code = 0;
    MEC_CONTACT_RECORD record{};
    bool stored = false;
};
using PbWriteDone = std::function<void(const PbWrite&)>;

// The contact store: the contacts and groups of the SIM, the card memory
// and the PC, kept in memory in step with the library, which holds the
// real data. Every change to memory follows a successful library call.
// Its lists are read and changed on the window thread only (it has no
// locks); what waits for the card runs on the card thread and is taken in
// from there by a completion.
class TBL_pb {
public:
    // Loads the PC's contacts, the three counts and the PC's groups; the
    // SIM and the card are loaded when the screens ask (PbCardLoad).
    TBL_pb(TBLSet& settings, PbLibrary library);
    ~TBL_pb();
    TBL_pb(const TBL_pb&) = delete;
    TBL_pb& operator=(const TBL_pb&) = delete;

    // --- contacts (TBL_pb.cpp, TBL_pb_edit.cpp) ---------------------------
    // The PC's contacts and groups read again (a restored backup); the
    // SIM and the card memory are read through readCardBook/takeCardBook,
    // so they answer 5003 here.
    std::uint16_t ReloadContacts(std::uint8_t storage);
    int ContactCount(std::uint8_t storage) const;
    // The storage's contacts in order: as the library listed them, then
    // those added since. A stored record stays valid until that contact is
    // removed or its storage reloaded. Null (13) at the end.
    const MEC_CONTACT_RECORD* FirstContact(std::uint8_t storage);
    const MEC_CONTACT_RECORD* NextContact(std::uint8_t storage);
    // The PC's contacts changed at once (the library's database does not
    // wait for the card); a contact of the SIM or the card memory answers
    // 5003 here and is written through requestAdd and the others.
    // record's storage byte names the target; it is fitted to the storage's
    // limits and receives the index the library gave. stored (may be null)
    // receives the stored copy. 4400 when full: the library is not asked.
    // A record of no known storage is ignored (0).
    std::uint16_t AddContact(MEC_CONTACT_RECORD* record, const MEC_CONTACT_RECORD** stored = nullptr);
    std::uint16_t AddContactCopy(const MEC_CONTACT_RECORD& record, std::uint8_t storage, std::uint32_t groupId,
                                 const MEC_CONTACT_RECORD** stored = nullptr);
    // Written back under its index and storage, fitted first.
    std::uint16_t UpdateContact(MEC_CONTACT_RECORD* record);
    // Only the record's index and storage count.
    std::uint16_t RemoveContact(const MEC_CONTACT_RECORD* record);
    // The first contact of record->storage with a number ending in the same
    // nine characters (both whole when shorter) is copied into record: 0;
    // 5 when there is none or nothing to look for.
    std::uint16_t FindContactByNumber(std::string_view number, MEC_CONTACT_RECORD* record) const;

    // Told before a storage's list is emptied to be read again (a restored
    // backup, the SIM read anew): its records are freed right after, so a
    // list on screen that points at them lets go of them here, whoever
    // asked for the reload. Called only while receiver exists.
    using ListClearing = std::function<void(std::uint8_t storage)>;
    void watchListClearing(QObject* receiver, ListClearing clearing);

    // --- writes through the card client (TBL_pb_requests.cpp) -------------
    // The same rules as above for every storage: fitted and checked for
    // room here, written by the library on the card thread, taken into the
    // list on the window thread. `done` follows from the event loop, never
    // from inside the call, and only while `receiver` exists (null: no
    // receiver to outlive); the list follows the library either way.
    void requestAdd(QObject* receiver, MEC_CONTACT_RECORD record, PbWriteDone done);
    void requestUpdate(QObject* receiver, MEC_CONTACT_RECORD record, PbWriteDone done);
    void requestRemove(QObject* receiver, std::uint32_t index, std::uint8_t storage, PbWriteDone done);

    // --- the card's phonebooks read (TBL_pb_edit.cpp) ---------------------
    // The library's load of a card storage and its list (card thread), and
    // the taking of it (window thread): the code ReloadContacts gave for
    // it. A failed load leaves the list as it was.
    static PbCardBook readCardBook(const PbLibrary& library, std::uint8_t storage);
    std::uint16_t takeCardBook(const PbCardBook& book);
    const PbLibrary& library() const { return library_; }

    // --- groups (TBL_pb_groups.cpp) ---------------------------------------
    // The storage's table and its count (0 for the card memory while its
    // first slot has no name); null for an unknown storage.
    const MEC_GROUP_RECORD* GroupTable(std::uint8_t storage, int* count) const;
    // Copies at most `room` groups into table; how many.
    int GroupTable(std::uint8_t storage, MEC_GROUP_RECORD* table, int room) const;
    // record gets the storage and id and an empty name, then the name: 0;
    // 13 when the storage has no such group (the SIM's has no name).
    std::uint16_t GroupName(std::uint32_t groupId, std::uint8_t storage, MEC_GROUP_RECORD* record) const;
    // A PC group; its id is given here (into record).
    std::uint16_t AddGroup(MEC_GROUP_RECORD* record);
    std::uint16_t RenameGroup(const MEC_GROUP_RECORD& record);
    // The group goes, its contacts stay.
    std::uint16_t RemoveGroup(std::uint32_t groupId, std::uint8_t storage);
    // Every PC contact of the group goes, one library call each; the group
    // stays. 13 when none belonged to it, else the first failed removal's
    // code (the others are still tried), else 0.
    std::uint16_t RemoveGroupMembers(std::uint32_t groupId, std::uint8_t storage);
    // The PC's next: one above the highest present, at least 2009; 0 for
    // the others.
    std::uint32_t NextGroupId(std::uint8_t storage) const;

private:
    struct Node {
        MEC_CONTACT_RECORD record;
        std::uint64_t order;  // grows with every append: list order without a walk
    };
    using ContactList = std::list<Node>;
    struct Contacts {
        ContactList list;
        ContactList::iterator cursor;  // the next one NextContact hands out
        int count = 0;
        std::uint64_t nextOrder = 0;
        // The nodes by the last nine characters of each of their numbers.
        std::unordered_map<std::string, std::vector<const Node*>> byNumber;
    };
    using LibraryWrite = std::function<MecCode(MEC_CONTACT_RECORD&)>;
    using TakeWritten = std::function<bool(const MEC_CONTACT_RECORD&)>;

    // A storage's list: read from the library, taken into memory
    // (TBL_pb_edit.cpp).
    static PbListing readListing(const PbLibrary& library, std::uint8_t storage);
    std::uint16_t takeListing(std::uint8_t storage, const PbListing& listing);
    std::uint16_t loadList(std::uint8_t storage) { return takeListing(storage, readListing(library_, storage)); }
    static std::vector<MEC_GROUP_RECORD> readGroups(const PbLibrary& library, std::uint8_t storage);
    void takeGroups(std::uint8_t storage, const std::vector<MEC_GROUP_RECORD>& groups);
    void loadGroups(std::uint8_t storage) { takeGroups(storage, readGroups(library_, storage)); }
    // The halves of a change around the library's call: fitting and the
    // check for room before, the list after.
    std::optional<std::uint16_t> prepareAdd(MEC_CONTACT_RECORD& record) const;
    void fit(MEC_CONTACT_RECORD& record) const;
    void takeAdded(const MEC_CONTACT_RECORD& record);
    bool takeUpdated(const MEC_CONTACT_RECORD& record);
    bool takeRemoved(std::uint32_t index, std::uint8_t storage);
    void requestWrite(QObject* receiver, const MEC_CONTACT_RECORD& record, LibraryWrite write, TakeWritten take,
                      PbWriteDone done);
    void append(std::uint8_t storage, const MEC_CONTACT_RECORD& record);
    void clearList(std::uint8_t storage);
    void indexNumbers(Contacts& c, const Node& node);
    void unindexNumbers(Contacts& c, const Node& node);
    ContactList::iterator findIndex(std::uint8_t storage, std::uint32_t index);
    std::uint16_t removeByIndex(std::uint32_t index, std::uint8_t storage);

    TBLSet& settings_;
    PbLibrary library_;
    std::array<Contacts, pbstorage::Count> contacts_;
    std::array<MEC_GROUP_RECORD, pbgroup::PcSlots> pcGroups_{};
    int pcGroupCount_ = 0;
    std::array<MEC_GROUP_RECORD, pbgroup::CardSlots> cardGroups_{};
    int cardGroupCount_ = 0;
    MEC_GROUP_RECORD simGroup_{};
    // The receiver of the store's own requests: what the library wrote is
    // taken in while the store exists, whoever asked. Behind a pointer: the
    // store's many readers need none of Qt's object machinery.
    std::unique_ptr<QObject> context_;
    struct ClearingWatch {
        QPointer<QObject> receiver;
        ListClearing clearing;
    };
    std::vector<ClearingWatch> clearingWatches_;
};

// The key numbers are compared by: the last nine characters, or the whole
// number when it is shorter.
std::string_view pbNumberKey(std::string_view number);
