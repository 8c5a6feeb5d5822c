/*
 * Walks the given contacts one at a time: start stores the list and asks the first removal, and
 * each answer reports progress, then asks the next or finishes.
 */
#include "phonebook/PbRemoval.h"

#include "business/TBL_pb.h"

#include <utility>

PbRemoval::PbRemoval(TBL_pb& store) : store_(store) {}

bool PbRemoval::start(std::vector<MEC_CONTACT_RECORD> contacts, Progress progress, Done done)
{
    if (running_)
        return false;
    running_ = true;
    contacts_ = std::move(contacts);
    at_ = 0;
    progress_ = std::move(progress);
    done_ = std::move(done);
    askNext();
    return true;
}

void PbRemoval::askNext()
{
    if (at_ >= contacts_.size()) {
        finish();
        return;
    }
    const MEC_CONTACT_RECORD& contact = contacts_[at_];
    store_.requestRemove(&context_, contact.index, contact.storage, [this](const PbWrite& removal) {
        if (progress_ && !progress_(at_, removal)) {
            finish();
            return;
        }
        ++at_;
        askNext();
    });
}

void PbRemoval::finish()
{
    running_ = false;
    progress_ = nullptr;
    // Done is moved out before it runs, so a start made from inside done finds running_ false and
    // keeps its own done_.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done();
}
