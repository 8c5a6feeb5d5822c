#pragma once

// The contact store's card requests asked and waited for, as a test does
// it: the window thread's events run until the card client handed back
// everything.

#include "CardSettle.h"
#include "business/PbCardLoad.h"
#include "business/TBL_pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

// A phonebook of the card read into the store; the store's code, 0xFFFF
// when the load did not end.
inline std::uint16_t loadSettled(TBL_pb& store, TBLSet& limits, std::uint8_t storage)
{
    PbCardLoad load(store, limits);
    std::optional<std::uint16_t> code;
    load.start(storage, {}, [&](std::optional<std::uint16_t> end) { code = end; });
    EXPECT_TRUE(settleCard());
    return code.value_or(0xFFFF);
}

enum class PbAsk { Add, Update, Remove };

// One write asked and waited for; its end (code 0xFFFF when none came).
inline PbWrite writeSettled(TBL_pb& store, PbAsk ask, const MEC_CONTACT_RECORD& record)
{
    PbWrite end;
    end.code = 0xFFFF;
    const auto done = [&](const PbWrite& write) { end = write; };
    switch (ask) {
    case PbAsk::Add:
        store.requestAdd(nullptr, record, done);
        break;
    case PbAsk::Update:
        store.requestUpdate(nullptr, record, done);
        break;
    case PbAsk::Remove:
        store.requestRemove(nullptr, record.index, record.storage, done);
        break;
    }
    EXPECT_TRUE(settleCard());
    return end;
}
