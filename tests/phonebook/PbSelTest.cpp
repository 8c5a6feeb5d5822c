// The contact picker and the copy progress over the real contact store on
// the virtual card.

#include "PhonebookFixture.h"
#include "phonebook/Ui_pbcopytips.h"
#include "phonebook/Ui_pbsel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

// Builds a picker over the same store and hands it to the window, so the picker follows the
// window's online state. TearDown destroys the picker before the base fixture's teardown runs.
class Picker : public Phonebook {
protected:
    void SetUp() override
    {
        Phonebook::SetUp();
        picker = std::make_unique<TFrmSel>(store());
        window->setPicker(picker.get());
    }
    void TearDown() override
    {
        picker.reset();
        Phonebook::TearDown();
    }
    // Linear scan that compares names exactly. It returns -1 when no row matches, and the cast is
    // needed because rows() is indexed by size_t.
    int rowOf(const PbPickModel& model, const QString& name)
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.rows()[static_cast<std::size_t>(row)].name == name)
                return row;
        return -1;
    }
    // ClearAndSelect leaves this row as the only one selected, and the current index is moved to
    // the same row.
    void selectRow(QTreeView* list, int row)
    {
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->setCurrentIndex(list->model()->index(row, 0));
    }

    std::unique_ptr<TFrmSel> picker;
};

TEST_F(Picker, ASecondNumberChosenForOneContactGoesFirstInListOrder)
{
    addPc("Bob", {"13900000001", "02000000001", "02000000002"});
    addPc("alice", {"13800000001"});
    addPc("Carol", {"13700000001"});
    picker->prepare();
    ASSERT_EQ(picker->available().rowCount(), 3);
    EXPECT_EQ(picker->available().rows()[0].name, "alice") << "sorted by name, case ignored";

    // One PC row selected: its numbers are offered over its telephone cell.
    selectRow(picker->LvLeft, rowOf(picker->available(), "Bob"));
    ASSERT_FALSE(picker->CbPhoneList->isHidden());
    ASSERT_EQ(picker->CbPhoneList->count(), 3);
    EXPECT_EQ(picker->CbPhoneList->currentText(), "13900000001");
    // Choosing index 1 picks Bob's second number and hides the box. The double-click then moves
    // Bob with that number, and the button moves Carol, leaving only alice behind (3 - 2 = 1).
    picker->CbPhoneListSelect(1);
    EXPECT_TRUE(picker->CbPhoneList->isHidden());
    picker->LvLeftDblClick();
    selectRow(picker->LvLeft, rowOf(picker->available(), "Carol"));
    picker->BtLtoRClick();
    EXPECT_EQ(picker->available().rowCount(), 1);

    picker->BtOKClick();
    QString numbers = "untouched";
    // The result is a count plus the numbers joined by ';' in the order of the chosen list. The
    // second call returns 0.
    EXPECT_EQ(picker->takeResult(numbers), 2);
    EXPECT_EQ(numbers, "02000000001;13700000001");
    EXPECT_EQ(picker->takeResult(numbers), 0) << "the next showing starts cancelled";
}

TEST_F(Picker, CancelAndTheCloseButtonLeaveTheRecipientsAsTheyWere)
{
    addPc("Bob", {"13900000001"});
    // The unary + turns each captureless lambda into a plain function pointer, so both share one
    // type and can sit in the same initializer list.
    for (auto leave : {+[](TFrmSel& p) { p.BtCancelClick(); }, +[](TFrmSel& p) { p.close(); }}) {
        bool told = false;
        // PickRecipients returns with the picker still open. The callback runs only when OK is
        // pressed, so Cancel or Close must leave told false.
        picker->PickRecipients([&](int, const QString&) { told = true; });
        ASSERT_TRUE(picker->isVisible()) << "shown, and the call returned";
        picker->LvLeft->selectAll();
        picker->BtLtoRClick();
        ASSERT_EQ(picker->chosen().rowCount(), 1);
        leave(*picker);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_FALSE(told) << "the recipients stay as they were";
    }
    // OK tells the count and the numbers.
    std::optional<std::pair<int, QString>> picked;
    picker->PickRecipients([&](int count, const QString& numbers) { picked = {count, numbers}; });
    picker->LvLeft->selectAll();
    picker->BtLtoRClick();
    picker->BtOKClick();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (std::pair<int, QString>{1, QStringLiteral("13900000001")}));
}

TEST_F(Picker, FollowsThePhonebookOnlineAndOffersNoNumberBoxForTheSim)
{
    addPc("Bob", {"13900000001", "02000000001"});
    // The location box is disabled while the window is offline.
    EXPECT_FALSE(picker->CbSelectLocation->isEnabled()) << "offline until the card is ready";
    goReady();
    ASSERT_TRUE(window->online());
    ASSERT_TRUE(picker->CbSelectLocation->isEnabled());
    picker->prepare();
    // Index 1 is the SIM. A SIM row gets no number box, so the box stays hidden after a SIM row is
    // selected.
    picker->CbSelectLocation->setCurrentIndex(1);
    ASSERT_EQ(picker->available().rowCount(), store().ContactCount(Sim));
    ASSERT_GT(picker->available().rowCount(), 0) << "the shipped SIM has entries";
    selectRow(picker->LvLeft, 0);
    EXPECT_TRUE(picker->CbPhoneList->isHidden());

    // Losing the card disables the box, puts it back to index 0, and refills the list with the
    // single PC contact.
    window->CardStateChanged(NotDetected);
    EXPECT_FALSE(picker->CbSelectLocation->isEnabled());
    EXPECT_EQ(picker->CbSelectLocation->currentIndex(), 0);
    EXPECT_EQ(picker->available().rowCount(), 1) << "back on the PC's contacts";
}

TEST_F(Picker, AHeaderClickSortsBothWaysIgnoringCase)
{
    addPc("bob", {"2"});
    addPc("Alice", {"3"});
    addPc("carol", {"1"});
    picker->prepare();
    const auto names = [&] {
        QStringList out;
        for (const PbPickRow& row : picker->available().rows())
            out << row.name;
        return out.join(',');
    };
    EXPECT_EQ(names(), "Alice,bob,carol");
    // The list already sorts ascending by name, so the first click on Name turns it descending.
    emit picker->LvLeft->header()->sectionClicked(PbPickModel::Name);
    EXPECT_EQ(names(), "carol,bob,Alice");
    // Sorting by phone gives carol (1), bob (2), Alice (3). That happens to equal the descending
    // name order, which is why the expected string does not change.
    emit picker->LvLeft->header()->sectionClicked(PbPickModel::Phone);
    EXPECT_EQ(names(), "carol,bob,Alice") << "1, 2, 3 ascending again";
}

class CopyProgress : public Phonebook {
protected:
    void TearDown() override
    {
        // The step observer is static. Clearing it here stops it from firing in later tests after
        // this fixture is gone.
        PbCopyProgress::setStepObserver({});
        Phonebook::TearDown();
    }
    std::vector<int> steps;
    QString tip;
    bool shownModal = false;
    void watch()
    {
        // At each step, records the percent, the window's tip text, and whether the window was
        // visible and modal at that moment.
        PbCopyProgress::setStepObserver([this](TFrmCopyTips& w, int percent) {
            steps.push_back(percent);
            tip = w.LbTips->text();
            shownModal = w.isVisible() && w.isModal();
        });
    }
};

TEST_F(CopyProgress, ADeleteOfThreeShowsItsProgressAndOfTwoDoesNot)
{
    for (int i = 0; i < 5; ++i)
        addPc("D" + std::to_string(i), {"1380000000" + std::to_string(i)});
    watch();
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    window->LvContacts->selectionModel()->select(
        QItemSelection(window->model().index(0, 0), window->model().index(1, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    boxes.answers = {1};
    window->BtDeleteContactClick();
    ASSERT_TRUE(settleCard());
    // A delete of two contacts runs with no progress window, so no step is reported.
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(store().ContactCount(Pc), 3);

    selectAll();
    boxes.answers = {1};
    window->BtDeleteContactClick();
    EXPECT_TRUE(window->bulkRunning()) << "going on in the card client's answers";
    ASSERT_TRUE(settleCard());
    // Percent is the step number over the count: 1*100/3 = 33, 2*100/3 = 66, 3*100/3 = 100.
    EXPECT_EQ(steps, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(tip, langText("STR_PB_STRING_NAME_DELTIPS"));
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(PbCopyProgress::current(), nullptr) << "the window goes with its run";
    EXPECT_EQ(store().ContactCount(Pc), 0);
    // Each of the two delete runs brackets itself with busy and idle, including the small run that
    // showed no progress.
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle", "busy", "idle"}));
}

TEST_F(CopyProgress, TheCardPulledDuringACopyToTheSimStopsItAndLosesNothing)
{
    for (int i = 0; i < 10; ++i)
        addPc("P" + std::to_string(10 + i), {"1380000" + std::to_string(1000 + i)});
    goReady();
    const int simBefore = store().ContactCount(Sim);
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    selectAll();
    window->MICutClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    // The card goes after the third contact, as the main window reports it
    // between two of the paste's steps.
    PbCopyProgress::setStepObserver([this](TFrmCopyTips&, int percent) {
        steps.push_back(percent);
        if (percent == 30) {
            ASSERT_EQ(control("unplug"), "OK");
            window->CardStateChanged(NotDetected);
        }
    });
    boxes.answers = {1};
    window->MIPasteClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(steps, (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(window->online()) << "the state that came meanwhile is applied after";
    EXPECT_EQ(store().ContactCount(Sim), simBefore + 3);
    // This is a cut, so the three contacts that reached the SIM leave the PC: 10 - 3 = 7.
    EXPECT_EQ(store().ContactCount(Pc), 7) << "only what arrived left the PC";
    EXPECT_EQ(window->clipboardMode(), TFrmContacts::Empty);
}

} // namespace
