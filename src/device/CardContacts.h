#pragma once

#include "device/AbsentStorages.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The library's side of the phonebooks: what MEC_LoadContacts read of the
// SIM (0) and the card memory (1), kept for the First/Next walk and for
// choosing the place of a new entry, and each phonebook's index range and
// field lengths as +CPBR=? gives them. The PC's phonebook lives in the
// database. Thread-safe.
class CardContacts {
public:
    struct Range {
        int first = 1;
        int last = 0;          // 0: unknown
        int numberLength = 0;  // digits
        int textLength = 0;    // bytes of a name as the SIM keeps it
    };

    // Held while a phonebook is selected and then used.
    std::unique_lock<std::recursive_mutex> commandLock() { return std::unique_lock(commandLock_); }

    void setLoaded(std::uint8_t storage, std::vector<MEC_CONTACT_RECORD> records, const Range& range);
    bool loaded(std::uint8_t storage);
    std::uint32_t count(std::uint8_t storage);
    std::optional<Range> range(std::uint8_t storage);
    void setRange(std::uint8_t storage, const Range& range);

    MecCode first(std::uint8_t storage, MEC_CONTACT_RECORD* out);
    MecCode next(std::uint8_t storage, MEC_CONTACT_RECORD* out);

    // The first free index of a loaded phonebook; 0 when it is full.
    int firstFree(std::uint8_t storage);
    // Keeps the loaded list in step with a write or a delete.
    void written(const MEC_CONTACT_RECORD& record);
    void removed(std::uint8_t storage, std::uint32_t index);
    // A new port: nothing read before counts.
    void newSession();
    // The phonebooks the card refused to select in this session.
    AbsentStorages& absent() { return absent_; }

private:
    struct Book {
        bool loaded = false;
        std::optional<Range> range;
        std::vector<MEC_CONTACT_RECORD> records;  // by index
        std::size_t cursor = 0;
    };
    std::recursive_mutex commandLock_;
    std::mutex lock_;
    std::array<Book, 2> books_;
    AbsentStorages absent_;
};
