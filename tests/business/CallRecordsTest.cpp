/*
 * Tests TBL_Cr twice. First it runs against a CrLibrary built from six lambdas, one per library
 * operation, each writing its name and arguments into `called` and returning a distinct code, so
 * one table of cases can check both forwarding and the unchanged return of codes. Then it runs
 * against the root's own TBL_Cr, saving, counting, reading and deleting one dialled record in the
 * PC store.
 */
#include "business/TBL_Cr.h"
#include "business/TBL_base.h"
#include "device/MecCodes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every operation reaches the library with its arguments, and the
// library's code comes back unchanged.
TEST(callRecords, EachOperationForwardsItsArgumentsAndTheLibrarysCode)
{
    std::string called;
    MEC_CALL_ENTRY seen{};
    // The lambdas are given in the order first, next, save, delete, clear, count, matching
    // CrLibrary's members; swapping two would route an operation to the wrong fake.
    CrLibrary fake{
        [&](std::uint8_t kind, MEC_CALL_ENTRY* r) {
            called = "first " + std::to_string(kind);
            // This output feeds the next case: "next 41" passes only if the first call's write
            // reached the shared record.
            r->entryId = 41;
            return MecCode(13);
        },
        [&](MEC_CALL_ENTRY* r) {
            called = "next " + std::to_string(r->entryId);
            return MecCode(0);
        },
        [&](MEC_CALL_ENTRY* r) {
            // Keeps the record as the library received it, for the "10086" check after the loop,
            // then writes 7 back as an output.
            seen = *r;
            called = "save";
            r->entryId = 7;
            return MecCode(22);
        },
        [&](std::uint32_t id, std::uint8_t storage) {
            called = "delete " + std::to_string(id) + " " + std::to_string(storage);
            return MecCode(21);
        },
        [&](std::uint8_t kind, std::uint8_t storage) {
            called = "clear " + std::to_string(kind) + " " + std::to_string(storage);
            return MecCode(4);
        },
        [&](std::uint8_t kind, std::uint8_t storage, std::uint32_t* n) {
            called = "count " + std::to_string(kind) + " " + std::to_string(storage);
            *n = 50;
            return MecCode(0);
        },
    };
    TBL_Cr cr(fake);
    MEC_CALL_ENTRY record{};
    record.kind = 3;
    std::strcpy(record.text, "10086");
    std::uint32_t n = 0;

    struct Case {
        const char* name;
        std::function<std::uint16_t()> call;
        const char* called;
        std::uint16_t code;
    } const cases[] = {
        {"first", [&] { return cr.GetFirstCallEntry(4, &record); }, "first 4", 13},
        {"next", [&] { return cr.GetNextCallEntry(&record); }, "next 41", 0},
        {"save", [&] { return cr.SaveCallEntry(&record); }, "save", 22},
        {"delete", [&] { return cr.DeleteCallEntry(99, 2); }, "delete 99 2", 21},
        {"clear", [&] { return cr.ClearCallEntries(1, 2); }, "clear 1 2", 4},
        {"count", [&] { return cr.GetCallEntryCount(2, 2, &n); }, "count 2 2", 0},
    };
    // The cases run in array order and share record and n, so they depend on each other: after
    // save, record.entryId is 7.
    for (const Case& c : cases) {
        // Cleared each time so a case that called nothing would fail its `called` check.
        called.clear();
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_EQ(called, c.called) << c.name;
    }
    EXPECT_STREQ(seen.text, "10086");
    EXPECT_EQ(record.entryId, 7u) << "the library's outputs reach the caller";
    EXPECT_EQ(n, 50u);

    called.clear();
    // Null pointers are refused with BadArgument before the library is reached; the empty `called`
    // below proves no fake ran.
    EXPECT_EQ(cr.SaveCallEntry(nullptr), mec::BadArgument);
    EXPECT_EQ(cr.GetCallEntryCount(1, 2, nullptr), mec::BadArgument);
    EXPECT_EQ(called, "") << "no record, no library call";
}

// The root's call records reach the library's PC store, which is there
// even without a card.
TEST(callRecords, TheRootsCallRecordsAreTheLibrarysPcEntries)
{
    TempFolder dir;
    // The result is ignored: with no card the start reports a failure, yet the root and its PC
    // store exist.
    StartupBusinessLayer(0, 400, 0);
    ASSERT_NE(businessRoot(), nullptr);
    TBL_Cr& cr = businessRoot()->cr();
    MEC_CALL_ENTRY record{};
    record.kind = mecCall::Dialled;
    record.storage = mecsms::Pc;
    std::strcpy(record.text, "+8613800138000");
    ASSERT_EQ(cr.SaveCallEntry(&record), mec::Ok);
    std::uint32_t n = 0;
    EXPECT_EQ(cr.GetCallEntryCount(mecCall::Dialled, mecsms::Pc, &n), mec::Ok);
    EXPECT_EQ(n, 1u);
    MEC_CALL_ENTRY back{};
    back.storage = mecsms::Pc;
    ASSERT_EQ(cr.GetFirstCallEntry(mecCall::Dialled, &back), mec::Ok);
    EXPECT_STREQ(back.text, "+8613800138000");
    // Only one record was saved, so reading past it ends with NoRecord.
    EXPECT_EQ(cr.GetNextCallEntry(&back), mec::NoRecord);
    // Uses the entryId that the save wrote into record.
    EXPECT_EQ(cr.DeleteCallEntry(record.entryId, mecsms::Pc), mec::Ok);
    EXPECT_EQ(cr.GetFirstCallEntry(mecCall::Dialled, &back), mec::NoRecord);
    EXPECT_EQ(ShutdownBusinessLayer(), 0);
}

} // namespace
