// The network page's choice logic and the operator rows, without widgets:
// a recording library stands in for the card where a failure is needed.

#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "config/AllConfig.h"
#include "device/MecCodes.h"
#include "HeldAnswers.h"
#include "network/NetworkChoice.h"
#include "network/OperatorRows.h"
#include "network/Ui_setnetfrm.h"
#include "widgets/TImButton.h"

#include <QGroupBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Answers each operation as set, at once, or holds the answers until the
// test gives them (answerHeld), as a slow card would.
struct RecordingDevice : NetworkSelectDevice, HeldAnswers {
    std::vector<std::string> calls;
    MecCode getModeResult = mec::Ok;
    std::uint8_t mode = 5;
    MecCode getBandResult = mec::Ok;
    std::uint8_t band = 0;
    MecCode setModeResult = mec::Ok;
    MecCode setBandResult = mec::Ok;

    // Each override logs the operation and then passes done to HeldAnswers::answer. That call
    // either answers with the set result at once or keeps it in held until answerHeld. One
    // readCard leaves two held answers, so reading the card asks for both the mode and the band.
    void getSelectMode(CardDone<std::uint8_t> done) override
    {
        calls.push_back("getMode");
        answer(done, getModeResult, mode);
    }
    void setSelectMode(std::uint8_t m, CardDone<> done) override
    {
        calls.push_back("setMode " + std::to_string(m));
        answer(done, setModeResult);
    }
    void getBand(CardDone<std::uint8_t> done) override
    {
        calls.push_back("getBand");
        answer(done, getBandResult, band);
    }
    void setBand(std::uint8_t b, CardDone<> done) override
    {
        calls.push_back("setBand " + std::to_string(b));
        answer(done, setBandResult);
    }
};

// The outcome of an apply whose answers came at once.
struct ApplyResult {
    // done stays false when the outcome callback has not run by the time apply returns, for
    // example while a pause still holds the rest of the work. Tests assert it before they read
    // outcome.
    bool done = false;
    NetworkChoice::ApplyOutcome outcome;
};

class NetworkChoiceTest : public ::testing::Test {
protected:
    // Here the library answers at once, so the callback must run before readCard returns.
    // ASSERT_TRUE stops the test if the reading was dropped.
    void readCard()
    {
        bool read = false;
        choice.readCard([&] { read = true; });
        ASSERT_TRUE(read);
    }
    // Applies with a band pause that goes on at once (counted).
    ApplyResult apply()
    {
        // The pause callback counts itself and calls goOn at once, so the mode step and the
        // outcome finish before apply returns. With no band change the tests expect pauses to stay
        // 0. The pause is therefore asked for only after a band was sent, and it is asked for
        // whether that band succeeded or failed.
        ApplyResult result;
        choice.apply(
            [this](std::function<void()> goOn) {
                ++pauses;
                goOn();
            },
            [&result](NetworkChoice::ApplyOutcome outcome) {
                result.done = true;
                result.outcome = outcome;
            });
        return result;
    }
    bool restore()
    {
        // restored stays false if the callback never runs, so a held or lost answer reads as a
        // failure.
        bool restored = false;
        choice.restoreAutomatic([&](bool ok) { restored = ok; });
        return restored;
    }
    bool reset()
    {
        bool wasReset = false;
        choice.factoryReset([&](bool ok) { wasReset = ok; });
        return wasReset;
    }

    // choice writes into record and calls library. Members are built in declaration order, so both
    // are declared before choice. record starts zeroed.
    AllConfig record{};
    RecordingDevice library;
    NetworkChoice choice{record, library};
    // pauses counts pause requests over every apply in one test; the band test expects 1 and then
    // 2.
    int pauses = 0;
};

TEST(NetworkChoiceCodes, AutomaticItemsModesAndBands)
{
    // Automatic items and card modes map both ways: item 0 to mode 5, 1 to 2, 2 to 1. Items
    // outside 0..2 and modes 0, 3, 4 and 6 map to None.
    struct Case {
        int item, mode;
    } const modes[] = {{0, 5}, {1, 2}, {2, 1}};
    for (const Case& c : modes) {
        EXPECT_EQ(NetworkChoice::modeOfAutomaticItem(c.item), c.mode);
        EXPECT_EQ(NetworkChoice::automaticItemOfMode(c.mode), c.item);
    }
    for (int other : {-1, 3, 255})
        EXPECT_EQ(NetworkChoice::modeOfAutomaticItem(other), NetworkChoice::None) << other;
    for (int other : {0, 3, 4, 6})
        EXPECT_EQ(NetworkChoice::automaticItemOfMode(other), NetworkChoice::None) << other;
    // A reported 2 selects no band; anything unknown selects the first.
    const std::pair<int, int> bands[] = {{0, 0}, {1, 1}, {2, -1}, {3, 0}, {255, 0}};
    for (const auto& [reported, item] : bands)
        EXPECT_EQ(NetworkChoice::bandItemOfReported(reported), item) << reported;
}

TEST_F(NetworkChoiceTest, ReadingTheCardSetsTheRecordAndTheAppliedValues)
{
    // Each case builds its own record, library and choice, so no reading leaks into the next.
    // autoSelectMode starts at 7 to show when a reading leaves it alone. Mode 2 gives selection 0,
    // automatic byte 1 and applied mode 2. Mode 0 gives selection 1, keeps the 7 and sets
    // manualInEffect to 1. Mode 4 is automatic with no item, so the byte becomes 255 and there is
    // no applied mode.
    struct Case {
        std::uint8_t mode;
        std::uint8_t selectionByte, automaticByte;
        int lastApplied, manualInEffect;
    } const cases[] = {
        {5, 0, 0, 5, -1},
        {2, 0, 1, 2, -1},
        {1, 0, 2, 1, -1},
        {0, 1, 7, -1, 1},   // manual: the automatic byte keeps what it held
        {4, 0, 255, -1, -1}, // none of the automatic modes
    };
    for (const Case& c : cases) {
        AllConfig rec{};
        rec.autoSelectMode = 7;
        RecordingDevice lib;
        lib.mode = c.mode;
        lib.band = 1;
        NetworkChoice fresh(rec, lib);
        bool read = false;
        fresh.readCard([&] { read = true; });
        EXPECT_TRUE(read);
        EXPECT_EQ(rec.netSelectOption, c.selectionByte) << int(c.mode);
        EXPECT_EQ(rec.autoSelectMode, c.automaticByte) << int(c.mode);
        EXPECT_EQ(fresh.lastAppliedMode(), c.lastApplied) << int(c.mode);
        EXPECT_EQ(fresh.manualInEffect(), c.manualInEffect) << int(c.mode);
        EXPECT_EQ(fresh.selectionApplied(), c.selectionByte) << int(c.mode);
        // For every case the applied automatic value must match what the record now stores.
        EXPECT_EQ(fresh.automaticApplied(), fresh.storedAutomatic()) << int(c.mode);
        EXPECT_EQ(fresh.bandApplied(), 1);
        EXPECT_EQ(fresh.bandChosen(), 1);
    }
}

TEST_F(NetworkChoiceTest, AnUnreadableCardChangesNothing)
{
    record.netSelectOption = 1;
    record.autoSelectMode = 2;
    // Both reads fail, yet readCard still calls back, because the helper asserts that. The record
    // keeps its earlier bytes and nothing counts as applied.
    library.getModeResult = mec::Timeout;
    library.getBandResult = mec::NotSupported;
    readCard();
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.bandApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.lastAppliedMode(), NetworkChoice::None);
}

TEST_F(NetworkChoiceTest, ApplyIsOfferedOnlyForAChange)
{
    // Reading mode 5 applies selection 0, item 0 and band 0. The cases run in turn on one choice,
    // and each sets all four inputs. For example, "other band" offers apply after a band click but
    // not after a selection click. "registered by hand" (manualInEffect 1) offers apply after the
    // selection and automatic clicks even though every chosen value matches.
    library.mode = 5; // applied: automatic, item 0, band 0
    readCard();
    struct Case {
        const char* name;
        int selection, automatic, band, manualInEffect;
        bool afterSelection, afterAutomatic, afterBand;
    } const cases[] = {
        {"nothing changed", 0, 0, 0, -1, false, false, false},
        {"manual chosen", 1, 0, 0, -1, true, false, true},
        {"other automatic item", 0, 2, 0, -1, true, true, true},
        {"other band", 0, 0, 1, -1, false, true, true},
        {"registered by hand", 0, 0, 0, 1, true, true, false},
        {"left manual", 0, 0, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        choice.chooseSelection(c.selection);
        choice.chooseAutomatic(c.automatic);
        choice.chooseBand(c.band);
        choice.setManualInEffect(c.manualInEffect);
        EXPECT_EQ(choice.applyAfterSelectionClick(), c.afterSelection) << c.name;
        EXPECT_EQ(choice.applyAfterAutomaticClick(), c.afterAutomatic) << c.name;
        EXPECT_EQ(choice.applyAfterBandClick(), c.afterBand) << c.name;
    }
}

TEST_F(NetworkChoiceTest, ApplyingAnAutomaticChoiceStoresItOrGoesBack)
{
    readCard(); // 5: item 0
    library.calls.clear();
    // Item 1 maps to mode 2, and only setMode is sent because the band is unchanged. On success
    // the record stores selection 0 and item 1, the applied mode becomes 2 and manualInEffect
    // drops to 0.
    choice.chooseSelection(NetworkChoice::Automatic);
    choice.chooseAutomatic(1);
    ApplyResult result = apply();
    ASSERT_TRUE(result.done);
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 2"});
    EXPECT_EQ(pauses, 0) << "no band change, no pause";
    EXPECT_STREQ(result.outcome.messageKey, "SET_MSG_STR_SETINGSUCCESS");
    EXPECT_FALSE(result.outcome.failed);
    EXPECT_EQ(record.netSelectOption, 0);
    EXPECT_EQ(record.autoSelectMode, 1);
    EXPECT_EQ(choice.automaticApplied(), 1);
    EXPECT_EQ(choice.lastAppliedMode(), 2);
    EXPECT_EQ(choice.manualInEffect(), 0);

    library.calls.clear();
    // Item 2 maps to mode 1, which the card refuses. The record keeps item 1, the chosen item goes
    // back to 1, the applied mode is cleared and the mode to restore becomes 5.
    library.setModeResult = mec::NotSupported;
    choice.chooseAutomatic(2);
    result = apply();
    ASSERT_TRUE(result.done);
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});
    EXPECT_STREQ(result.outcome.messageKey, "SET_MSG_STR_SETINGFAILTRYAGAIN");
    EXPECT_TRUE(result.outcome.failed);
    EXPECT_EQ(record.autoSelectMode, 1) << "the record keeps the applied choice";
    EXPECT_EQ(choice.automaticChosen(), 1) << "the group goes back";
    EXPECT_EQ(choice.lastAppliedMode(), NetworkChoice::None);
    EXPECT_EQ(choice.automaticModeToRestore(), 5);
}

TEST_F(NetworkChoiceTest, ABandChangeComesFirstAndPausesAndItsFailureStopsManual)
{
    readCard(); // band 0
    library.calls.clear();
    // In manual mode with a new band, setBand is the only call. Its failure still uses the pause
    // and then reports the retry key without a manual dialog. The chosen band returns to 0 and the
    // stored selection stays automatic.
    choice.chooseSelection(NetworkChoice::Manual);
    choice.chooseBand(1);
    library.setBandResult = mec::NotSupported;
    ApplyResult result = apply();
    ASSERT_TRUE(result.done);
    EXPECT_EQ(library.calls, std::vector<std::string>{"setBand 1"});
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(result.outcome.openManualDialog);
    EXPECT_STREQ(result.outcome.messageKey, "SET_MSG_STR_SETINGFAILTRYAGAIN");
    EXPECT_EQ(choice.bandChosen(), 0) << "the applied band is selected again";
    EXPECT_EQ(record.netSelectOption, 0);

    // Once the band succeeds, the outcome asks for the manual dialog with no message. The band
    // counts as applied and the record stores selection 1.
    library.setBandResult = mec::Ok;
    choice.chooseBand(1);
    result = apply();
    ASSERT_TRUE(result.done);
    EXPECT_TRUE(result.outcome.openManualDialog);
    EXPECT_EQ(result.outcome.messageKey, nullptr);
    EXPECT_EQ(choice.bandApplied(), 1);
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(pauses, 2);
}

TEST_F(NetworkChoiceTest, TheModeWaitsForThePauseAfterTheBandAndASecondApplyIsRefused)
{
    readCard(); // mode 5, band 0
    library.calls.clear();
    choice.chooseSelection(NetworkChoice::Automatic);
    choice.chooseAutomatic(2);
    choice.chooseBand(1);
    std::function<void()> afterPause;
    bool done = false;
    // The pause callback keeps goOn instead of calling it, so apply returns with the mode step
    // still pending. apply returns true when it starts. A call made while applying() is true
    // returns false, and that call's outcome callback never runs.
    ASSERT_TRUE(choice.apply([&](std::function<void()> goOn) { afterPause = std::move(goOn); },
                             [&](NetworkChoice::ApplyOutcome) { done = true; }));
    ASSERT_TRUE(afterPause) << "the band's answer starts the pause";
    EXPECT_EQ(library.calls, std::vector<std::string>{"setBand 1"}) << "nothing more during the pause";
    EXPECT_TRUE(choice.applying());
    EXPECT_FALSE(choice.apply({}, [&](NetworkChoice::ApplyOutcome) { ADD_FAILURE() << "a second apply ran"; }));

    // Ending the pause sends mode 1 (item 2) after the band. The outcome then arrives and the
    // applying flag clears.
    afterPause();
    EXPECT_EQ(library.calls, (std::vector<std::string>{"setBand 1", "setMode 1"}));
    EXPECT_TRUE(done);
    EXPECT_FALSE(choice.applying());
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_EQ(choice.bandApplied(), 1);
}

TEST_F(NetworkChoiceTest, AReadingOfACardStateLeftBehindIsDropped)
{
    record.netSelectOption = 0;
    record.autoSelectMode = 1;
    library.mode = 0; // manual
    library.band = 1;
    // hold keeps both answers until answerHeld. Changing the card state from 12 to 11 between the
    // request and the answers makes that reading stale: done never runs and nothing is copied into
    // the record or the applied values.
    library.hold = true;
    choice.setCardState(12);
    bool read = false;
    choice.readCard([&] { read = true; });
    // One held answer for the mode and one for the band.
    ASSERT_EQ(library.held.size(), 2u);
    // The card went (and came back) before it answered.
    choice.setCardState(11);
    library.answerHeld();
    EXPECT_FALSE(read);
    EXPECT_EQ(record.netSelectOption, 0) << "nothing taken from the old reading";
    EXPECT_EQ(record.autoSelectMode, 1);
    EXPECT_EQ(choice.manualInEffect(), -1);
    EXPECT_EQ(choice.bandApplied(), NetworkChoice::None);

    // A reading of the state in force counts.
    choice.readCard([&] { read = true; });
    library.answerHeld();
    EXPECT_TRUE(read);
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(choice.bandApplied(), 1);
}

// The page read the card when it showed; the user chose manual selection
// before the slow card answered: the late answer does not undo the choice.
TEST_F(NetworkChoiceTest, AReadingThatAnswersAfterAChoiceLeavesTheChoice)
{
    record.netSelectOption = 0;
    library.mode = 2;  // automatic, as the card had it
    library.hold = true;
    choice.setCardState(12);
    bool read = false;
    choice.readCard([&] { read = true; });
    // Manual is stored after the request but before the answer. The late mode 2 would mean
    // automatic, yet netSelectOption stays 1, and the callback still runs.
    choice.markManualStored();
    library.answerHeld();
    EXPECT_TRUE(read) << "the band still comes in";
    EXPECT_EQ(record.netSelectOption, 1) << "the choice made meanwhile stays";
}

TEST_F(NetworkChoiceTest, ManualRegistrationLeavingAndFactoryReset)
{
    readCard();
    // Item 2 is applied as mode 1. manualRegistered then marks manual in effect and clears the
    // applied automatic item, so choosing the same item 2 again sends setMode 1 again.
    choice.chooseAutomatic(2);
    ASSERT_TRUE(apply().done); // GSM only: mode 1
    choice.manualRegistered();
    EXPECT_EQ(choice.manualInEffect(), 1);
    EXPECT_EQ(choice.selectionApplied(), NetworkChoice::Manual);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);

    // Registered by hand, the same automatic item is applied again.
    library.calls.clear();
    choice.chooseSelection(NetworkChoice::Automatic);
    choice.chooseAutomatic(2);
    ASSERT_TRUE(apply().done);
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});

    library.calls.clear();
    // restoreAutomatic sends the remembered mode 1, stores item 2 and selects it again.
    EXPECT_EQ(choice.automaticModeToRestore(), 1);
    ASSERT_TRUE(restore());
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_EQ(choice.automaticChosen(), 2);

    library.calls.clear();
    // factoryReset sends mode 5 and stores item 0. It clears the applied selection and automatic
    // item and makes 5 the mode to restore.
    ASSERT_TRUE(reset());
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 5"});
    EXPECT_EQ(record.autoSelectMode, 0);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.selectionApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.automaticModeToRestore(), 5);

    // With setMode failing, reset reports false and the record keeps its byte 1. restore also
    // reports false.
    library.setModeResult = mec::Failed;
    record.autoSelectMode = 1;
    EXPECT_FALSE(reset());
    EXPECT_EQ(record.autoSelectMode, 1) << "a refused reset keeps the stored choice";
    EXPECT_FALSE(restore());
}

TEST_F(NetworkChoiceTest, TheControlsAreFreeOnlyWhenReadyAndNothingIsBusy)
{
    struct Case {
        int cardState;
        bool call, data, free;
    } const cases[] = {
        {12, false, false, true}, {11, false, false, false}, {12, true, false, false},
        {12, false, true, false}, {12, true, true, false},
    };
    // Controls are free only in card state 12 with no call and no data connection busy.
    // dataConnectionBusy() is static: it follows the last setDataBusy across instances.
    for (const Case& c : cases) {
        choice.setCardState(c.cardState);
        choice.setCallBusy(c.call);
        choice.setDataBusy(c.data);
        EXPECT_EQ(choice.controlsFree(), c.free) << c.cardState << c.call << c.data;
        EXPECT_EQ(NetworkChoice::dataConnectionBusy(), c.data);
    }
    {
        // A second choice marks data busy, and that shows through the static call. Destroying it
        // clears the mark, so the check after the block is false.
        AllConfig other{};
        NetworkChoice going(other, library);
        going.setDataBusy(true);
        ASSERT_TRUE(NetworkChoice::dataConnectionBusy());
    }
    EXPECT_FALSE(NetworkChoice::dataConnectionBusy()) << "the page that went took its mark along";
}

// ---------------------------------------------------------------- page

// The page over the recording device: the pause after a band change is a
// timer whose tick the test gives.
TEST(NetworkPage, ABandChangeRestsThePageUntilThePauseTickThenTheModeFollows)
{
    // Message boxes are recorded instead of shown. The page needs the Ready state to enable its
    // groups. Picking the third automatic button and the second band button makes Apply enabled.
    MessageBoxRecording boxes;
    AllConfig record{};
    RecordingDevice device;
    TSet_netform page(record, nullptr, nullptr, &device);
    page.CardStateChanged(Ready);
    page.show();
    ASSERT_TRUE(page.RadioGroup_Auto->isEnabled());
    page.RadioGroup_Auto->findChildren<QRadioButton*>()[2]->click();
    page.RadioGroup_BandSle->findChildren<QRadioButton*>()[1]->click();
    ASSERT_TRUE(page.ApplyButton->isEnabled());
    device.calls.clear();

    // Apply sends only the band and starts the pause. The whole page is disabled during the pause
    // and no box appears yet. A direct ApplyButtonClick during the pause sends nothing.
    page.ApplyButton->click();
    EXPECT_EQ(device.calls, std::vector<std::string>{"setBand 1"});
    EXPECT_TRUE(page.bandPausing());
    EXPECT_FALSE(page.isEnabled()) << "the page rests while the card re-registers";
    EXPECT_TRUE(boxes.boxes.empty());
    // A second press meanwhile sends nothing.
    page.ApplyButtonClick();
    EXPECT_EQ(device.calls, std::vector<std::string>{"setBand 1"});

    // The tick ends the pause, enables the page and sends mode 1. It shows exactly one success box
    // and stores item 2. Apply is disabled again because nothing now differs from what was
    // applied.
    page.bandPauseTick();
    EXPECT_FALSE(page.bandPausing());
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(device.calls, (std::vector<std::string>{"setBand 1", "setMode 1"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_FALSE(page.ApplyButton->isEnabled());
    // A late tick does nothing.
    page.bandPauseTick();
    EXPECT_EQ(device.calls.size(), 2u);
}

// ---------------------------------------------------------------- rows

MEC_OPERATOR_ENTRY entry(std::int32_t state, const char* name, const char* numeric, const char* technology)
{
    MEC_OPERATOR_ENTRY e;
    // Zeroing the whole entry, and copying at most size minus one bytes, leaves every text field
    // ending in a NUL even for longer sources.
    std::memset(&e, 0, sizeof e);
    e.state = state;
    std::strncpy(e.name, name, sizeof e.name - 1);
    std::strncpy(e.numeric, numeric, sizeof e.numeric - 1);
    std::strncpy(e.technology, technology, sizeof e.technology - 1);
    return e;
}

TEST(OperatorRows, StateTextsTechnologiesAndTheCardsOrder)
{
    // State texts are picked by state number: 0 "U", 1 "A", 2 "C", 3 "F". States 7 and -1 get
    // empty text. Technology "0" becomes "2G", "2" becomes "3G", "2G" and "3G" stay as they are,
    // and "1" and "4G" become empty. Rows keep the input order and the raw state.
    const QStringList texts = {"U", "A", "C", "F"};
    std::vector<MEC_OPERATOR_ENTRY> entries = {
        entry(2, "UNICOM", "46001", "3G"), entry(1, "CMCC", "46000", "0"), entry(3, "CTT", "46020", "2G"),
        entry(0, "X", "46099", "2"),       entry(7, "Y", "46098", "1"),    entry(-1, "Z", "46097", "4G"),
    };
    // A name that fills its field without a NUL is read within the field.
    std::memset(entries[5].name, 'n', sizeof entries[5].name);
    const std::vector<OperatorRow> rows = operatorRows(entries.data(), static_cast<std::uint32_t>(entries.size()), texts);
    struct Expected {
        const char* state;
        const char* numeric;
        const char* technology;
    } const expected[] = {
        {"C", "46001", "3G"}, {"A", "46000", "2G"}, {"F", "46020", "2G"},
        {"U", "46099", "3G"}, {"", "46098", ""},    {"", "46097", ""},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].stateText, expected[i].state) << i;
        EXPECT_EQ(rows[i].numeric, expected[i].numeric) << i;
        EXPECT_EQ(rows[i].technology, expected[i].technology) << i;
        EXPECT_EQ(rows[i].state, entries[i].state) << i;
    }
    EXPECT_EQ(rows[0].name, "UNICOM");
    EXPECT_EQ(rows[5].name, QString(20, 'n'));
    // A count beyond the buffer is not believed.
    std::vector<MEC_OPERATOR_ENTRY> full(MecOperatorListSize, entry(1, "A", "46000", "2G"));
    EXPECT_EQ(operatorRows(full.data(), 5000, texts).size(), MecOperatorListSize);
    EXPECT_TRUE(operatorRows(nullptr, 3, texts).empty());
}

TEST(OperatorRows, ASelectedRowIsJudgedByItsStateText)
{
    const QStringList texts = {"U", "A", "C", "F"};
    // Nothing selected gives NoRow whatever the text. "U" is Unknown and "F" is Forbidden. Any
    // other text, including an empty one, is Ok, and Ok has no warning key.
    struct Case {
        bool selected;
        const char* text;
        OperatorSelectCheck check;
        const char* key;
    } const cases[] = {
        {false, "", OperatorSelectCheck::NoRow, "SET_MSG_STR_SELECTNOITEM"},
        {true, "U", OperatorSelectCheck::Unknown, "SET_MSG_STR_SELECTUNKNOWN"},
        {true, "F", OperatorSelectCheck::Forbidden, "SET_MSG_STR_SELECTFORBIDDEN"},
        {true, "A", OperatorSelectCheck::Ok, nullptr},
        {true, "C", OperatorSelectCheck::Ok, nullptr},
        {true, "", OperatorSelectCheck::Ok, nullptr}, // a state without a text
    };
    for (const Case& c : cases) {
        const OperatorSelectCheck check = checkOperatorSelect(c.selected, c.text, texts);
        EXPECT_EQ(check, c.check) << c.text;
        EXPECT_STREQ(operatorSelectWarningKey(check), c.key) << c.text;
    }
}

TEST(OperatorRows, TheChoiceTakesTheNumericAndTheTechnology)
{
    // Every choice carries mode 1, format 2, the given numeric and reserved 0. Technology is 2
    // only for "3G" and 0 for everything else.
    const std::pair<const char*, int> cases[] = {{"3G", 2}, {"2G", 0}, {"", 0}, {"1", 0}, {"4G", 0}};
    for (const auto& [column, technology] : cases) {
        const MEC_OPERATOR_CHOICE choice = operatorChoice("46000", column);
        EXPECT_EQ(choice.mode, 1);
        EXPECT_EQ(choice.format, 2);
        EXPECT_STREQ(choice.numeric, "46000");
        EXPECT_EQ(choice.technology, technology) << column;
        EXPECT_EQ(choice.reserved, 0);
    }
    // An over-long identifier is cut inside its field, still terminated.
    const MEC_OPERATOR_CHOICE longOne = operatorChoice(QString(100, '1'), "2G");
    EXPECT_EQ(std::strlen(longOne.numeric), sizeof longOne.numeric - 1);
}

} // namespace
