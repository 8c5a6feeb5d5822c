// The library on cards that answer as real ones do where they differ from
// the letter of 3GPP TS 27.007: each behaviour is a quirk of the virtual
// card's scenario, so the library is tested through its real port.

#include "LibraryFixture.h"
#include "ScriptedCard.h"

namespace {

// The shipped card with some of its quirks switched on.
class QuirkyCard : public LibraryTest {
protected:
    virtual QJsonObject quirks() const = 0;
    QJsonObject scenarioChanges() const override { return {{"quirks", quirks()}}; }
};

// Answers a line of just "AT" with ERROR.
class CardAnsweringAtWithError : public QuirkyCard {
    QJsonObject quirks() const override { return {{"bareAtAnswersError", true}}; }
};

TEST_F(CardAnsweringAtWithError, IsFoundAndCountsAsPresent)
{
    ASSERT_EQ(startCode, mec::Ok) << "the port answers: a card is there";
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    bringUp();
    int csq = -1;
    EXPECT_EQ(MEC_GetCsq(&csq), mec::Ok);

    // Pulled out and put back: the watcher's probe finds it again.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.meStates == std::vector<int>{2};
    }, 1000));
    EXPECT_EQ(MEC_Echo(), mec::NoCard);
    ASSERT_EQ(control("plug"), "OK");
    EXPECT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.meStates == std::vector<int>{2, 1};
    }, 3000));
    EXPECT_EQ(MEC_Echo(), mec::Ok);
}

TEST(ConfiguredPort, ACardAnsweringAtWithErrorIsACard)
{
    ScriptedCard card([](const std::string& command) -> std::optional<std::string> {
        if (command == "AT")
            return std::string("\r\nERROR\r\n");
        return ScriptedCard::healthy(command);
    });
    TempFolder dir;
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card.path()) + "\n");
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card.releaseSlave();
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

// Cards whose PIN checks fail with plain ERROR: one refuses +CMEE=1, so
// every error is plain; the other takes +CMEE=1 and still answers a refused
// code with plain ERROR.
class PlainPinErrors : public LibraryTest, public ::testing::WithParamInterface<const char*> {
    QJsonObject scenarioChanges() const override { return {{"quirks", QJsonObject{{GetParam(), true}}}}; }
};

TEST_P(PlainPinErrors, WrongCodesAreToldFromBlockedOnes)
{
    ASSERT_EQ(startCode, mec::Ok);
    ASSERT_EQ(MEC_Echo(), mec::Ok);
    ASSERT_EQ(MEC_ClearEcho(), mec::Ok) << "a card without error numbers is still usable";
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::Blocked) << "the third wrong PIN blocks";
    EXPECT_EQ(MEC_SetPin("1234", nullptr), mec::Blocked);
    EXPECT_EQ(MEC_SetPin("87654321", "4321"), mec::WrongPassword);
    ASSERT_EQ(MEC_SetPin("12345678", "4321"), mec::Ok);
    std::uint8_t pin = 9;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 0);

    // The SIM refuses to switch on a PIN that is on without checking it:
    // a failure, but not a wrong PIN.
    EXPECT_EQ(MEC_SetPinEnable(1, "4321"), mec::Failed);
    EXPECT_EQ(MEC_ChangePinPasswd("1234", "5678"), mec::WrongPassword);
    EXPECT_EQ(MEC_ChangePinPasswd("4321", "5678"), mec::Ok);
    EXPECT_EQ(MEC_SetPinEnable(0, "0000"), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPinEnable(0, "0000"), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPinEnable(0, "0000"), mec::Blocked);
}

INSTANTIATE_TEST_SUITE_P(RealCards, PlainPinErrors, ::testing::Values("refusesNumericErrors", "plainPinErrors"));

// Without error numbers, +CPIN? fails only when there is no usable SIM.
class NoSimWithoutErrorNumbers : public LibraryTest {
    QJsonObject scenarioChanges() const override
    {
        return {{"sim", QJsonObject{{"present", false}}}, {"quirks", QJsonObject{{"refusesNumericErrors", true}}}};
    }
};

TEST_F(NoSimWithoutErrorNumbers, IsNoSim)
{
    ASSERT_EQ(startCode, mec::Ok);
    std::uint8_t pin = 9;
    EXPECT_EQ(MEC_GetPinState(&pin), mec::NoSim);
    EXPECT_EQ(pin, 9) << "nothing written on failure";
}

// A card locked to another network, whose wrong unlock codes come as ERROR.
class LockedCardWithoutErrorNumbers : public LibraryTest {
    QJsonObject scenarioChanges() const override
    {
        return {{"netLock", QJsonObject{{"networks", QJsonArray{"46000"}}, {"attempts", 2}}},
                {"quirks", QJsonObject{{"refusesNumericErrors", true}}}};
    }
};

TEST_F(LockedCardWithoutErrorNumbers, CountsTheUnlockAttempts)
{
    ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    std::uint8_t status = 9;
    ASSERT_EQ(MEC_UnlockNet("1111111111111111", &status), mec::Ok);
    EXPECT_EQ(status, 0) << "wrong code, one attempt left";
    ASSERT_EQ(MEC_UnlockNet("2222222222222222", &status), mec::Ok);
    EXPECT_EQ(status, 3) << "attempts used up";
}

// Cards that do not answer +CPMS?, with and without error numbers; their
// SIM takes a moment to load after the PIN.
class NoStorageQuery : public LibraryTest, public ::testing::WithParamInterface<bool> {
    QJsonObject scenarioChanges() const override
    {
        return {{"sim", QJsonObject{{"busyMs", 300}}},
                {"quirks", QJsonObject{{"refusesStorageQuery", true}, {"refusesNumericErrors", GetParam()}}}};
    }
};

TEST_P(NoStorageQuery, TheSimCountsAsReadyOnceItHasLoaded)
{
    ASSERT_EQ(startCode, mec::Ok);
    EXPECT_NE(MEC_TestSimState(), mec::Ok) << "the SIM waits for its PIN";
    ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    EXPECT_NE(MEC_TestSimState(), mec::Ok) << "the SIM is still loading";
    EXPECT_TRUE(waitFor([] { return MEC_TestSimState() == mec::Ok; }, 3000));
    EXPECT_EQ(MEC_TestSimState(), mec::Ok);
}

INSTANTIATE_TEST_SUITE_P(RealCards, NoStorageQuery, ::testing::Bool());

TEST(ConfiguredPort, AStorageQueryTheCardRefusesIsNotAskedAgain)
{
    ScriptedCard card([](const std::string& command) -> std::optional<std::string> {
        if (command == "AT+CPMS?")
            return std::string("\r\nERROR\r\n");
        if (command == "AT+CPIN?")
            return std::string("\r\n+CPIN: READY\r\n\r\nOK\r\n");
        if (command == "AT+CPBS?")
            return std::string("\r\n+CPBS: \"SM\",12,250\r\n\r\nOK\r\n");
        return ScriptedCard::healthy(command);
    });
    TempFolder dir;
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card.path()) + "\n");
    ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card.releaseSlave();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MEC_TestSimState(), mec::Ok) << i;
    EXPECT_EQ(card.count("AT+CPMS?"), 1u);
    EXPECT_EQ(card.count("AT+CPBS?"), 3u);
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

// SIMs that end a successful command with 9F xx or 61 xx, xx the length
// of the data.
class SimStatusWords : public LibraryTest, public ::testing::WithParamInterface<const char*> {
    QJsonObject scenarioChanges() const override { return {{"quirks", QJsonObject{{"simSuccessStatus", GetParam()}}}}; }
};

TEST_P(SimStatusWords, AreNormalEndings)
{
    bringUp();
    const std::int32_t spn[5] = {176, 0x6F46, 0, 1, 16};
    std::uint8_t answer[SimOperateAnswerSize];
    ASSERT_EQ(SIMOperate(spn, answer), mec::Ok);
    EXPECT_EQ(answer[0], std::stoi(GetParam(), nullptr, 16));
    EXPECT_EQ(answer[1], 16);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer + SimOperateTextOffset), "China Unicom");
    const std::int32_t unknown[5] = {176, 0x6F99, 0, 0, 16};
    EXPECT_EQ(SIMOperate(unknown, answer), mec::Failed) << "94 04: no such file";
}

INSTANTIATE_TEST_SUITE_P(RealCards, SimStatusWords, ::testing::Values("9F", "61"));

// The IMEI as cards give it: with or without the command's name, quoted,
// and not always as 15 digits.
struct ImeiCase {
    const char* form;
    const char* imei;
};

void PrintTo(const ImeiCase& c, std::ostream* os)
{
    *os << c.form << " " << c.imei;
}

class ImeiForms : public LibraryTest, public ::testing::WithParamInterface<ImeiCase> {
    QJsonObject scenarioChanges() const override
    {
        return {{"identity", QJsonObject{{"imei", GetParam().imei}}},
                {"quirks", QJsonObject{{"serialNumberForm", GetParam().form}}}};
    }
};

TEST_P(ImeiForms, AreShownAsTheCardGaveThem)
{
    char imei[MecImeiSize];
    ASSERT_EQ(MEC_QueryImei(imei), mec::Ok);
    EXPECT_STREQ(imei, GetParam().imei);
}

INSTANTIATE_TEST_SUITE_P(RealCards, ImeiForms,
                         ::testing::Values(ImeiCase{"prefixed", "356938035643809"},
                                           ImeiCase{"quoted", "356938035643809"},
                                           ImeiCase{"bare", "35693803564380"},      // without its check digit
                                           ImeiCase{"prefixed", "3569380356438091"}, // IMEISV
                                           ImeiCase{"bare", "A10000009296F2"},      // MEID, hexadecimal
                                           ImeiCase{"quoted", "0"}));               // a card without one

} // namespace
