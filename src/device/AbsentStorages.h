#pragma once

#include "device/at/AtTypes.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

// The storages of the SIM (0) and the card memory (1) a card turned out not
// to have: it refused to select them. Such a storage is not asked for again
// until the card goes (or is put back): a card without card memory would
// otherwise be asked every few seconds for as long as the program runs.
// Thread-safe.
class AbsentStorages {
public:
    bool absent(std::uint8_t storage) const;
    // Notes the storage absent after the card refused `command` with
    // `result`; logged the first time. what: "message storage ME".
    void note(std::uint8_t storage, const std::string& what, const std::string& command, const at::AtResult& result);
    void forget();

private:
    mutable std::mutex lock_;
    std::array<bool, 2> absent_{};
};

// Whether the card's answer to selecting a storage says it has none: a
// refusal (ERROR, +CME ERROR, +CMS ERROR) that is not about the SIM's state
// (not inserted, a code wanted, busy), which passes.
bool refusesStorage(const at::AtResult& result);
