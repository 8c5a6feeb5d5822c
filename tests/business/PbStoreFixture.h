#pragma once

// The contact store over a phonebook kept in memory behind the library's
// operations (FakePhonebook), with field limits of its own per storage.

#include "CardSettle.h"
#include "PbFakeLibrary.h"
#include "PbSettled.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace pbstorage;

class PbStoreTest : public ::testing::Test {
protected:
    // Capacities per storage and the number slots each takes.
    std::array<std::uint32_t, 3> capacity{250, 100, 1000};
    std::array<std::uint16_t, 3> numberSlots{1, 2, 5};

    // The storages whose sizes were asked, in order.
    std::vector<int> sizesAsked;

    TBLSet settings{[this](MEC_FIELD_SIZES* s) {
        const std::uint8_t storage = s->storage;
        sizesAsked.push_back(storage);
        s->nameBits = 1024, s->nameFlags = 0x02;
        s->numberBits = 320, s->numberFlags = 0x02;
        s->emailBits = 1040, s->emailFlags = 0x02;
        s->noteBits = 1024, s->noteFlags = storage == Sim ? 0 : 0x02;
        s->capacity = capacity[storage];
        s->numberSlots = numberSlots[storage];
        return MecCode{0};
    }};
    FakePhonebook book;
    std::unique_ptr<TBL_pb> store;

    TBL_pb& open()
    {
        settings.ReadFieldSizes();
        store = std::make_unique<TBL_pb>(settings, book.library());
        // The card's counts come from the card thread.
        EXPECT_TRUE(settleCard());
        return *store;
    }

    std::vector<std::string> names(std::uint8_t storage)
    {
        std::vector<std::string> out;
        for (auto r = store->FirstContact(storage); r; r = store->NextContact(storage))
            out.emplace_back(r->name);
        return out;
    }

    // The lookup as a walk over the list: the first contact, in list order,
    // with a number whose key equals the number's.
    std::string walkFind(std::uint8_t storage, std::string_view number)
    {
        if (number.empty())
            return "-";
        for (auto r = store->FirstContact(storage); r; r = store->NextContact(storage)) {
            for (const auto& slot : r->numbers) {
                if (pbNumberKey(std::string_view(slot.number, strnlen(slot.number, 50))) == pbNumberKey(number))
                    return r->name;
            }
        }
        return "-";
    }

    TBL_pb& s() { return *store; }
    std::uint16_t load(std::uint8_t storage) { return loadSettled(*store, settings, storage); }

    std::string indexFind(std::uint8_t storage, std::string_view number)
    {
        MEC_CONTACT_RECORD found{};
        found.storage = storage;
        return store->FindContactByNumber(number, &found) == 0 ? found.name : "-";
    }
};
