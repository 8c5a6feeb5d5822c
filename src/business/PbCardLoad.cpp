#include "business/PbCardLoad.h"

#include "business/TBL_pb.h"

#include <array>
#include <utility>

PbCardLoad::PbCardLoad(TBL_pb& store, TBLSet& limits) : store_(store), limits_(limits) {}

bool PbCardLoad::start(std::uint8_t storage, BeforeStep beforeStep, Done done)
{
    if (running_)
        return false;
    running_ = true;
    storage_ = storage;
    sizes_ = TBLSet::Sizes{};
    beforeStep_ = std::move(beforeStep);
    done_ = std::move(done);
    // The SIM's list is bounded by the limits read with it, as the store
    // always read them; the card memory's load reads none.
    if (storage == pbstorage::Sim)
        askSizes(0);
    else
        askBook();
    return true;
}

void PbCardLoad::cancel()
{
    if (!running_)
        return;
    running_ = false;
    cardClient().cancel(ticket_);
    beforeStep_ = nullptr;
    done_ = nullptr;
}

bool PbCardLoad::mayGoOn()
{
    // A copy: the owner may cancel, and so clear beforeStep_, from inside it.
    const BeforeStep beforeStep = beforeStep_;
    if (beforeStep && !beforeStep()) {
        finish(std::nullopt);
        return false;
    }
    // BeforeStep may have cancelled the load itself.
    return running_;
}

void PbCardLoad::askSizes(std::size_t next)
{
    if (!mayGoOn())
        return;
    // One storage a request, in the order the library always asked them,
    // so that a cancel is heard between two of them.
    const std::uint8_t storage = TBLSet::kAllStorages[next];
    if (next == 0)
        sizes_.asked = limits_.stamp();
    ticket_ = cardClient().request(
        &context_,
        [query = limits_.query(), storage] { return TBLSet::readSizes(query, std::array<std::uint8_t, 1>{storage}); },
        [this, next, storage](const TBLSet::Sizes& read) {
            sizes_.sizes[storage] = read.sizes[storage];
            sizes_.codes[storage] = read.codes[storage];
            if (next + 1 < TBLSet::kAllStorages.size()) {
                askSizes(next + 1);
                return;
            }
            // A card that could not tell keeps zero limits, as before; the
            // load goes on whatever the sizes' code.
            limits_.takeSizes(sizes_);
            askBook();
        });
}

void PbCardLoad::askBook()
{
    if (!mayGoOn())
        return;
    ticket_ = cardClient().request(
        &context_, [library = store_.library(), storage = storage_] { return TBL_pb::readCardBook(library, storage); },
        [this](const PbCardBook& book) { finish(store_.takeCardBook(book)); });
}

void PbCardLoad::finish(std::optional<std::uint16_t> code)
{
    if (!running_)
        return;
    running_ = false;
    beforeStep_ = nullptr;
    // The owner may start the next load, or go, from inside done.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(code);
}
