// Network selection over the virtual card: the automatic modes and their
// radio systems, the operator list, a manual registration, and the maker's
// band setting.

#include "LibraryFixture.h"

#include <QJsonObject>

#include <array>
#include <cstring>

namespace {

// Scans take 20 ms in this scenario. Sections in extra are added by key, so an extra "network"
// section would replace the scan setting entirely.
class NetworkSelect : public LibraryTest {
protected:
    QJsonObject scenarioChanges() const override
    {
        QJsonObject changes{{"network", QJsonObject{{"scanMs", 20}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            changes[it.key()] = it.value();
        return changes;
    }
    // The mode starts at 99, so a call that writes nothing shows up as 99.
    std::uint8_t selectMode()
    {
        std::uint8_t mode = 99;
        EXPECT_EQ(MEC_GetNetworkSelectMode(&mode), mec::Ok);
        return mode;
    }
    // A manual choice (mode 1) in format 2 with the given numeric code. The code is copied so that
    // a terminating zero is left.
    static MEC_OPERATOR_CHOICE choice(const char* numeric, int technology)
    {
        MEC_OPERATOR_CHOICE c{};
        c.mode = 1;
        c.format = 2;
        std::strncpy(c.numeric, numeric, sizeof c.numeric - 1);
        c.technology = technology;
        return c;
    }
    // Parameterised subclasses fill this in their SetUp, before NetworkSelect::SetUp reads it
    // through scenarioChanges.
    QJsonObject extra;
};

// After bring-up the mode is 5, and modes 1, 2 and 5 each read back as set. Mode 4 is accepted,
// while 0 and 3 are refused. The unchanged commandsSent count shows that none of these three calls
// reached the card.
TEST_F(NetworkSelect, TheAutomaticModesChooseTheRadioSystems)
{
    bringUp();
    EXPECT_EQ(selectMode(), 5);
    for (const std::uint8_t mode : {1, 2, 5}) {
        ASSERT_EQ(MEC_SetNetworkSelectMode(mode), mec::Ok) << int(mode);
        EXPECT_EQ(selectMode(), mode);
    }
    const std::size_t before = commandsSent();
    EXPECT_EQ(MEC_SetNetworkSelectMode(4), mec::Ok) << "the manual search needs no command";
    EXPECT_EQ(MEC_SetNetworkSelectMode(0), mec::BadArgument) << "manual is reported, never set";
    EXPECT_EQ(MEC_SetNetworkSelectMode(3), mec::BadArgument);
    EXPECT_EQ(commandsSent(), before);
}

TEST_F(NetworkSelect, TheListShowsEveryOperatorWithItsTechnologyAndAChoiceRegisters)
{
    bringUp();
    std::array<MEC_OPERATOR_ENTRY, MecOperatorListSize> buffer{};
    MEC_OPERATOR_ENTRY* list = buffer.data();
    std::uint32_t count = 0;
    // The call takes the address of a pointer to the caller's buffer of MecOperatorListSize
    // entries. The entries land in buffer and their number in count.
    ASSERT_EQ(MEC_GetOperaterList(&list, &count), mec::Ok);
    ASSERT_EQ(count, 4u) << "Unicom on GSM and UMTS, Mobile, Tietong";
    EXPECT_STREQ(buffer[0].name, "UNICOM");
    EXPECT_STREQ(buffer[0].longName, "China Unicom");
    EXPECT_STREQ(buffer[0].numeric, "46001");
    EXPECT_STREQ(buffer[0].technology, "2G");
    EXPECT_STREQ(buffer[1].technology, "3G");
    EXPECT_EQ(buffer[1].state, 2) << "the serving one, on UMTS";
    EXPECT_EQ(buffer[3].state, 3) << "Tietong is forbidden";

    // Choosing 46000 registers the operator manually. The same buffer is then refilled, and entry
    // 2 becomes the serving one.
    ASSERT_EQ(MEC_SetOperator(choice("46000", 0)), mec::Ok);
    EXPECT_EQ(selectMode(), 0) << "manual";
    // Chosen by digits, the operator is still named by its name.
    char zdon[MecOperatorRecordSize];
    ASSERT_EQ(MEC_GetZdonPara(zdon), mec::Ok);
    EXPECT_STREQ(zdon, "China Mobile");
    ASSERT_EQ(MEC_GetOperaterList(&list, &count), mec::Ok);
    EXPECT_EQ(buffer[2].state, 2) << "Mobile serves now";

    // A forbidden code fails with some non-Ok code. Setting mode 5 then returns the card to
    // automatic selection.
    EXPECT_NE(MEC_SetOperator(choice("46020", 0)), mec::Ok) << "a forbidden network refuses";
    ASSERT_EQ(MEC_SetNetworkSelectMode(5), mec::Ok);
    EXPECT_EQ(selectMode(), 5) << "back to automatic";
}

// The refused codes are empty, four digits, seven digits, one containing a letter, and one
// carrying a command. Mode 0, technology 9 and a null list pointer are refused as well, and
// commandsSent shows that nothing was sent.
TEST_F(NetworkSelect, AChoiceThatIsNotAnOperatorIsNeverSent)
{
    bringUp();
    const std::size_t before = commandsSent();
    for (const char* numeric : {"", "4600", "4600123", "46a01", "46001\",0;+CFUN=0"})
        EXPECT_EQ(MEC_SetOperator(choice(numeric, 0)), mec::BadArgument) << numeric;
    MEC_OPERATOR_CHOICE automatic = choice("46001", 0);
    automatic.mode = 0;
    EXPECT_EQ(MEC_SetOperator(automatic), mec::BadArgument);
    EXPECT_EQ(MEC_SetOperator(choice("46001", 9)), mec::BadArgument);
    std::uint32_t count = 0;
    EXPECT_EQ(MEC_GetOperaterList(nullptr, &count), mec::BadArgument);
    EXPECT_EQ(commandsSent(), before);
}

// The scenario's band reads 1. Writing 0 through the _Vadoror call reads back as 0, and writing 2
// is refused.
TEST_F(NetworkSelect, TheBandIsReadAndWritten)
{
    bringUp();
    std::uint8_t band = 9;
    ASSERT_EQ(MEC_GetBandSelectMode(&band), mec::Ok);
    EXPECT_EQ(band, 1);
    ASSERT_EQ(MEC_SetNetworkSelectMode_Vadoror(0), mec::Ok);
    ASSERT_EQ(MEC_GetBandSelectMode(&band), mec::Ok);
    EXPECT_EQ(band, 0);
    EXPECT_EQ(MEC_SetNetworkSelectMode_Vadoror(2), mec::BadArgument);
}

// The card's answer to the dialect's test command chooses it, whatever the
// maker's name; it is asked once per card, and again for a card put back.
struct BandCard {
    // The test name, taken by the instantiation's name generator.
    const char* name;
    const char* manufacturer;
    const char* dialect;  // the scenario's quirk
    // The code every band call must return for this card.
    MecCode expected;
};

// SetUp fills extra with the maker's name and the dialect quirk before the base SetUp builds the
// scenario.
class BandDialects : public NetworkSelect, public ::testing::WithParamInterface<BandCard> {
protected:
    void SetUp() override
    {
        extra = {{"identity", QJsonObject{{"manufacturer", GetParam().manufacturer}}},
                 {"quirks", QJsonObject{{"bandDialect", GetParam().dialect}}}};
        NetworkSelect::SetUp();
    }
};

TEST_P(BandDialects, TheCardsAnswerChoosesTheDialectOncePerCard)
{
    bringUp();
    // Clearing the card's command lines means the counts below cover only this test's band calls
    // and the replug.
    ASSERT_EQ(control("lines clear"), "OK");
    const MecCode expected = GetParam().expected;
    std::uint8_t band = 9;
    EXPECT_EQ(MEC_GetBandSelectMode(&band), expected);
    EXPECT_EQ(MEC_SetNetworkSelectMode_Vadoror(0), expected);
    EXPECT_EQ(MEC_GetBandSelectMode(&band), expected);
    EXPECT_EQ(band, expected == mec::Ok ? 0 : 9) << "nothing is guessed for a card without a dialect";
    EXPECT_EQ(cardLinesStartingWith("AT^SYSCFG=?"), 1) << "asked once for the card";
    EXPECT_EQ(cardLinesStartingWith("AT+CGMI"), 0) << "the maker's name chooses nothing";

    const auto cardStates = [] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.meStates;
    };
    ASSERT_EQ(control("unplug"), "OK");
    // After unplugging, the card-state callback reports 2. After plugging back in, it reports 1,
    // and each wait gives up after 3000 ms.
    ASSERT_TRUE(waitFor([&] { return cardStates() == std::vector<int>{2}; }, 3000));
    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(waitFor([&] { return cardStates() == std::vector<int>{2, 1}; }, 3000));
    EXPECT_EQ(MEC_GetBandSelectMode(&band), expected);
    EXPECT_EQ(cardLinesStartingWith("AT^SYSCFG=?"), 2) << "the card put back is asked again";
}

// Two makers that speak syscfg both succeed, while a card with no dialect gets NotSupported. The
// names make the test names.
INSTANTIATE_TEST_SUITE_P(
    Cards, BandDialects,
    ::testing::Values(BandCard{"TheStandInMakerSpeaksSyscfg", "ROZIR", "syscfg", mec::Ok},
                      BandCard{"AnotherMakerSpeaksSyscfg", "Somebody Else Ltd", "syscfg", mec::Ok},
                      BandCard{"NoDialect", "ROZIR", "none", mec::NotSupported}),
    [](const ::testing::TestParamInfo<BandCard>& info) { return std::string(info.param.name); });

// Cards that put "+WS46: " before their answers, and cards without +WS46.
class Ws46Quirks : public NetworkSelect, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter names a quirk, and that quirk is switched on.
    void SetUp() override
    {
        extra = {{"quirks", QJsonObject{{GetParam(), true}}}};
        NetworkSelect::SetUp();
    }
};

// With the prefixed answers, mode 1 sets normally. Without +WS46, setting 1 gives NotSupported and
// the mode stays 5. Setting 5 succeeds in both cases.
TEST_P(Ws46Quirks, TheAutomaticModesStillWorkAsFarAsTheCardCan)
{
    bringUp();
    const bool hasWs46 = std::string(GetParam()) != "noWs46";
    EXPECT_EQ(MEC_SetNetworkSelectMode(1), hasWs46 ? mec::Ok : mec::NotSupported);
    EXPECT_EQ(selectMode(), hasWs46 ? 1 : 5);
    EXPECT_EQ(MEC_SetNetworkSelectMode(5), mec::Ok);
    EXPECT_EQ(selectMode(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cards, Ws46Quirks, ::testing::Values("ws46Prefixed", "noWs46"));

} // namespace
