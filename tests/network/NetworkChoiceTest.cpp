// The network page's choice logic and the operator rows, without widgets:
// a recording library stands in for the card where a failure is needed.

#include "config/AllConfig.h"
#include "device/MecCodes.h"
#include "network/NetworkChoice.h"
#include "network/OperatorRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RecordingLibrary : NetworkSelectLibrary {
    std::vector<std::string> calls;
    MecCode getModeResult = mec::Ok;
    std::uint8_t mode = 5;
    MecCode getBandResult = mec::Ok;
    std::uint8_t band = 0;
    MecCode setModeResult = mec::Ok;
    MecCode setBandResult = mec::Ok;

    MecCode GetNetworkSelectMode(std::uint8_t* out) override
    {
        calls.push_back("getMode");
        if (getModeResult == mec::Ok)
            *out = mode;
        return getModeResult;
    }
    MecCode SetNetworkSelectMode(std::uint8_t m) override
    {
        calls.push_back("setMode " + std::to_string(m));
        return setModeResult;
    }
    MecCode GetBandSelectMode(std::uint8_t* out) override
    {
        calls.push_back("getBand");
        if (getBandResult == mec::Ok)
            *out = band;
        return getBandResult;
    }
    MecCode SetNetworkSelectMode_Vadoror(std::uint8_t b) override
    {
        calls.push_back("setBand " + std::to_string(b));
        return setBandResult;
    }
};

class NetworkChoiceTest : public ::testing::Test {
protected:
    AllConfig record{};
    RecordingLibrary library;
    NetworkChoice choice{record, library};
};

TEST(NetworkChoiceCodes, AutomaticItemsModesAndBands)
{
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
        RecordingLibrary lib;
        lib.mode = c.mode;
        lib.band = 1;
        NetworkChoice fresh(rec, lib);
        fresh.readCard();
        EXPECT_EQ(rec.netSelectOption, c.selectionByte) << int(c.mode);
        EXPECT_EQ(rec.autoSelectMode, c.automaticByte) << int(c.mode);
        EXPECT_EQ(fresh.lastAppliedMode(), c.lastApplied) << int(c.mode);
        EXPECT_EQ(fresh.manualInEffect(), c.manualInEffect) << int(c.mode);
        EXPECT_EQ(fresh.selectionApplied(), c.selectionByte) << int(c.mode);
        EXPECT_EQ(fresh.automaticApplied(), fresh.storedAutomatic()) << int(c.mode);
        EXPECT_EQ(fresh.bandApplied(), 1);
        EXPECT_EQ(fresh.bandChosen(), 1);
    }
}

TEST_F(NetworkChoiceTest, AnUnreadableCardChangesNothing)
{
    record.netSelectOption = 1;
    record.autoSelectMode = 2;
    library.getModeResult = mec::Timeout;
    library.getBandResult = mec::NotSupported;
    choice.readCard();
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.bandApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.lastAppliedMode(), NetworkChoice::None);
}

TEST_F(NetworkChoiceTest, ApplyIsOfferedOnlyForAChange)
{
    library.mode = 5; // applied: automatic, item 0, band 0
    choice.readCard();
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
    choice.readCard(); // 5: item 0
    library.calls.clear();
    choice.chooseSelection(NetworkChoice::Automatic);
    choice.chooseAutomatic(1);
    bool paused = false;
    NetworkChoice::ApplyOutcome outcome = choice.apply([&] { paused = true; });
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 2"});
    EXPECT_FALSE(paused) << "no band change, no pause";
    EXPECT_STREQ(outcome.messageKey, "SET_MSG_STR_SETINGSUCCESS");
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(record.netSelectOption, 0);
    EXPECT_EQ(record.autoSelectMode, 1);
    EXPECT_EQ(choice.automaticApplied(), 1);
    EXPECT_EQ(choice.lastAppliedMode(), 2);
    EXPECT_EQ(choice.manualInEffect(), 0);

    library.calls.clear();
    library.setModeResult = mec::NotSupported;
    choice.chooseAutomatic(2);
    outcome = choice.apply({});
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});
    EXPECT_STREQ(outcome.messageKey, "SET_MSG_STR_SETINGFAILTRYAGAIN");
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(record.autoSelectMode, 1) << "the record keeps the applied choice";
    EXPECT_EQ(choice.automaticChosen(), 1) << "the group goes back";
    EXPECT_EQ(choice.lastAppliedMode(), NetworkChoice::None);
    EXPECT_EQ(choice.automaticModeToRestore(), 5);
}

TEST_F(NetworkChoiceTest, ABandChangeComesFirstAndPausesAndItsFailureStopsManual)
{
    choice.readCard(); // band 0
    library.calls.clear();
    choice.chooseSelection(NetworkChoice::Manual);
    choice.chooseBand(1);
    int pauses = 0;
    library.setBandResult = mec::NotSupported;
    NetworkChoice::ApplyOutcome outcome = choice.apply([&] { ++pauses; });
    EXPECT_EQ(library.calls, std::vector<std::string>{"setBand 1"});
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(outcome.openManualDialog);
    EXPECT_STREQ(outcome.messageKey, "SET_MSG_STR_SETINGFAILTRYAGAIN");
    EXPECT_EQ(choice.bandChosen(), 0) << "the applied band is selected again";
    EXPECT_EQ(record.netSelectOption, 0);

    library.setBandResult = mec::Ok;
    choice.chooseBand(1);
    outcome = choice.apply([&] { ++pauses; });
    EXPECT_TRUE(outcome.openManualDialog);
    EXPECT_EQ(outcome.messageKey, nullptr);
    EXPECT_EQ(choice.bandApplied(), 1);
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(pauses, 2);
}

TEST_F(NetworkChoiceTest, ManualRegistrationLeavingAndFactoryReset)
{
    choice.readCard();
    choice.chooseAutomatic(2);
    choice.apply({}); // GSM only: mode 1
    choice.manualRegistered();
    EXPECT_EQ(choice.manualInEffect(), 1);
    EXPECT_EQ(choice.selectionApplied(), NetworkChoice::Manual);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);

    // Registered by hand, the same automatic item is applied again.
    library.calls.clear();
    choice.chooseSelection(NetworkChoice::Automatic);
    choice.chooseAutomatic(2);
    choice.apply({});
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});

    library.calls.clear();
    EXPECT_EQ(choice.automaticModeToRestore(), 1);
    ASSERT_TRUE(choice.restoreAutomatic());
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 1"});
    EXPECT_EQ(record.autoSelectMode, 2);
    EXPECT_EQ(choice.automaticChosen(), 2);

    library.calls.clear();
    ASSERT_TRUE(choice.factoryReset());
    EXPECT_EQ(library.calls, std::vector<std::string>{"setMode 5"});
    EXPECT_EQ(record.autoSelectMode, 0);
    EXPECT_EQ(choice.automaticApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.selectionApplied(), NetworkChoice::None);
    EXPECT_EQ(choice.automaticModeToRestore(), 5);

    library.setModeResult = mec::Failed;
    record.autoSelectMode = 1;
    EXPECT_FALSE(choice.factoryReset());
    EXPECT_EQ(record.autoSelectMode, 1) << "a refused reset keeps the stored choice";
    EXPECT_FALSE(choice.restoreAutomatic());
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
    for (const Case& c : cases) {
        choice.setCardState(c.cardState);
        choice.setCallBusy(c.call);
        choice.setDataBusy(c.data);
        EXPECT_EQ(choice.controlsFree(), c.free) << c.cardState << c.call << c.data;
        EXPECT_EQ(NetworkChoice::dataConnectionBusy(), c.data);
    }
    {
        AllConfig other{};
        NetworkChoice going(other, library);
        going.setDataBusy(true);
        ASSERT_TRUE(NetworkChoice::dataConnectionBusy());
    }
    EXPECT_FALSE(NetworkChoice::dataConnectionBusy()) << "the page that went took its mark along";
}

// ---------------------------------------------------------------- rows

MEC_OPERATOR_ENTRY entry(std::int32_t state, const char* name, const char* numeric, const char* technology)
{
    MEC_OPERATOR_ENTRY e;
    std::memset(&e, 0, sizeof e);
    e.state = state;
    std::strncpy(e.name, name, sizeof e.name - 1);
    std::strncpy(e.numeric, numeric, sizeof e.numeric - 1);
    std::strncpy(e.technology, technology, sizeof e.technology - 1);
    return e;
}

TEST(OperatorRows, StateTextsTechnologiesAndTheCardsOrder)
{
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
