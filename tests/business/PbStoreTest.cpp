// The contact store's lists, lookup and groups over a phonebook kept in
// memory behind the library's operations; the SIM's and the card's through
// the card client, as the windows reach them.

#include "PackedField.h"
#include "PbStoreFixture.h"

#include <random>

namespace {

using namespace pbstorage;

// Storage values follow the fixture's arrays, Sim 0, Card 1 and Pc 2. Opening reads the PC list at
// once, while the SIM gets only its count until load(Sim) settles the card client and fills its
// list.
TEST_F(PbStoreTest, OpensWithThePcListCountsAndGroups)
{
    book.add(pbContact("Li", {"13800000001"}));
    book.add(pbContact("Wang", {"13800000002"}));
    book.add(pbContact("On SIM", {"10086"}, Sim));
    // The second field is the group id, as AddGroup's write to g.groupId shows further down.
    book.groups.push_back(MEC_GROUP_RECORD{0, 2010, "Friends", Pc});
    TBL_pb& s = open();
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"Li", "Wang"}));
    EXPECT_EQ(s.ContactCount(Pc), 2);
    EXPECT_EQ(s.ContactCount(Sim), 1) << "the SIM's count before its list";
    EXPECT_EQ(s.FirstContact(Sim), nullptr);
    int count = 0;
    const MEC_GROUP_RECORD* pc = s.GroupTable(Pc, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(pc[0].name, "Friends");
    // The book holds no SIM group, yet the SIM's table reports one entry; the test pins that
    // entry's id and its empty name.
    const MEC_GROUP_RECORD* sim = s.GroupTable(Sim, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sim->groupId, 65288u);
    EXPECT_STREQ(sim->name, "");

    EXPECT_EQ(load(Sim), 0);
    EXPECT_EQ(names(Sim), (std::vector<std::string>{"On SIM"}));
}

// An empty list answers 0 on the SIM but 13 on the PC and on the card, so callers cannot treat 13
// alone as a failure.
TEST_F(PbStoreTest, EmptySimLoadsAndEmptyPcSays13)
{
    TBL_pb& s = open();
    EXPECT_EQ(load(Sim), 0);
    EXPECT_EQ(s.ReloadContacts(Pc), 13);
    EXPECT_EQ(s.FirstContact(Pc), nullptr);
    EXPECT_EQ(load(Card), 13) << "as the PC's, the card's empty list says 13";
    // The calls are the SIM load (storage 0), the card load (storage 1) and the card's group read,
    // in that order; the later SIM and card reloads must add none.
    EXPECT_EQ(book.calls, (std::vector<std::string>{"load 0", "load 1", "load groups 1"}));
    for (std::uint8_t storage : {Sim, Card})
        EXPECT_EQ(s.ReloadContacts(storage), 5003) << "the window thread never reads the card";
    EXPECT_EQ(book.calls.size(), 3u);
}

TEST_F(PbStoreTest, AddedContactsFollowTheLoadedOnesAndAFullStorageIsRefusedBeforeTheLibrary)
{
    // Indexed Sim, Card, Pc. With two PC contacts already loaded, one add fills each storage, so
    // the second round hits the limit everywhere.
    capacity = {1, 1, 3};
    book.add(pbContact("Loaded", {"1"}));
    book.add(pbContact("Loaded too", {"2"}));
    TBL_pb& s = open();
    for (std::uint8_t storage : {Sim, Card, Pc}) {
        const PbWrite added = writeSettled(s, PbAsk::Add, pbContact("New", {"3"}, storage));
        ASSERT_EQ(added.code, 0);
        ASSERT_TRUE(added.stored);
        EXPECT_NE(valueOf(added.record.index), 0u) << "the record carries the library's index";
        const MEC_CONTACT_RECORD* stored = nullptr;
        // The walk keeps the last record, which checks that an added contact goes to the end of
        // the list rather than being sorted in.
        for (auto r = s.FirstContact(storage); r; r = s.NextContact(storage))
            stored = r;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(valueOf(stored->index), valueOf(added.record.index));
        EXPECT_STREQ(stored->name, "New");
    }
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"Loaded", "Loaded too", "New"}));
    book.calls.clear();
    // Indexed by storage value, so the SIM is refused with 4402, the card with 4401 and the PC
    // with 4400.
    const std::uint16_t full[] = {4402, 4401, 4400};
    for (std::uint8_t storage : {Sim, Card, Pc}) {
        const PbWrite refused = writeSettled(s, PbAsk::Add, pbContact("One more", {"4"}, storage));
        EXPECT_EQ(refused.code, full[storage]);
        EXPECT_FALSE(refused.stored);
        EXPECT_EQ(s.ContactCount(storage), storage == Pc ? 3 : 1);
    }
    MEC_CONTACT_RECORD onPc = pbContact("One more", {"4"}, Pc);
    EXPECT_EQ(s.AddContact(&onPc), 4400) << "at once on the PC alike";
    EXPECT_TRUE(book.calls.empty()) << "the library is not asked";
    EXPECT_EQ(names(Pc).size(), 3u);

    // Storage 7 names no storage: the write ends with code 0 but nothing stored, so callers must
    // check stored as well as code.
    const PbWrite nowhere = writeSettled(s, PbAsk::Add, pbContact("x", {"5"}, 7));
    EXPECT_EQ(nowhere.code, 0);
    EXPECT_FALSE(nowhere.stored);
    EXPECT_TRUE(book.calls.empty()) << "a record of no storage is ignored";
}

TEST_F(PbStoreTest, ACopyTakesItsStorageAndGroupAndOnlyTheSlotsTheStorageHas)
{
    TBL_pb& s = open();
    const MEC_CONTACT_RECORD original = pbContact("Zhang", {"1", "2", "3", "4", "5"});
    // The synchronous copy is refused for the card, so the test sets storage and group by hand and
    // sends them through the asynchronous add.
    ASSERT_EQ(s.AddContactCopy(original, Card, 3), 5003) << "the card memory is written through the card client";
    MEC_CONTACT_RECORD copy = original;
    copy.storage = Card;
    copy.groupId = 3;
    ASSERT_EQ(writeSettled(s, PbAsk::Add, copy).code, 0);
    // back() is the record the fake library last received for the card, which is what the store
    // actually wrote.
    const MEC_CONTACT_RECORD& written = book.contacts[Card].back();
    EXPECT_EQ(written.groupId, 3u);
    EXPECT_STREQ(written.numbers[1].number, "2");
    // numberSlots[Card] is 2, so slots 2 to 4 reach the library empty even though the original
    // filled all five.
    for (int k = 2; k < 5; ++k)
        EXPECT_STREQ(written.numbers[k].number, "") << "slot " << k << " on a card of two slots";
}

TEST_F(PbStoreTest, UpdateAndRemoveChangeMemoryOnlyAfterTheLibrary)
{
    for (const char* n : {"A", "B", "C"})
        book.add(pbContact(n, {"1"}));
    TBL_pb& s = open();
    // The first read only moves the cursor; the second copies B and leaves the cursor on it.
    MEC_CONTACT_RECORD b = *s.FirstContact(Pc);
    b = *s.NextContact(Pc);
    std::strcpy(b.name, "B2");

    // With the library failing, both calls return its code and the list is left as it was, which
    // shows memory changes only after the library succeeds.
    book.failWith = 1;
    EXPECT_EQ(s.UpdateContact(&b), 1);
    EXPECT_EQ(s.RemoveContact(&b), 1);
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"A", "B", "C"}));

    book.failWith = 0;
    EXPECT_EQ(s.UpdateContact(&b), 0);
    EXPECT_STREQ(s.NextContact(Pc)->name, "C") << "the cursor is left on the updated contact";
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"A", "B2", "C"}));

    // Removing the contact the cursor is on leaves the walk going.
    s.FirstContact(Pc);
    EXPECT_EQ(s.RemoveContact(&b), 0);
    EXPECT_STREQ(s.NextContact(Pc)->name, "C");
    EXPECT_EQ(s.ContactCount(Pc), 2);
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"A", "C"}));
    // A null record is refused with 0xFFFF before any library call, so the last call is still the
    // delete of B.
    EXPECT_EQ(s.RemoveContact(nullptr), 0xFFFF);
    // 2 is Pc's value, followed by B's index as the library returned it at load.
    EXPECT_EQ(book.calls.back(), "delete 2 " + std::to_string(b.index));
}

TEST_F(PbStoreTest, FindsByTheLastNineCharacters)
{
    book.add(pbContact("Short", {"10086"}));
    // The first slot is empty, so the lookup must search every slot and an empty slot must never
    // match.
    book.add(pbContact("National", {"", "13912345678"}));
    book.add(pbContact("Nine", {"912345678"}));
    book.add(pbContact("Later same", {"+8613912345678"}));
    TBL_pb& s = open();
    struct Case {
        const char* number;
        const char* expected;
    } const cases[] = {
        {"+8613912345678", "National"},  // the international form finds the national
        {"13912345678", "National"},
        {"912345678", "National"},       // nine: the same key
        {"12345678", "-"},               // eight: compared whole
        {"10086", "Short"},
        {"0086", "-"},
        {"", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexFind(Pc, c.number), c.expected) << c.number;
    EXPECT_EQ(indexFind(Sim, "10086"), "-") << "only the named storage is searched";
    MEC_CONTACT_RECORD none{};
    none.storage = 9;
    // Storage 9 and a missing record both give 5.
    EXPECT_EQ(s.FindContactByNumber("10086", &none), 5);
    EXPECT_EQ(s.FindContactByNumber("10086", nullptr), 5);
}

TEST_F(PbStoreTest, TheIndexedLookupAnswersAsTheWalk)
{
    // The capacity is raised so that none of the adds below is refused. Seed 7 makes every run the
    // same.
    capacity[Pc] = 100000;
    std::mt19937 random(7);
    auto number = [&] {
        // Few distinct endings, so that contacts share them; some short,
        // some international.
        const std::string tail = std::to_string(100000000 + random() % 300);
        switch (random() % 5) {
        case 0:
            return "+86139" + tail;
        case 1:
            return "0" + tail;
        case 2:
            // One to eight leading characters: short numbers that are compared whole.
            return tail.substr(0, 1 + random() % 8);
        default:
            return tail;
        }
    };
    for (int i = 0; i < 1500; ++i) {
        const std::string a = number(), b = number();
        // Slot 1 is empty and slot 3 repeats slot 0, so one contact can hold the same key twice.
        book.add(pbContact(("c" + std::to_string(i)).c_str(), {a.c_str(), "", b.c_str(), a.c_str()}));
    }
    TBL_pb& s = open();
    std::vector<std::string> probes;
    for (int i = 0; i < 400; ++i)
        probes.push_back(number());
    auto compare = [&](const char* when) {
        for (const std::string& p : probes)
            ASSERT_EQ(indexFind(Pc, p), walkFind(Pc, p)) << p << " " << when;
    };
    compare("after the load");

    // Changes keep the index in step: updates, removals and additions.
    std::vector<MEC_CONTACT_RECORD> picked;
    for (auto r = s.FirstContact(Pc); r; r = s.NextContact(Pc)) {
        if (random() % 4 == 0)
            picked.push_back(*r);
    }
    // Every third picked copy is removed, the rest get a new number, and every second step adds a
    // contact. The copies keep their index, so they target the stored records.
    for (std::size_t i = 0; i < picked.size(); ++i) {
        MEC_CONTACT_RECORD& r = picked[i];
        if (i % 3 == 0) {
            ASSERT_EQ(s.RemoveContact(&r), 0);
        } else {
            // i % 5 can land on the empty slot or the duplicate, so the index must drop and add
            // keys correctly in those cases too.
            std::strcpy(r.numbers[i % 5].number, number().c_str());
            ASSERT_EQ(s.UpdateContact(&r), 0);
        }
        if (i % 2 == 0) {
            MEC_CONTACT_RECORD added = pbContact("added", {number().c_str()});
            ASSERT_EQ(s.AddContact(&added), 0);
        }
    }
    compare("after the changes");
    // A reload rebuilds the list from the book, so the index must answer the same as the walk once
    // more.
    EXPECT_EQ(s.ReloadContacts(Pc), 0);
    compare("after a reload");
}

// How fast, the contacts bench measures (bench/); here every one is found.
TEST_F(PbStoreTest, TenThousandContactsAreFoundByTheirInternationalForm)
{
    capacity[Pc] = 20000;
    for (int i = 0; i < 10000; ++i)
        book.add(pbContact("c", {std::to_string(13900000000LL + i * 7).c_str(), std::to_string(20000 + i).c_str()}));
    TBL_pb& s = open();
    MEC_CONTACT_RECORD found{};
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        // Reset on every pass, because a hit overwrites found with the matching record, and the
        // storage field is what selects the list.
        found.storage = Pc;
        hits += s.FindContactByNumber("+86" + std::to_string(13900000000LL + i * 7), &found) == 0
            && std::string(found.numbers[0].number) == std::to_string(13900000000LL + i * 7);
    }
    EXPECT_EQ(hits, 10000);
}

TEST_F(PbStoreTest, PcGroupIdsAndTheLimitOfTwenty)
{
    TBL_pb& s = open();
    // An empty PC table starts at 2009, and the SIM gets 0.
    EXPECT_EQ(s.NextGroupId(Pc), 2009u);
    EXPECT_EQ(s.NextGroupId(Sim), 0u);
    MEC_GROUP_RECORD g{42, 0, "Family", Pc};
    ASSERT_EQ(s.AddGroup(&g), 0);
    // The id is assigned by the store; the 42 in the first field has no effect on it.
    EXPECT_EQ(g.groupId, 2009u);

    book.groups = {MEC_GROUP_RECORD{0, 2009, "a", Pc}, MEC_GROUP_RECORD{0, 2015, "b", Pc},
                   MEC_GROUP_RECORD{0, 5, "card", Card}};
    TBL_pb& reopened = open();
    // One past the highest PC id loaded, 2015, whatever gaps lie below it; the card's group does
    // not count.
    EXPECT_EQ(reopened.NextGroupId(Pc), 2016u);
    // The eighteen adds here plus the two loaded groups make 20, so the next add is refused with
    // 17 and no library call.
    for (int i = 2; i < 20; ++i) {
        MEC_GROUP_RECORD more{42, 0, "g", Pc};
        ASSERT_EQ(reopened.AddGroup(&more), 0) << i;
    }
    book.calls.clear();
    MEC_GROUP_RECORD last{42, 0, "21st", Pc};
    EXPECT_EQ(reopened.AddGroup(&last), 17);
    MEC_GROUP_RECORD onSim{42, 0, "x", Sim};
    EXPECT_EQ(reopened.AddGroup(&onSim), 5003);
    EXPECT_EQ(reopened.RemoveGroup(2009, Card), 5003);
    EXPECT_TRUE(book.calls.empty());
}

TEST_F(PbStoreTest, RemovingAGroupKeepsItsContactsRemovingItsMembersDoesNot)
{
    book.groups = {MEC_GROUP_RECORD{0, 2009, "a", Pc}, MEC_GROUP_RECORD{0, 2010, "b", Pc}};
    TBL_pb& s = open();
    // With no PC contacts at all the answer is 17; with contacts but no members, as further down,
    // it is 13.
    EXPECT_EQ(s.RemoveGroupMembers(2009, Pc), 17) << "no PC contact at all";
    book.add(pbContact("in a", {"1"}, Pc, 2009));
    book.add(pbContact("in b", {"2"}, Pc, 2010));
    book.add(pbContact("also in a", {"3"}, Pc, 2009));
    // The reload is needed because the contacts went into the book after the store opened.
    ASSERT_EQ(s.ReloadContacts(Pc), 0);

    book.calls.clear();
    EXPECT_EQ(s.RemoveGroup(2009, Pc), 0);
    int count = 0;
    const MEC_GROUP_RECORD* table = s.GroupTable(Pc, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(table[0].groupId, 2010u) << "later entries move up";
    EXPECT_EQ(valueOf(table[1].groupId), 0u) << "the freed slot is zero";
    EXPECT_EQ(s.ContactCount(Pc), 3);

    EXPECT_EQ(s.RemoveGroupMembers(2009, Pc), 0);
    EXPECT_EQ(names(Pc), (std::vector<std::string>{"in b"}));
    // One call deletes the group and one call deletes each of its two members.
    EXPECT_EQ(book.calls.size(), 3u) << "the group, then one call per member";
    EXPECT_EQ(s.RemoveGroupMembers(2009, Pc), 13) << "no member left";
    EXPECT_EQ(s.RemoveGroupMembers(2010, Sim), 13);
}

TEST_F(PbStoreTest, GroupNamesAndTheCardTable)
{
    book.groups = {MEC_GROUP_RECORD{0, 2009, "Work", Pc}, MEC_GROUP_RECORD{0, 3, "", Card},
                   MEC_GROUP_RECORD{0, 4, "Club", Card}};
    TBL_pb& s = open();
    MEC_GROUP_RECORD out{};
    std::strcpy(out.name, "stale");
    // GroupName empties the name and sets the id before it searches, so a miss leaves an empty
    // name and the id that was asked for.
    EXPECT_EQ(s.GroupName(2009, Pc, &out), 0);
    EXPECT_STREQ(out.name, "Work");
    EXPECT_EQ(s.GroupName(2010, Pc, &out), 13);
    EXPECT_STREQ(out.name, "") << "emptied first";
    EXPECT_EQ(out.groupId, 2010u);
    EXPECT_EQ(s.GroupName(65288, Sim, &out), 13);

    EXPECT_EQ(load(Card), 13) << "no contact on the card; its groups are read all the same";
    int count = -1;
    s.GroupTable(Card, &count);
    // The count stops at the first entry whose name is empty, yet GroupName still finds id 4 past
    // it.
    EXPECT_EQ(count, 0) << "a card table whose first name is empty counts none";
    EXPECT_EQ(s.GroupName(4, Card, &out), 0);
    EXPECT_STREQ(out.name, "Club");

    MEC_GROUP_RECORD renamed{42, 2009, "Office", Pc};
    book.failWith = 1;
    // A failed rename returns the library's code and keeps the old name.
    EXPECT_EQ(s.RenameGroup(renamed), 1);
    s.GroupName(2009, Pc, &out);
    EXPECT_STREQ(out.name, "Work");
    book.failWith = 0;
    EXPECT_EQ(s.RenameGroup(renamed), 0);
    s.GroupName(2009, Pc, &out);
    EXPECT_STREQ(out.name, "Office");

    MEC_GROUP_RECORD copy[4];
    // The copying form returns the count it wrote; the SIM gives its single entry here too.
    EXPECT_EQ(s.GroupTable(Pc, copy, 4), 1);
    EXPECT_EQ(copy[0].groupId, 2009u);
    EXPECT_EQ(s.GroupTable(Sim, copy, 4), 1);
    EXPECT_EQ(copy[0].groupId, 65288u);
}

} // namespace
