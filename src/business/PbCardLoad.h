#pragma once

// Reads a phonebook of the card (the SIM's, or the card memory's) into the
// contact store without the window thread waiting: a slow card takes
// seconds over +CPBS, +CPBR=? and +CPBR=1,250. Each step is one request of
// the card client, asked from the completion of the one before: for the
// SIM first the field sizes of the PC, the SIM and the card memory (they
// bound what the SIM's list takes), then the phonebook read into the
// library and listed out. The limits and the store's list change on the
// window thread, and only from a load that was neither cancelled nor left
// by its owner: the windows read them at any time.

#include "business/CardClient.h"
#include "business/TBLSet.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class TBL_pb;

class PbCardLoad {
public:
    // Asked before each request of the card; false stops the load there
    // (the user cancelled its progress).
    using BeforeStep = std::function<bool()>;
    // The load's end: the code the store gives for it (0: loaded); nullopt
    // when BeforeStep stopped it.
    using Done = std::function<void(std::optional<std::uint16_t> code)>;

    PbCardLoad(TBL_pb& store, TBLSet& limits);
    PbCardLoad(const PbCardLoad&) = delete;
    PbCardLoad& operator=(const PbCardLoad&) = delete;

    // False, and nothing asked, while a load is under way.
    bool start(std::uint8_t storage, BeforeStep beforeStep, Done done);
    // The request under way is given up (its answer dropped) and nothing
    // further is asked; done is not called. Nothing has changed.
    void cancel();
    bool running() const { return running_; }

private:
    void askSizes(std::size_t next);
    void askBook();
    bool mayGoOn();
    void finish(std::optional<std::uint16_t> code);

    TBL_pb& store_;
    TBLSet& limits_;
    std::uint8_t storage_ = 0;
    TBLSet::Sizes sizes_;
    bool running_ = false;
    CardClient::Ticket ticket_ = 0;
    BeforeStep beforeStep_;
    Done done_;
    // The completions' receiver: a load whose owner is gone asks nothing
    // more and changes nothing.
    QObject context_;
};
