// The call-entry operations: calls and the connection log on the PC.

#include "LibraryFixture.h"

#include <QFile>

#include <cstring>

namespace {

// Helpers for the call-entry tests; they use the PC storage unless a storage is passed.
class CallEntries : public LibraryTest {
protected:
    // Only the day of month varies, so entries built here sort by that day. Because r is
    // zero-initialised first and strncpy copies at most one byte less than the field, the text
    // stays terminated.
    static MEC_CALL_ENTRY entry(std::uint8_t kind, const char* text, std::uint16_t day,
                                std::uint8_t storage = mecsms::Pc)
    {
        MEC_CALL_ENTRY r{};
        r.kind = kind;
        r.storage = storage;
        std::strncpy(r.text, text, sizeof r.text - 1);
        const std::uint16_t when[6] = {2009, 4, day, 8, 30, 0};
        std::memcpy(r.dateTime, when, sizeof when);
        return r;
    }

    // The texts of a kind's entries through the First/Next walk.
    static std::string walk(std::uint8_t kind, MecCode* end = nullptr)
    {
        std::string texts;
        MEC_CALL_ENTRY r{};
        r.storage = mecsms::Pc;
        MecCode code = MEC_GetFirstCallEntry(kind, &r);
        // The walk stops at the first code other than Ok and hands it back through end; the cap of
        // 10000 keeps a walk that never answers otherwise from hanging the test.
        for (int n = 0; code == mec::Ok && n < 10000; ++n, code = MEC_GetNextCallEntry(&r)) {
            texts += std::string(texts.empty() ? "" : " ") + r.text;
            EXPECT_EQ(r.kind, kind);
            EXPECT_EQ(r.storage, mecsms::Pc);
        }
        if (end)
            *end = code;
        return texts;
    }

    static std::uint32_t count(std::uint8_t kind)
    {
        // Preset so that an Ok answer that wrote no count shows up as a wrong number.
        std::uint32_t n = 12345;
        EXPECT_EQ(MEC_GetCallEntryCount(kind, mecsms::Pc, &n), mec::Ok);
        return n;
    }
};

TEST_F(CallEntries, EachKindOnThePcSavedWalkedCountedDeletedAndCleared)
{
    // Only the low 16 bits of the start-up code are compared.
    ASSERT_EQ(startCode & 0xFFFF, mec::Ok);
    for (std::uint8_t kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(int(kind));
        MecCode end = 0;
        EXPECT_EQ(walk(kind, &end), "");
        EXPECT_EQ(end, mec::NoRecord) << "an empty list answers 13, as the other walks do";
        EXPECT_EQ(count(kind), 0u);

        // Saved out of day order, they must walk back by day: earlier (10), gone (15), later (20).
        MEC_CALL_ENTRY later = entry(kind, "later", 20);
        MEC_CALL_ENTRY earlier = entry(kind, "earlier", 10);
        MEC_CALL_ENTRY gone = entry(kind, "gone", 15);
        for (MEC_CALL_ENTRY* r : {&later, &earlier, &gone})
            ASSERT_EQ(MEC_SaveCallEntry(r), mec::Ok);
        EXPECT_NE(later.entryId, earlier.entryId);
        EXPECT_EQ(walk(kind, &end), "earlier gone later");
        EXPECT_EQ(end, mec::NoRecord);
        EXPECT_EQ(count(kind), 3u);

        EXPECT_EQ(MEC_DeleteCallEntry(gone.entryId, mecsms::Pc), mec::Ok);
        EXPECT_EQ(MEC_DeleteCallEntry(gone.entryId, mecsms::Pc), mec::NoRecord);
        EXPECT_EQ(walk(kind), "earlier later");
    }
    // The loop left two entries in each kind, so clearing Received must leave Missed and the
    // connection log at 2.
    EXPECT_EQ(MEC_ClearCallEntries(mecCall::Received, mecsms::Pc), mec::Ok);
    EXPECT_EQ(count(mecCall::Received), 0u);
    EXPECT_EQ(count(mecCall::Missed), 2u) << "only the kind cleared";
    EXPECT_EQ(count(mecCall::ConnectionLog), 2u);
}

TEST_F(CallEntries, TheCardsOwnListsAreNotKeptAndOtherStoragesAreRefused)
{
    // For each storage every operation answers the same code: Sim and CardMemory are refused as
    // unsupported, 3 as a bad argument. GetNext is called here without a successful GetFirst.
    struct Case {
        std::uint8_t storage;
        MecCode code;
    } const cases[] = {{mecsms::Sim, mec::NotSupported}, {mecsms::CardMemory, mec::NotSupported}, {3, mec::BadArgument}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.storage));
        MEC_CALL_ENTRY r = entry(mecCall::Dialled, "10086", 1, c.storage);
        EXPECT_EQ(MEC_SaveCallEntry(&r), c.code);
        EXPECT_EQ(MEC_GetFirstCallEntry(mecCall::Dialled, &r), c.code);
        EXPECT_EQ(MEC_GetNextCallEntry(&r), c.code);
        EXPECT_EQ(MEC_DeleteCallEntry(1, c.storage), c.code);
        EXPECT_EQ(MEC_ClearCallEntries(mecCall::Dialled, c.storage), c.code);
        std::uint32_t n = 0;
        EXPECT_EQ(MEC_GetCallEntryCount(mecCall::Dialled, c.storage, &n), c.code);
    }
    EXPECT_EQ(count(mecCall::Dialled), 0u) << "nothing went to the PC";
    // Kinds 9 and 0 lie outside the 1 to 4 used above; null records and a null count pointer are
    // refused too.
    MEC_CALL_ENTRY badKind = entry(9, "x", 1);
    EXPECT_EQ(MEC_SaveCallEntry(&badKind), mec::BadArgument);
    EXPECT_EQ(MEC_GetFirstCallEntry(0, &badKind), mec::BadArgument);
    EXPECT_EQ(MEC_SaveCallEntry(nullptr), mec::BadArgument);
    EXPECT_EQ(MEC_GetNextCallEntry(nullptr), mec::BadArgument);
    EXPECT_EQ(MEC_GetCallEntryCount(1, mecsms::Pc, nullptr), mec::BadArgument);
}

TEST_F(CallEntries, AMissedCallListHoldsFiftyAndKeepsTheNewest)
{
    // Minute i orders the 51 entries, so the one dropped is entry 1; the prefix "2 3 " shows the
    // walk no longer starts with it.
    for (std::uint16_t i = 1; i <= 51; ++i) {
        MEC_CALL_ENTRY r = entry(mecCall::Missed, std::to_string(i).c_str(), 1);
        r.dateTime[4] = static_cast<std::uint16_t>(i);  // minute i
        ASSERT_EQ(MEC_SaveCallEntry(&r), mec::Ok) << i;
    }
    EXPECT_EQ(count(mecCall::Missed), 50u);
    const std::string texts = walk(mecCall::Missed);
    EXPECT_EQ(texts.substr(0, 4), "2 3 ") << "the oldest went";
    EXPECT_EQ(texts.substr(texts.size() - 3), " 51");
}

TEST_F(CallEntries, EntriesOutliveTheLibrary)
{
    // Each field set here, and the entryId the save assigned, must come back after MEC_Shutdown
    // and a fresh MEC_Startup.
    MEC_CALL_ENTRY r = entry(mecCall::ConnectionLog, "user@apn", 3);
    r.recordSize = sizeof r;
    r.duration = 3725;
    r.bytesSent = 2.0 * 1024 * 1024;
    r.bytesReceived = 900.0 * 1024;
    ASSERT_EQ(MEC_SaveCallEntry(&r), mec::Ok);
    ASSERT_EQ(MEC_Shutdown(), mec::Ok);
    ASSERT_EQ(MEC_Startup(0, 400, 0) & 0xFFFF, mec::Ok);
    MEC_CALL_ENTRY back{};
    back.storage = mecsms::Pc;
    ASSERT_EQ(MEC_GetFirstCallEntry(mecCall::ConnectionLog, &back), mec::Ok);
    EXPECT_STREQ(back.text, "user@apn");
    EXPECT_EQ(back.entryId, r.entryId);
    EXPECT_EQ(back.duration, 3725u);
    EXPECT_EQ(back.bytesSent, 2.0 * 1024 * 1024);
    EXPECT_EQ(back.bytesReceived, 900.0 * 1024);
    EXPECT_EQ(back.dateTime[2], 3);
}

TEST_F(CallEntries, ADamagedDatabaseFailsEveryOperationAndIsLeftAlone)
{
    ASSERT_EQ(MEC_Shutdown(), mec::Ok);
    // The database file is replaced by 8192 bytes of 0x5a. Start-up still succeeds, every
    // call-entry operation answers PcStoreDamaged, and the final byte-for-byte comparison shows
    // that none of them wrote to the file.
    const QByteArray junk(8192, '\x5a');
    dir.write("datacard.db", junk);
    ASSERT_EQ(MEC_Startup(0, 400, 0) & 0xFFFF, mec::Ok) << "the card is there; only the PC store is not";

    MEC_CALL_ENTRY r = entry(mecCall::Missed, "10010", 1);
    std::uint32_t n = 0;
    EXPECT_EQ(MEC_SaveCallEntry(&r), mec::PcStoreDamaged);
    EXPECT_EQ(MEC_GetFirstCallEntry(mecCall::Missed, &r), mec::PcStoreDamaged);
    EXPECT_EQ(MEC_GetNextCallEntry(&r), mec::PcStoreDamaged);
    EXPECT_EQ(MEC_DeleteCallEntry(1, mecsms::Pc), mec::PcStoreDamaged);
    EXPECT_EQ(MEC_ClearCallEntries(mecCall::Missed, mecsms::Pc), mec::PcStoreDamaged);
    EXPECT_EQ(MEC_GetCallEntryCount(mecCall::Missed, mecsms::Pc, &n), mec::PcStoreDamaged);
    EXPECT_EQ(dir.read("datacard.db"), junk);
}

}  // namespace
