#pragma once

// Deleting the chosen contacts one after another: each removal goes through
// the card client and the next is asked from its completion, so a stop (the
// card gone, a cancel) is heard between two contacts.

#include "device/MecApi.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

class TBL_pb;
struct PbWrite;

class PbRemoval {
public:
    // After each contact, removed or not: its place in the list given and
    // the removal's end; false stops there.
    using Progress = std::function<bool(std::size_t position, const PbWrite& removal)>;
    using Done = std::function<void()>;

    explicit PbRemoval(TBL_pb& store);
    PbRemoval(const PbRemoval&) = delete;
    PbRemoval& operator=(const PbRemoval&) = delete;

    // Removes the contacts (only their index and storage count). done comes
    // once it ended; from inside start when there was none. False, and
    // nothing done, while a removal is under way.
    bool start(std::vector<MEC_CONTACT_RECORD> contacts, Progress progress, Done done);
    bool running() const { return running_; }

private:
    void askNext();
    void finish();

    TBL_pb& store_;
    std::vector<MEC_CONTACT_RECORD> contacts_;
    std::size_t at_ = 0;
    bool running_ = false;
    Progress progress_;
    Done done_;
    QObject context_;  // the answers' receiver: gone with the window
};
