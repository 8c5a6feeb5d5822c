// The phonebook operations on the virtual card's SIM and memory.

#include "PackedField.h"
#include "LibraryFixture.h"

#include <QJsonDocument>

#include <cstring>

namespace {

class Contacts : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        bringUp();
    }

    static std::vector<MEC_CONTACT_RECORD> walk(std::uint8_t storage)
    {
        std::vector<MEC_CONTACT_RECORD> all;
        MEC_CONTACT_RECORD r{};
        r.storage = storage;
        for (MecCode code = MEC_GetFirstContact(&r); code == mec::Ok; code = MEC_GetNextContact(&r)) {
            all.push_back(r);
            r = MEC_CONTACT_RECORD{};
            r.storage = storage;
        }
        return all;
    }

    static MEC_CONTACT_RECORD contact(std::uint8_t storage, const char* name, const char* number)
    {
        MEC_CONTACT_RECORD r{};
        r.storage = storage;
        std::strncpy(r.name, name, sizeof r.name - 1);
        std::strncpy(r.numbers[0].number, number, sizeof r.numbers[0].number - 1);
        return r;
    }

    static const MEC_CONTACT_RECORD* byIndex(const std::vector<MEC_CONTACT_RECORD>& all, std::uint32_t index)
    {
        for (const auto& r : all)
            if (r.index == index)
                return &r;
        return nullptr;
    }

    QJsonObject cardState()
    {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }
};

// The default scenario's SIM book holds 12 entries, and the walk starts at index 1. Entries 10 and
// 11 are looked up by their card index, not by their place in the vector. The card memory is then
// loaded as well, and its second entry is read.
TEST_F(Contacts, TheSimPhonebookLoadsWithItsNames)
{
    // The count and the walk below work on the phonebook that this load brought in.
    ASSERT_EQ(MEC_LoadContacts(0), mec::Ok);
    std::uint32_t count = 0;
    ASSERT_EQ(MEC_GetContactCount(0, &count), mec::Ok);
    EXPECT_EQ(count, 12u);
    const auto sim = walk(0);
    ASSERT_EQ(sim.size(), 12u);
    EXPECT_EQ(sim[0].index, 1u);
    EXPECT_STREQ(sim[0].name, "张伟");
    EXPECT_STREQ(sim[0].numbers[0].number, "+8613812345678");
    EXPECT_STREQ(byIndex(sim, 10)->name, "Dr. Müller");
    // A number made of a star and digits comes back as written, so the load keeps dialling
    // characters that are not digits.
    EXPECT_STREQ(byIndex(sim, 11)->numbers[0].number, "*86");
    EXPECT_EQ(sim[0].storage, 0);

    ASSERT_EQ(MEC_LoadContacts(1), mec::Ok);
    EXPECT_STREQ(walk(1)[1].name, "赵磊 (办公室)");
    // The service centre still reads and sets as plain digits afterwards.
    EXPECT_EQ(MEC_SetSmsCenter("+8613800100500"), mec::Ok);
}

// Deleting entry 3 leaves a hole, and the first new entry fills it (index 3). The next entry goes
// past the 12 loaded ones to index 13. The final reload finds 12 - 1 + 2 = 13 entries.
TEST_F(Contacts, NewEntriesTakeTheFirstFreePlaceAndReadBackEqual)
{
    ASSERT_EQ(MEC_LoadContacts(0), mec::Ok);
    ASSERT_EQ(MEC_DeleteContact(3, 0), mec::Ok);
    MEC_CONTACT_RECORD added = contact(0, "王小明", "+8613900001111");
    ASSERT_EQ(MEC_NewContact(&added), mec::Ok);
    EXPECT_EQ(added.index, 3u);
    MEC_CONTACT_RECORD next = contact(0, "Ann", "10086");
    ASSERT_EQ(MEC_NewContact(&next), mec::Ok);
    EXPECT_EQ(next.index, 13u);

    std::strcpy(next.name, "Anna");
    // SetContact takes the index that NewContact wrote back. The record still carries storage 0
    // from contact(), so the rename changes the existing entry instead of adding one.
    ASSERT_EQ(MEC_SetContact(next.index, &next), mec::Ok);

    // Read again from the card, not from what the library remembers.
    ASSERT_EQ(MEC_LoadContacts(0), mec::Ok);
    const auto sim = walk(0);
    ASSERT_NE(byIndex(sim, 3), nullptr);
    EXPECT_STREQ(byIndex(sim, 3)->name, "王小明");
    EXPECT_STREQ(byIndex(sim, 3)->numbers[0].number, "+8613900001111");
    EXPECT_STREQ(byIndex(sim, 13)->name, "Anna");
    EXPECT_EQ(sim.size(), 13u);
}

// The three numbers are refused for a quote and semicolon, for a letter, and for 21 characters,
// one more than the SIM's 20-character number field. A record with an empty name and an empty
// number is refused too.
TEST_F(Contacts, BadInputNeverReachesTheCard)
{
    ASSERT_EQ(MEC_LoadContacts(0), mec::Ok);
    // The count taken here lets the check below see only what the refusals cost.
    const std::size_t before = commandsSent();
    for (const char* number : {"12\";+CFUN=0", "12a", "123456789012345678901"}) {
        MEC_CONTACT_RECORD r = contact(0, "x", number);
        EXPECT_EQ(MEC_NewContact(&r), mec::BadArgument) << number;
    }
    MEC_CONTACT_RECORD empty = contact(0, "", "");
    EXPECT_EQ(MEC_NewContact(&empty), mec::BadArgument);
    // Each refusal cost the selection of the phonebook at most.
    EXPECT_LE(commandsSent() - before, 4u);
    // The SIM book still holds its 12 loaded entries, so no refusal wrote anything.
    EXPECT_EQ(walk(0).size(), 12u);
    // Index 0 is refused; the SIM indexes in the first test start at 1.
    EXPECT_EQ(MEC_DeleteContact(0, 0), mec::BadArgument);
    EXPECT_EQ(MEC_LoadContacts(7), mec::BadArgument);
}

// Each query needs recordSize set to the struct size; the last call, with it left at zero, is
// refused. Sizes come in bits. For example, 20 number characters at 7 bits give 140, and 14 name
// bytes at 7 bits give 98. The SIM's 160-character messages and the PC's 70 characters at 16 bits
// both come to 1120 bits.
TEST_F(Contacts, FieldSizesOfTheCardAndThePc)
{
    MEC_FIELD_SIZES sim{};
    sim.recordSize = sizeof sim;
    sim.storage = 0;
    ASSERT_EQ(MEC_GetFieldSizes(&sim), mec::Ok);
    EXPECT_EQ(valueOf(sim.capacity), 250u);
    EXPECT_EQ(sim.numberBits, 20 * 7);
    EXPECT_EQ(sim.nameBits, 14 * 7);
    EXPECT_EQ(sim.numberSlots, 1);
    EXPECT_EQ(sim.messageCount, 30u) << "the SIM's message capacity";
    EXPECT_EQ(sim.messageBits / 7, 160u);
    EXPECT_STREQ(sim.numberCharacters, "0123456789+*#");

    MEC_FIELD_SIZES card{};
    card.recordSize = sizeof card;
    card.storage = 1;
    ASSERT_EQ(MEC_GetFieldSizes(&card), mec::Ok);
    EXPECT_EQ(valueOf(card.capacity), 500u);
    EXPECT_EQ(card.messageCount, 100u);

    MEC_FIELD_SIZES pc{};
    pc.recordSize = sizeof pc;
    pc.storage = 2;
    ASSERT_EQ(MEC_GetFieldSizes(&pc), mec::Ok);
    EXPECT_EQ(pc.numberSlots, 5);
    EXPECT_EQ(pc.messageBits / 16, 70u);

    MEC_FIELD_SIZES unsized{};
    EXPECT_EQ(MEC_GetFieldSizes(&unsized), mec::BadArgument);
}

// Loading groups from the card memory succeeds but finds none. Saving a group there is refused as
// unsupported, even with recordSize set.
TEST_F(Contacts, TheCardMemoryHasNoGroups)
{
    EXPECT_EQ(MEC_LoadGroup(1), mec::Ok);
    MEC_GROUP_RECORD g{};
    g.storage = 1;
    EXPECT_EQ(MEC_GetFirstGroup(&g), mec::NoRecord);
    g.recordSize = sizeof g;
    g.groupId = 5;
    std::strcpy(g.name, "Friends");
    EXPECT_EQ(MEC_SaveGroup(&g), mec::NotSupported);
}

// In the PC store, two contacts get distinct indexes, group 2009 is saved, and the whole store is
// backed up to a file. Contact a and the group are then deleted. A 4096-byte file of 'x' is
// refused as damaged. Restoring the backup brings back both contacts, a's email and group, and
// exactly one group.
TEST_F(Contacts, ThePcPhonebookAndItsGroupsAndABackup)
{
    MEC_CONTACT_RECORD a = contact(2, "周杰", "+8613911112222");
    std::strcpy(a.email, "zhou@example.com");
    a.groupId = 2009;
    ASSERT_EQ(MEC_NewContact(&a), mec::Ok);
    MEC_CONTACT_RECORD b = contact(2, "Bea", "10010");
    ASSERT_EQ(MEC_NewContact(&b), mec::Ok);
    EXPECT_NE(a.index, b.index);
    MEC_GROUP_RECORD g{};
    g.recordSize = sizeof g;
    g.groupId = 2009;
    g.storage = 2;
    std::strcpy(g.name, "Family");
    ASSERT_EQ(MEC_SaveGroup(&g), mec::Ok);

    ASSERT_EQ(MEC_BackUpDBToFile(dir.file("backup.db").toUtf8().constData()), mec::Ok);
    ASSERT_EQ(MEC_DeleteContact(a.index, 2), mec::Ok);
    ASSERT_EQ(MEC_DeleteGroup(2009, 2), mec::Ok);
    std::uint32_t count = 0;
    ASSERT_EQ(MEC_GetContactCount(2, &count), mec::Ok);
    EXPECT_EQ(count, 1u);

    // Not a database: refused, and nothing changes.
    dir.write("junk.db", QByteArray(4096, 'x'));
    EXPECT_EQ(MEC_LoadDBFromFile(dir.file("junk.db").toUtf8().constData()), mec::PcStoreDamaged);
    // The refused load left the store as it was, holding one contact.
    EXPECT_EQ(walk(2).size(), 1u);

    ASSERT_EQ(MEC_LoadDBFromFile(dir.file("backup.db").toUtf8().constData()), mec::Ok);
    const auto pc = walk(2);
    ASSERT_EQ(pc.size(), 2u);
    EXPECT_STREQ(pc[0].name, "周杰");
    EXPECT_STREQ(pc[0].email, "zhou@example.com");
    EXPECT_EQ(pc[0].groupId, 2009u);
    MEC_GROUP_RECORD back{};
    back.storage = 2;
    ASSERT_EQ(MEC_GetFirstGroup(&back), mec::Ok);
    EXPECT_STREQ(back.name, "Family");
    // Only one group was saved, so the iteration ends after it.
    EXPECT_EQ(MEC_GetNextGroup(&back), mec::NoRecord);
}

// The PC contact is still there after a shutdown and a fresh start, so the PC store keeps contacts
// beyond one run of the library.
TEST_F(Contacts, PcContactsOutliveTheLibrary)
{
    MEC_CONTACT_RECORD a = contact(2, "Kept", "+4930123456");
    ASSERT_EQ(MEC_NewContact(&a), mec::Ok);
    ASSERT_EQ(MEC_Shutdown(), mec::Ok);
    ASSERT_EQ(MEC_Startup(0, 400, 0) & 0xFFFF, mec::Ok);
    const auto pc = walk(2);
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_STREQ(pc[0].numbers[0].number, "+4930123456");
}

// This replaces the scenario's whole phonebook list with one book of capacity 2 that already holds
// two entries. useVirtualCard replaces lists whole, so no other book from the default scenario
// remains.
class SmallSimPhonebook : public Contacts {
protected:
    QJsonObject scenarioChanges() const override
    {
        QJsonArray books;
        books.append(QJsonObject{{"name", "SM"}, {"capacity", 2}, {"numberLength", 20}, {"nameBytes", 14},
                                 {"entries", QJsonArray{QJsonObject{{"index", 1}, {"name", "A"}, {"number", "1"}},
                                                        QJsonObject{{"index", 2}, {"name", "B"}, {"number", "2"}}}}});
        return {{"phonebooks", books}};
    }
};

// With both places taken, NewContact reports StorageFull, and the walk still finds two entries.
TEST_F(SmallSimPhonebook, AFullPhonebookTakesNoMore)
{
    ASSERT_EQ(MEC_LoadContacts(0), mec::Ok);
    MEC_CONTACT_RECORD r = contact(0, "C", "3");
    EXPECT_EQ(MEC_NewContact(&r), mec::StorageFull);
    EXPECT_EQ(walk(0).size(), 2u);
}

}  // namespace
