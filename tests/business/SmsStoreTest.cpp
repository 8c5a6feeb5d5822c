// The message store's lists on their own: records as the library gives
// them, joined, counted, listed and found.

#include "business/TBL_sms.h"
#include "platform/WindowMessage.h"
#include "LogCapture.h"
#include "MessageCatcher.h"
#include "SmsRecords.h"

#include <gtest/gtest.h>

namespace {

using namespace mecsms;

class SmsStoreTest : public ::testing::Test {
protected:
    // The PC list after storing, joining and counting these records.
    std::vector<SMS_RECORD> listed(std::initializer_list<MEC_SMS_RECORD> records, std::uint8_t storage = Pc)
    {
        return listed(std::vector<MEC_SMS_RECORD>(records), storage);
    }
    std::vector<SMS_RECORD> listed(const std::vector<MEC_SMS_RECORD>& records, std::uint8_t storage = Pc)
    {
        for (const MEC_SMS_RECORD& r : records)
            store.StoreFromDevice(r);
        store.MergeLongMessages(storage);
        store.Recount(storage);
        return store.List(storage);
    }

    MessageCatcher window;
    TBL_sms store{[this] { return &window; }};
};

TEST_F(SmsStoreTest, DeviceRecordsTakeFolderNumberAndDateFromTheirStatus)
{
    MEC_SMS_RECORD received = deviceMessage(3, "+8613912345678", "hello", StatusUnread);
    const std::uint16_t stamp[6] = {2024, 5, 2, 8, 15, 42};
    std::memcpy(received.receivedTime, stamp, sizeof stamp);
    std::strcpy(received.destination, "ignored for the inbox");
    std::strcpy(received.extraAddress, "extra");
    MEC_SMS_RECORD sentWithTime = deviceMessage(4, "10086", "sent", StatusSent);
    const std::uint16_t stored[6] = {2023, 12, 31, 23, 59, 1};
    std::memcpy(sentWithTime.storedTime, stored, sizeof stored);
    std::memcpy(sentWithTime.receivedTime, stamp, sizeof stamp);
    MEC_SMS_RECORD longNumber = deviceMessage(7, "123456789012345678901234567890123456789", "x", StatusUnsent);

    const auto list = listed({received, sentWithTime, deviceMessage(5, "10010", "draft", StatusUnsent),
                              deviceMessage(6, "555", "other", StatusOther), deviceMessage(8, "556", "odd", 9),
                              longNumber, deviceMessage(9, "557", "nowhere", StatusRead, 7)});
    struct Expect {
        std::uint16_t index;
        std::uint8_t folder;
        const char* number;
        const char* date;
    } const expected[] = {
        {3, 1, "+8613912345678", "2024-05-02  08:15:42"},
        {4, 2, "10086", "2023-12-31  23:59:01"},  // a sent message shows when it was stored
        {5, 3, "10010", ""},                       // stored time year 0: no date
        {6, 4, "", ""},                            // other: neither number nor date
        {8, 0, "", ""},                            // an undefined status belongs nowhere
        {7, 3, "12345678901234567890123456789012", ""},  // 32 characters of the number
    };  // the record of storage 7 is not kept anywhere
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].index);
        EXPECT_EQ(list[i].index, expected[i].index);
        EXPECT_EQ(list[i].folder, expected[i].folder);
        EXPECT_STREQ(list[i].number, expected[i].number);
        EXPECT_STREQ(list[i].date, expected[i].date);
        EXPECT_EQ(list[i].size, sizeof(SMS_RECORD));
        EXPECT_EQ(list[i].storage, Pc);
    }
    EXPECT_STREQ(list[0].text, "hello");
    EXPECT_STREQ(list[0].extraAddress, "extra");
    EXPECT_EQ(list[0].status, StatusUnread);
    for (std::uint8_t s : {Sim, CardMemory})
        EXPECT_TRUE(store.List(s).empty());
}

TEST_F(SmsStoreTest, DeviceTextIsAsLongAsItsLengthByteSays)
{
    // Past 255 bytes the text ends at its NUL, or at the end of the field.
    MEC_SMS_RECORD full = deviceMessage(1, "1", "");
    std::memset(full.text, 'a', sizeof full.text);
    full.textLength = 255;
    MEC_SMS_RECORD nul = full;
    nul.text[300] = 0;
    MEC_SMS_RECORD shorter = full;
    shorter.textLength = 10;
    const auto list = listed({full, nul, shorter});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(std::string(list[0].text), std::string(sizeof full.text, 'a'));
    EXPECT_EQ(std::string(list[1].text), std::string(300, 'a'));
    EXPECT_EQ(std::string(list[2].text), std::string(10, 'a'));
}

TEST_F(SmsStoreTest, PartsJoinIntoOneEntryInPartOrder)
{
    // Parts 1 and 2 of three, arriving part 2 first.
    const auto list = listed({deviceMessage(1, "10086", "plain"), devicePart(11, "+861", 7, 3, 2, "world "),
                              devicePart(10, "+861", 7, 3, 1, "hello ")});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].text, "plain");
    const SMS_RECORD& joined = list[1];
    EXPECT_STREQ(joined.text, "hello world ");
    EXPECT_EQ(partIndexes(joined), "10,11");
    EXPECT_EQ(joined.index, 11) << "the index of the part it was first built from";
    EXPECT_EQ(joined.totalParts, 3);
    EXPECT_EQ(store.FolderCount(smsfolder::Inbox, Pc), 3) << "the joined entry counts its two parts";
}

TEST_F(SmsStoreTest, WhatKeepsPartsApart)
{
    struct Case {
        const char* name;
        std::vector<MEC_SMS_RECORD> records;
        std::vector<std::string> entries;  // part indexes of each listed entry
    };
    const Case cases[] = {
        {"same reference, different numbers",
         {devicePart(1, "111", 5, 2, 1, "a"), devicePart(2, "222", 5, 2, 2, "b")}, {"1", "2"}},
        {"same reference, different totals",
         {devicePart(1, "111", 5, 2, 1, "a"), devicePart(2, "111", 5, 3, 2, "b")}, {"1", "2"}},
        {"same reference, different folders",
         {devicePart(1, "111", 5, 2, 1, "a"), devicePart(2, "111", 5, 2, 2, "b", StatusSent)}, {"1", "2"}},
        {"a second copy of a part number starts another entry",
         {devicePart(1, "111", 5, 3, 1, "a"), devicePart(2, "111", 5, 3, 1, "a"), devicePart(3, "111", 5, 3, 2, "b")},
         {"1,3", "2"}},
        {"a part listed twice at one index is entered once",
         {devicePart(1, "111", 5, 2, 1, "a"), devicePart(1, "111", 5, 2, 1, "a")}, {"1"}},
        {"no total: left as it is",
         {devicePart(1, "111", 5, 0, 1, "a"), devicePart(2, "111", 5, 0, 2, "b")}, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBL_sms s;
        for (const MEC_SMS_RECORD& r : c.records)
            s.StoreFromDevice(r);
        s.MergeLongMessages(Pc);
        const auto list = s.List(Pc);
        ASSERT_EQ(list.size(), c.entries.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(partIndexes(list[i]), c.entries[i]);
    }
}

TEST_F(SmsStoreTest, OneUnreadPartMakesTheEntryUnread)
{
    const auto list = listed({devicePart(1, "111", 9, 3, 1, "a"), devicePart(2, "111", 9, 3, 2, "b", StatusUnread),
                              devicePart(3, "111", 9, 3, 3, "c")});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].status, StatusUnread);
    EXPECT_EQ(list[0].folder, smsfolder::Inbox);
}

TEST_F(SmsStoreTest, ALatePartCompletesTheEntryAndACompleteOneIsLeftAlone)
{
    listed({devicePart(2, "111", 9, 3, 2, "b"), devicePart(3, "111", 9, 3, 3, "c"),
            devicePart(20, "222", 4, 2, 1, "x"), devicePart(21, "222", 4, 2, 2, "y")});
    const auto list = listed({devicePart(1, "111", 9, 3, 1, "a")});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(partIndexes(list[0]), "20,21");
    EXPECT_STREQ(list[0].text, "xy");
    EXPECT_EQ(partIndexes(list[1]), "1,2,3");
    EXPECT_STREQ(list[1].text, "abc") << "the late first part goes in front of the joined text";
    EXPECT_EQ(store.FolderCount(smsfolder::Inbox, Pc), 5);
}

TEST_F(SmsStoreTest, JoinedTextStopsAtItsField)
{
    // Five parts fill the field but for the euro sign at the end, which
    // would cross its last byte.
    const std::string part(310, 'x');
    const std::string euro = "\xE2\x82\xAC";
    const std::size_t field = sizeof(SMS_RECORD::text) - 1;
    const std::string fifth = std::string(field - 4 * part.size() - 2, 'y') + euro;
    std::vector<MEC_SMS_RECORD> parts;
    for (std::uint8_t n = 1; n <= 4; ++n)
        parts.push_back(devicePart(n, "1", 2, 5, n, part.c_str()));
    parts.push_back(devicePart(5, "1", 2, 5, 5, fifth.c_str()));
    const auto list = listed(parts);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].text).size(), field - 2);
    EXPECT_EQ(std::string(list[0].text), part + part + part + part + fifth.substr(0, fifth.size() - euro.size()));
}

TEST_F(SmsStoreTest, CountsPerFolderAndStorage)
{
    for (const MEC_SMS_RECORD& r :
         {deviceMessage(1, "1", "in"), deviceMessage(2, "1", "in", StatusUnread), deviceMessage(3, "1", "sent", StatusSent),
          deviceMessage(4, "1", "draft", StatusUnsent), deviceMessage(5, "1", "other", StatusOther),
          deviceMessage(6, "1", "undefined", 0), deviceMessage(1, "1", "sim", StatusRead, Sim),
          devicePart(2, "1", 3, 2, 1, "a", StatusSent, Sim), devicePart(3, "1", 3, 2, 2, "b", StatusSent, Sim)})
        store.StoreFromDevice(r);
    store.MergeLongMessages(Sim);
    window.deliver().clear();
    store.Recount(Pc);
    store.Recount(Sim);
    store.Recount(CardMemory);
    struct Case {
        std::uint8_t folder;
        std::uint8_t storage;
        int count;
    } const cases[] = {
        {1, Pc, 2}, {2, Pc, 1}, {3, Pc, 1}, {0, Pc, 4}, {4, Pc, 0}, {5, Pc, 0},
        {1, Sim, 1}, {2, Sim, 2}, {0, Sim, 3}, {0, CardMemory, 0}, {1, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.FolderCount(c.folder, c.storage), c.count) << int(c.folder) << "/" << int(c.storage);
    EXPECT_EQ(store.GrandTotal(), 7);
    const auto& posted = window.deliver();
    ASSERT_EQ(posted.size(), 3u) << "every recount tells the main window";
    for (const CaughtMessage& m : posted) {
        EXPECT_EQ(m.message, wm::WM_SMS_COUNTS);
        EXPECT_EQ(m.wParam, 0);
        EXPECT_EQ(m.lParam, 0);
    }
}

TEST_F(SmsStoreTest, IterationListsOneFolderOrAll)
{
    listed({deviceMessage(1, "1", "in"), deviceMessage(2, "2", "sent", StatusSent), deviceMessage(3, "3", "other", StatusOther),
            deviceMessage(4, "4", "in too"), deviceMessage(5, "5", "undefined", 8)});
    const auto walk = [&](std::uint8_t folder, std::uint8_t storage) {
        std::string indexes;
        SMS_RECORD r{};
        r.folder = folder;
        r.storage = storage;
        std::uint16_t result = store.FirstMessage(&r);
        while (result == 0) {
            indexes += std::to_string(r.index);
            r.folder = 9;   // the running filter wins over what the caller leaves here
            r.storage = 9;
            result = store.NextMessage(&r);
        }
        EXPECT_EQ(result, 13);
        EXPECT_EQ(r.folder, folder);
        EXPECT_EQ(r.storage, storage);
        return indexes;
    };
    EXPECT_EQ(walk(0, Pc), "12345") << "folder 0 lists everything, folders 4 and 0 too";
    EXPECT_EQ(walk(1, Pc), "14");
    EXPECT_EQ(walk(2, Pc), "2");
    EXPECT_EQ(walk(4, Pc), "3");
    EXPECT_EQ(walk(3, Pc), "");
    EXPECT_EQ(walk(0, Sim), "") << "an empty list";
    EXPECT_EQ(walk(0, 3), "") << "no such storage";
    EXPECT_EQ(store.FirstMessage(nullptr), 1);
    EXPECT_EQ(store.NextMessage(nullptr), 1);
}

TEST_F(SmsStoreTest, OnlyTheHandedOutCopyGetsTheContactName)
{
    std::vector<std::string> asked;
    store.setContactLookup([&](const std::string& number) {
        asked.push_back(number);
        return number == "10086" ? std::string("Service ") + std::string(200, 'n') : std::string();
    });
    listed({deviceMessage(1, "10086", "a"), deviceMessage(2, "999", "b"), deviceMessage(3, "", "c", StatusOther)});
    SMS_RECORD r{};
    r.storage = Pc;
    ASSERT_EQ(store.FirstMessage(&r), 0);
    EXPECT_EQ(std::string(r.contactName), "Service " + std::string(119, 'n')) << "127 bytes and the NUL";
    ASSERT_EQ(store.NextMessage(&r), 0);
    EXPECT_STREQ(r.contactName, "") << "a miss leaves no name behind from the last copy";
    ASSERT_EQ(store.NextMessage(&r), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"10086", "999"})) << "no number, no question";
    EXPECT_STREQ(store.List(Pc)[0].contactName, "");
}

TEST_F(SmsStoreTest, FindByIndexLooksIntoPartTables)
{
    listed({deviceMessage(1, "1", "plain"), devicePart(7, "2", 3, 2, 2, "b"), devicePart(5, "2", 3, 2, 1, "a")});
    SMS_RECORD found{};
    ASSERT_TRUE(store.FindByIndex(5, Pc, &found)) << "a part that is not the entry's own index";
    EXPECT_STREQ(found.text, "ab");
    ASSERT_TRUE(store.FindByIndex(7, Pc, &found));
    EXPECT_STREQ(found.text, "ab");
    ASSERT_TRUE(store.FindByIndex(1, Pc, &found));
    EXPECT_STREQ(found.text, "plain");
    EXPECT_FALSE(store.FindByIndex(2, Pc, &found));
    EXPECT_FALSE(store.FindByIndex(1, Sim, &found));
    EXPECT_FALSE(store.FindByIndex(1, 5, &found));
}

TEST_F(SmsStoreTest, CapacityRefusesWhatDoesNotFit)
{
    store.setLimits([](std::uint8_t storage, int kind) {
        TBL_sms::Limits l = TBL_sms::defaultLimits(storage, kind);
        l.capacity = kind == TBL_sms::KindSevenBit ? 30 : 0;
        return l;
    });
    for (std::uint8_t storage : {Sim, CardMemory, Pc}) {
        for (std::uint16_t i = 1; i <= 27; ++i)
            store.StoreFromDevice(deviceMessage(i, "1", "x", StatusRead, storage));
        store.StoreFromDevice(devicePart(100, "1", 1, 2, 1, "a", StatusRead, storage));
        store.StoreFromDevice(devicePart(101, "1", 1, 2, 2, "b", StatusRead, storage));
        store.StoreFromDevice(deviceMessage(200, "1", "other", StatusOther, storage));
        store.MergeLongMessages(storage);
        store.Recount(storage);
        ASSERT_EQ(store.FolderCount(0, storage), 29);
    }
    struct Case {
        std::uint8_t storage;
        std::uint16_t refusal;
    } const cases[] = {{Sim, 4205}, {CardMemory, 4206}, {Pc, 4204}};
    for (const Case& c : cases) {
        EXPECT_EQ(store.CheckCapacity(c.storage, 1), 0);
        EXPECT_EQ(store.CheckCapacity(c.storage, 2), c.refusal);
    }
    EXPECT_EQ(store.CheckCapacity(3, 1000), 0) << "no such storage: nothing to refuse";
}

TEST_F(SmsStoreTest, AnArrivalThatCannotBeReadIsLoggedAndNotAnnounced)
{
    LogCapture log;
    store.MessageArrived(9, 1);
    store.MessageArrived(Sim, 70000);
    EXPECT_EQ(LogCapture::count("datacard.sms", "cannot be read"), 2);
    EXPECT_TRUE(window.deliver().empty());
    EXPECT_TRUE(store.List(Sim).empty());
}

TEST(SmsStoreDefaults, LimitsUntilTheCardGivesItsOwn)
{
    struct Case {
        std::uint8_t storage;
        int kind;
        int single, perPart, capacity;
    } const cases[] = {
        {Sim, 2, 160, 153, 255}, {CardMemory, 2, 160, 153, 65535}, {Pc, 2, 160, 153, 65535}, {CardMemory, 4, 70, 67, 65535},
    };
    for (const Case& c : cases) {
        const TBL_sms::Limits l = TBL_sms::defaultLimits(c.storage, c.kind);
        EXPECT_EQ(l.single, c.single);
        EXPECT_EQ(l.perPart, c.perPart);
        EXPECT_EQ(l.capacity, c.capacity);
    }
}

} // namespace

namespace {

// Refused before the library is asked: no card is needed for these.
TEST(SmsStoreRefusals, RecipientsAndTextsThatCannotGo)
{
    std::string many;
    for (int i = 0; i < 201; ++i)
        many += "1008" + std::to_string(i % 10) + ";";
    many.pop_back();
    const std::string digits33(33, '1');
    struct Case {
        const char* name;
        std::string recipients;
        std::string text;
        std::uint16_t send;  // PrepareSend
        std::uint16_t save;  // StoreForRecipients
    } const cases[] = {
        {"201 recipients", many, "hi", 4208, 4208},
        {"a 33-digit number", "10086;" + digits33, "hi", 4207, 4207},
        {"a letter in a number", "1008a", "hi", 4207, 4207},
        {"an empty number between two separators", "10086;;10010", "hi", 4207, 4207},
        {"no recipient", "", "hi", 1000, 0},  // a save takes the record's own number instead
        {"a text that is not UTF-8", "10086", "ab\xFF", 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBL_sms store;
        TBL_sms::OutgoingText out;
        EXPECT_EQ(store.PrepareSend(c.text, c.recipients, mecsms::CardMemory, out), c.send);
        if (c.save == 0)
            continue;
        SMS_RECORD r{};
        r.storage = mecsms::Pc;
        r.status = mecsms::StatusUnsent;
        r.folder = smsfolder::Draft;
        std::strncpy(r.text, c.text.c_str(), sizeof r.text - 1);
        EXPECT_EQ(store.StoreForRecipients(r, c.recipients), c.save);
        EXPECT_TRUE(store.List(mecsms::Pc).empty());
    }
    SMS_RECORD nowhere{};
    nowhere.storage = 3;
    TBL_sms store;
    EXPECT_EQ(store.StoreMessage(nowhere), 6);
}

} // namespace
