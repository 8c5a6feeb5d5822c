#pragma once

#include "device/AbsentStorages.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class DeviceLibrary;

// The library's side of the short messages: what MEC_LoadMessages read for
// the First/Next walk of each storage, the message settings, where
// arriving messages go, and which card messages the program still counts
// as unread.
//
// A card has no command to mark a message unread, and reading one
// (+CMGL, +CMGR) marks it read in the card. So the library remembers
// which messages it found unread, or was told to mark unread, until it is
// told they are read: by storage, index and the message itself (a
// different message at the same index is not taken for it). The memory
// lasts as long as the library runs; after a restart the card's own
// status holds.
//
// Thread-safe: the operations run on the program's threads, the arrival
// reports on the library's event thread.
class CardMessages {
public:
    // The card's storage of a storage code: "SM" (0) or "ME" (1); empty
    // for any other code.
    static std::string cardStorage(std::uint8_t storage);
    // The storage code of a +CMTI/+CPMS memory name; -1 when unknown.
    static int storageCode(const std::string& name);

    // Held while a storage is selected and then used (MessageCommands).
    std::unique_lock<std::recursive_mutex> commandLock() { return std::unique_lock(commandLock_); }

    // A new port: the card's storage selection is unknown again.
    void newSession();
    // Whether the card's read/delete and write storages must be set to name
    // before a command on storage: false when they already are.
    bool needsSelection(const std::string& name);
    void selected(const std::string& name);
    void selectionUnknown();
    // The storages the card refused to select in this session.
    AbsentStorages& absent() { return absent_; }

    void setLoaded(std::uint8_t storage, std::vector<MEC_SMS_RECORD> records);
    // The walk: 13 at the end, or when nothing was loaded for the storage.
    MecCode first(std::uint8_t storage, MEC_SMS_RECORD* out);
    MecCode next(std::uint8_t storage, MEC_SMS_RECORD* out);

    // The program's view of a card message's read state; pdu identifies it.
    // Returns the status to report for the card's status.
    std::uint8_t viewStatus(std::uint8_t storage, std::uint16_t index, const std::string& pdu, std::uint8_t cardStatus);
    void markUnread(std::uint8_t storage, std::uint16_t index, const std::string& pdu);
    void markRead(std::uint8_t storage, std::uint16_t index);
    void forget(std::uint8_t storage, std::uint16_t index);

    void setConfig(const MecSmsConfig& config);
    MecSmsConfig config();
    // 0 the card's choice, 1 SIM, 2 PC.
    void setSaveLocation(std::uint8_t location);
    std::uint8_t saveLocation();

    void setCapacity(std::uint8_t storage, int capacity);
    int capacity(std::uint8_t storage);

private:
    struct Walk {
        std::vector<MEC_SMS_RECORD> records;
        std::size_t cursor = 0;
    };
    struct Unread {
        std::uint8_t storage;
        std::uint16_t index;
        std::size_t digest;
        bool operator<(const Unread& o) const
        {
            return std::tie(storage, index, digest) < std::tie(o.storage, o.index, o.digest);
        }
    };
    // Messages kept in mind at most: a card storage holds a few hundred.
    static constexpr std::size_t MaxUnread = 4096;

    std::recursive_mutex commandLock_;
    std::mutex lock_;
    AbsentStorages absent_;
    std::array<Walk, 3> walks_;
    std::set<Unread> unread_;
    std::string selectedStorage_;
    MecSmsConfig config_{};
    std::uint8_t saveLocation_ = 0;
    std::array<int, 3> capacity_{0, 0, 0};
};
