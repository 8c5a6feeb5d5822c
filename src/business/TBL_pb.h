#pragma once

#include "business/PbLibrary.h"
#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TBLSet;

// The contact store: the contacts and groups of the SIM, the card memory
// and the PC, kept in memory in step with the library, which holds the
// real data. Every change to memory follows a successful library call.
// Called on the window thread only; it has no locks.
class TBL_pb {
public:
    // Loads the PC's contacts, the three counts and the PC's groups; the
    // SIM and the card are loaded when the screens ask (ReloadContacts).
    TBL_pb(TBLSet& settings, PbLibrary library);
    TBL_pb(const TBL_pb&) = delete;
    TBL_pb& operator=(const TBL_pb&) = delete;

    // --- contacts (TBL_pb.cpp, TBL_pb_edit.cpp) ---------------------------
    std::uint16_t ReloadContacts(std::uint8_t storage);
    int ContactCount(std::uint8_t storage) const;
    // The storage's contacts in order: as the library listed them, then
    // those added since. A stored record stays valid until that contact is
    // removed or its storage reloaded. Null (13) at the end.
    const MEC_CONTACT_RECORD* FirstContact(std::uint8_t storage);
    const MEC_CONTACT_RECORD* NextContact(std::uint8_t storage);
    // record's storage byte names the target; it is fitted to the storage's
    // limits and receives the index the library gave. stored (may be null)
    // receives the stored copy. 4400/4401/4402 when full: the library is
    // not asked. A record of no known storage is ignored (0).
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

    // The list walk of a storage loaded into the library (TBL_pb_edit.cpp).
    std::uint16_t loadList(std::uint8_t storage);
    void loadGroups(std::uint8_t storage);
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
};

// The key numbers are compared by: the last nine characters, or the whole
// number when it is shorter.
std::string_view pbNumberKey(std::string_view number);
