// The contact writes the windows ask for: the library's call runs on the
// card thread (a SIM write waits for the card, sometimes for seconds), the
// store's list takes the result on the window thread.

#include "business/CardClient.h"
#include "business/TBL_pb.h"
#include "device/MecCodes.h"

#include <QPointer>

#include <utility>

void TBL_pb::requestWrite(QObject* receiver, const MEC_CONTACT_RECORD& record, LibraryWrite write, TakeWritten take,
                          PbWriteDone done)
{
    // The store's own context receives the answer, not the window: once the
    // library wrote, the list must follow, even when the window that asked
    // has closed meanwhile. The window only hears of it while it is there.
    const bool hasReceiver = receiver != nullptr;
    const QPointer<QObject> to(receiver);
    cardClient().request(
        context_.get(),
        [write = std::move(write), record = MEC_CONTACT_RECORD(record)]() mutable {
            const MecCode code = write(record);
            return std::pair{code, record};
        },
        [this, hasReceiver, to, take = std::move(take), done = std::move(done)](std::pair<MecCode, MEC_CONTACT_RECORD> result) {
            PbWrite written{result.first, result.second, false};
            if (written.code == mec::Ok && take)
                written.stored = take(written.record);
            if (done && (!hasReceiver || to))
                done(written);
        });
}

void TBL_pb::requestAdd(QObject* receiver, MEC_CONTACT_RECORD record, PbWriteDone done)
{
    // Refused here, the answer still comes through the client: in its turn,
    // after what was asked before.
    if (!isValidPbStorage(record.storage)) {
        requestWrite(receiver, record, [](MEC_CONTACT_RECORD&) { return MecCode{pbresult::Ok}; }, {}, std::move(done));
        return;
    }
    if (const auto refused = prepareAdd(record)) {
        requestWrite(receiver, record, [code = *refused](MEC_CONTACT_RECORD&) { return MecCode{code}; }, {},
                     std::move(done));
        return;
    }
    requestWrite(
        receiver, record, [add = library_.newContact](MEC_CONTACT_RECORD& r) { return add(&r); },
        [this](const MEC_CONTACT_RECORD& added) {
            takeAdded(added);
            return true;
        },
        std::move(done));
}

void TBL_pb::requestUpdate(QObject* receiver, MEC_CONTACT_RECORD record, PbWriteDone done)
{
    if (!isValidPbStorage(record.storage)) {
        requestWrite(receiver, record, [](MEC_CONTACT_RECORD&) { return MecCode{pbresult::NoMore}; }, {},
                     std::move(done));
        return;
    }
    fit(record);
    requestWrite(
        receiver, record, [set = library_.setContact](MEC_CONTACT_RECORD& r) { return set(r.index, &r); },
        [this](const MEC_CONTACT_RECORD& updated) { return takeUpdated(updated); }, std::move(done));
}

void TBL_pb::requestRemove(QObject* receiver, std::uint32_t index, std::uint8_t storage, PbWriteDone done)
{
    MEC_CONTACT_RECORD record{};
    record.index = index;
    record.storage = storage;
    if (!isValidPbStorage(storage)) {
        requestWrite(receiver, record, [](MEC_CONTACT_RECORD&) { return MecCode{pbresult::NoMore}; }, {},
                     std::move(done));
        return;
    }
    requestWrite(
        receiver, record, [remove = library_.deleteContact](MEC_CONTACT_RECORD& r) { return remove(r.index, r.storage); },
        [this](const MEC_CONTACT_RECORD& removed) { return takeRemoved(removed.index, removed.storage); },
        std::move(done));
}
