// The phonebook window over the real contact store on the virtual card.

#include "PhonebookFixture.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

namespace {

// Adam and Zoe are expected as "adam" then "Zoe", which is only the order when case is ignored,
// because a byte-wise compare puts 'Z' before 'a'. While offline the tree holds the PC folder
// alone.
TEST_F(Phonebook, TheSimFolderComesWithAReadyCardAndGoesWithoutIt)
{
    addPc("Zoe", {"13800000001"});
    addPc("adam", {"13800000002"});
    window->RefreshFolder();
    EXPECT_FALSE(window->online());
    EXPECT_EQ(window->TvPC->topLevelItemCount(), 1) << "offline: the PC only";
    EXPECT_EQ(names(), (std::vector<std::string>{"adam", "Zoe"})) << "by name, whatever the case";

    // The Ready state only starts the SIM read. The rows arrive with the card's answers, so the
    // test checks the loading flag first and lets settleCard run those answers to the end.
    window->CardStateChanged(Ready);
    EXPECT_FALSE(window->simLoaded()) << "the SIM's answers are still to come";
    EXPECT_TRUE(window->simLoading());
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(window->simLoaded());
    EXPECT_EQ(window->TvPC->topLevelItemCount(), 2);
    // The fixture's SIM has free places, so Ready moves the view to the SIM folder. The rows then
    // match the store's SIM count, and the label shows that count.
    EXPECT_EQ(window->shownStorage(), Sim) << "a SIM with room is shown first";
    EXPECT_EQ(window->model().rowCount(), store().ContactCount(Sim));
    EXPECT_TRUE(window->LbStorageInfoSIM->text().contains(QString::number(store().ContactCount(Sim))));

    // Going offline takes the SIM folder away again and puts the view back on the PC storage.
    window->CardStateChanged(Offline);
    EXPECT_FALSE(window->online());
    EXPECT_EQ(window->TvPC->topLevelItemCount(), 1);
    EXPECT_EQ(window->shownStorage(), Pc);
}

// Replaces the scenario's phonebooks with one "SM" book of capacity 20 that holds exactly two
// entries, so the tests here can compare the SIM rows against a known list.
class PhonebookTwoOnSim : public Phonebook {
protected:
    QJsonObject scenarioChanges() const override
    {
        const QJsonArray entries{QJsonObject{{"index", 1}, {"name", "Sim One"}, {"number", "10086"}},
                                 QJsonObject{{"index", 2}, {"name", "Sim Two"}, {"number", "10010"}}};
        return {{"phonebooks", QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 20}, {"numberLength", 20},
                                                      {"nameBytes", 14}, {"entries", entries}}}}};
    }
};

// The list shows the store's own records, which a reload frees. Whoever
// asks for the reload (a restored backup, a second read of the SIM), the
// rows of that storage leave the list first, and the window's refill
// brings the new ones.
TEST_F(PhonebookTwoOnSim, AStorageReadAgainTakesItsRowsOutOfTheListBeforeItsRecordsGo)
{
    addPc("Alice", {"13800000001"});
    addPc("Bob", {"13800000002"});
    window->RefreshFolder();
    ASSERT_EQ(names(), (std::vector<std::string>{"Alice", "Bob"}));
    // ReloadContacts must return 0 here. Right after it, with no refill call yet, the model must
    // already be empty, so no row can point at a record the reload freed.
    ASSERT_EQ(store().ReloadContacts(Pc), 0);
    EXPECT_EQ(window->model().rowCount(), 0) << "no row is left on a freed record";
    window->PcStoreReloaded();
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Bob"}));

    goReady();
    ASSERT_EQ(window->shownStorage(), Sim);
    ASSERT_EQ(names(), (std::vector<std::string>{"Sim One", "Sim Two"}));
    // A second loader, separate from the window's own, reads the same store. Its first callback
    // always returns true, and the end callback only records that the read ended, whatever value
    // it carries.
    PbCardLoad again(store(), businessRoot()->settings());
    bool ended = false;
    ASSERT_TRUE(again.start(Sim, [] { return true; }, [&](std::optional<std::uint16_t>) { ended = true; }));
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(ended);
    EXPECT_EQ(window->model().rowCount(), 0) << "the SIM's rows went with the records the read freed";
    window->RefreshFolder();
    EXPECT_EQ(names(), (std::vector<std::string>{"Sim One", "Sim Two"}));
    // Rows of another storage than the one read stay.
    window->TvPC->setCurrentItem(window->TvPC->topLevelItem(0));
    ASSERT_EQ(window->shownStorage(), Pc);
    ASSERT_EQ(names().size(), 2u);
    // Reading the SIM while the PC is shown must leave the PC rows alone, so Alice and Bob are
    // still listed after the read settles.
    ASSERT_TRUE(again.start(Sim, [] { return true; }, [](std::optional<std::uint16_t>) {}));
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Bob"}));
}

// "1111" matches Alice's first number and Carol's second number, but not Bob's fourth. Searching
// "Bob" next runs inside those two results and finds nothing.
TEST_F(Phonebook, SearchFindsByNameAndTheFirstThreeNumbersOnly)
{
    addPc("Alice", {"13811112222"});
    addPc("Bob", {"", "", "", "13811112222"});  // only in a fourth number
    addPc("Carol", {"", "02011112222"});
    window->RefreshFolder();
    window->EdSearchText->setText(QStringLiteral("1111"));
    window->BtSearchClick();
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Carol"}));
    window->EdSearchText->setText(QStringLiteral("Bob"));
    window->BtSearchClick();
    EXPECT_TRUE(names().empty()) << "the search keeps narrowing until it ends";
    // Only textEdited, which is a user edit, ends the search. The earlier setText calls did not,
    // which is why the narrowing held between the two searches.
    emit window->EdSearchText->textEdited(QStringLiteral("Bo"));
    EXPECT_EQ(names().size(), 3u) << "typing again ends the search";
    window->EdSearchText->setText(QStringLiteral("Bob"));
    window->BtSearchClick();
    EXPECT_EQ(names(), std::vector<std::string>{"Bob"});
}

TEST_F(Phonebook, ThreeContactsSavedAsTextReadBackAsThoseThree)
{
    addPc("Alice", {"13811112222", "0201234"});
    addPc("Bob", {"13822223333"});
    addPc("Carol", {"13833334444"});
    addPc("Dan", {"13844445555"});
    window->RefreshFolder();
    // After the name sort, rows 0 to 2 are Alice, Bob and Carol. Dan stays unselected and must not
    // show up in the file.
    window->LvContacts->selectionModel()->select(window->model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->LvContacts->selectionModel()->select(window->model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->LvContacts->selectionModel()->select(window->model().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString path = dir.file("export");
    // The chooser is handed the proposed name "phonebook.txt" and returns a path with no
    // extension. The window has to add ".txt" itself.
    window->setSaveFileChooser([&](const QString& proposed) {
        EXPECT_EQ(proposed, "phonebook.txt");
        return path;
    });
    window->BtSaveContactAsClick();
    QFile file(path + ".txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the .txt ending is added";
    // Records are split on CRLF. Each record is the name followed by five tab-separated number
    // fields, with the empty ones kept: Alice's line is her two numbers and then three empty
    // fields.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Alice\t13811112222\t0201234\t\t\t");
    EXPECT_TRUE(lines[1].startsWith("Bob\t13822223333"));
    EXPECT_TRUE(lines[2].startsWith("Carol\t13833334444"));

    // The message gets only the first number of each selected contact, joined by ';'. Alice's
    // second number, 0201234, is left out.
    window->BtNewMessageClick();
    EXPECT_EQ(host.actions.back(), "message:13811112222;13822223333;13833334444");
}

TEST_F(Phonebook, GroupsGetFreeNamesAndTakeTheirContactsWithThem)
{
    window->MINewGroupClick();
    window->MINewGroupClick();
    window->MINewGroupClick();
    int count = 0;
    // A std::set is used for the names because the test does not fix the table order. groups[0] is
    // whichever group the table lists first.
    const MEC_GROUP_RECORD* groups = store().GroupTable(Pc, &count);
    ASSERT_EQ(count, 3);
    std::set<std::string> groupNames;
    for (int i = 0; i < count; ++i)
        groupNames.insert(groups[i].name);
    EXPECT_EQ(groupNames, (std::set<std::string>{"my group", "my group 0", "my group 1"}));
    const std::uint32_t id = groups[0].groupId;

    // Contacts pasted into a group go into it.
    addPc("Alice", {"13811112222"});
    addPc("Bob", {"13822223333"});
    // Copy from the PC root and paste into the group. The copies are new records, so the PC count
    // becomes 2 originals + 2 copies = 4, and the group shows only its two.
    window->SelectFolder(PbPaste::PcRootTag);
    selectAll();
    window->MICopyClick();
    ASSERT_TRUE(window->SelectFolder(id));
    window->MIPasteClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Bob"}));
    EXPECT_EQ(store().ContactCount(Pc), 4) << "copies: the first two stay";

    // Renaming a group to a name another group already has is refused and explained in a message
    // box. A free name is accepted.
    EXPECT_FALSE(window->RenameGroup(id, QStringLiteral("my group 0")));
    EXPECT_EQ(boxTexts().back(), langText("STR_PB_STRING_NAME_GROUP_NAME_EXISTS_PLEASE_CHANGE_IT"));
    EXPECT_TRUE(window->RenameGroup(id, QStringLiteral("Family")));

    // The 1 answers the delete question. Removing the group also removes its two copied contacts:
    // 4 - 2 = 2 contacts, and 3 - 1 = 2 groups.
    boxes.answers = {1};
    ASSERT_TRUE(window->SelectFolder(id));
    window->MIDeleteGroupClick();
    EXPECT_EQ(store().ContactCount(Pc), 2) << "the group's contacts are deleted with it";
    store().GroupTable(Pc, &count);
    EXPECT_EQ(count, 2);
}

// A SIM with 20 free places, entries of one number.
TEST_F(PhonebookSmallSim, CopyingFiftyToTheSimStopsAtFullAndLosesNothing)
{
    for (int i = 0; i < 50; ++i)
        addPc("P" + std::to_string(100 + i), {"1380000" + std::to_string(1000 + i)});
    goReady();
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    selectAll();
    window->MICopyClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    // The two answers go, in order, to the move question and to the full-storage notice checked
    // below.
    boxes.answers = {1, 1};
    window->MIPasteClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxTexts().front(), langText("STR_PB_STRING_NAME_CONTACTS_MOVE"));
    EXPECT_EQ(boxTexts().back(), langText("STR_PB_STRING_NAME_ERR_CONTACTS_IS_FULL").replace("%s", langText("STR_PB_STRING_NAME_SIM")));
    EXPECT_EQ(store().ContactCount(Sim), 20);
    EXPECT_EQ(store().ContactCount(Pc), 50) << "a copy leaves the PC as it was";
}

// The question before PC contacts go to the SIM shows alone; the progress
// window comes once it is answered, not over its buttons.
TEST_F(PhonebookSmallSim, TheSimQuestionComesAloneBeforeTheProgress)
{
    for (int i = 0; i < 3; ++i)
        addPc("Q" + std::to_string(10 + i), {"1370000" + std::to_string(1000 + i)});
    goReady();
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    selectAll();
    window->MICopyClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    std::optional<bool> progressUnderQuestion;
    // The recorder runs while each box is up. For the move question it captures whether the
    // progress window was already showing, and every box is answered with 1.
    setMessageBoxRecorder([&](TMessageBoxForm& box) {
        if (box.text() == langText("STR_PB_STRING_NAME_CONTACTS_MOVE"))
            progressUnderQuestion = window->bulkProgressShown();
        return 1;
    });
    window->MIPasteClick();
    EXPECT_EQ(progressUnderQuestion, std::optional<bool>(false));
    EXPECT_TRUE(window->bulkProgressShown()) << "answered: the copy runs with its progress";
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(store().ContactCount(Sim), 3);
    EXPECT_FALSE(window->bulkProgressShown());
}

TEST_F(PhonebookSmallSim, CutToTheSimSplitsNumbersAndMovesOnlyWhatArrived)
{
    for (int i = 0; i < 12; ++i)
        addPc("C" + std::to_string(10 + i), {"1390000" + std::to_string(1000 + i), "0200000" + std::to_string(1000 + i)});
    goReady();
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    selectAll();
    window->MICutClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    boxes.answers = {1, 1};
    window->MIPasteClick();
    ASSERT_TRUE(settleCard());
    // Each contact takes two SIM entries: ten arrive whole, the eleventh
    // fills the twentieth place with its first number and stays on the PC.
    EXPECT_EQ(store().ContactCount(Sim), 20);
    // 12 contacts less the 10 that arrived whole leaves 2. A contact that only partly arrived is
    // not removed from the PC.
    EXPECT_EQ(store().ContactCount(Pc), 2);
    std::multiset<std::string> sim;
    for (const std::string& name : storedNames(Sim))
        sim.insert(name);
    // The first cut has been pasted, so the clipboard is expected to be empty again.
    EXPECT_EQ(sim.count("C10"), 2u) << "one PC contact, two SIM entries";
    EXPECT_EQ(window->clipboardMode(), TFrmContacts::Empty);

    // Back from the SIM to the PC: the SIM keeps only what did not arrive.
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    selectAll();
    window->MICutClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    window->MIPasteClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(store().ContactCount(Sim), 0);
    // Each of the 20 SIM entries comes back as its own PC contact, so C10 returns twice: 2 + 20 =
    // 22.
    EXPECT_EQ(store().ContactCount(Pc), 22);
}

} // namespace
