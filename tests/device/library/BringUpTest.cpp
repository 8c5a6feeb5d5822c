/*
 * Drives the library's start-up, identity, mode, battery, PIN, SIM-access and network-lock calls
 * against the card the fixture starts, with startCode holding what start-up returned. Outputs are
 * preset to values the calls are not expected to give, so a call that answers Ok without writing
 * fails the check. LockedCard changes the fixture's scenario so the card is locked to a network
 * other than its SIM's.
 */
#include "LibraryFixture.h"

#include <cstring>

namespace {

using BringUp = LibraryTest;

// The calls follow a client's bring-up: the PIN state reads 1 until MEC_SetPin succeeds and 0
// after it, and the network record, operator and signal are read after MEC_NetcardStart.
TEST_F(BringUp, FromStartToReadyOnTheShippedCard)
{
    ASSERT_EQ(startCode, mec::Ok);
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    std::uint8_t lockSupported = 9;
    ASSERT_EQ(MEC_IsNetSupportLock(&lockSupported), mec::Ok);
    EXPECT_EQ(lockSupported, 1);
    std::uint8_t mode = 0;
    ASSERT_EQ(MEC_GetOperationMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 5);
    std::uint8_t pin = 9;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 1) << "the shipped SIM asks for its PIN";
    ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 0);
    std::uint8_t lock = 0;
    ASSERT_EQ(MEC_GetNetLockStatus(&lock), mec::Ok);
    EXPECT_EQ(lock, 1) << "the SIM belongs to the network the card is locked to";
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);
    ASSERT_EQ(MEC_ClearEcho(), mec::Ok);

    char network[MecNetworkRecordSize];
    ASSERT_EQ(MEC_GetNetworkPara(network), mec::Ok);
    EXPECT_STREQ(network, "HSDPA");
    EXPECT_EQ(network[MecNetworkDomainOffset], 2) << "circuit- and packet-switched";
    char zdon[MecOperatorRecordSize];
    ASSERT_EQ(MEC_GetZdonPara(zdon), mec::Ok);
    EXPECT_STREQ(zdon, "China Unicom");
    EXPECT_STREQ(zdon + MecOperatorRoamingOffset, "ROAM_OFF");
    int csq = -1;
    ASSERT_EQ(MEC_GetCsq(&csq), mec::Ok);
    EXPECT_EQ(csq, 22);
    std::uint8_t pinEnabled = 9;
    ASSERT_EQ(MEC_IfPinEnable(&pinEnabled), mec::Ok);
    EXPECT_EQ(pinEnabled, 1);
    // The SIM state is polled through waitFor rather than checked once, so a state that turns Ok a
    // little after start-up still passes.
    EXPECT_TRUE(waitFor([] { return MEC_TestSimState() == mec::Ok; }));
}

TEST_F(BringUp, IdentityAndVersions)
{
    char imei[MecImeiSize];
    ASSERT_EQ(MEC_QueryImei(imei), mec::Ok);
    EXPECT_STREQ(imei, "356938035643809");
    char version[MecVersionSize], internal[MecVersionSize], board[MecVersionSize];
    ASSERT_EQ(MEC_GetSoftwareVersion(version, internal), mec::Ok);
    EXPECT_STREQ(version, "VC3G200.12.03.07");
    ASSERT_EQ(MEC_GetBoardVersion(board), mec::Ok);
    EXPECT_STREQ(board, "VC3G-200 HSDPA USB Modem");
}

TEST_F(BringUp, OperationModeAndBattery)
{
    // A mode set reads back as set, and the test ends in mode 5, the mode read at bring-up; 3 is
    // refused with BadArgument.
    ASSERT_EQ(MEC_SetOperationMode(6), mec::Ok);
    std::uint8_t mode = 0;
    ASSERT_EQ(MEC_GetOperationMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 6);
    ASSERT_EQ(MEC_SetOperationMode(5), mec::Ok);
    ASSERT_EQ(MEC_GetOperationMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(MEC_SetOperationMode(3), mec::BadArgument);

    struct Case {
        const char* command;
        int value;
    } const cases[] = {
        {"battery 86 0", 175 + 69}, {"battery 0 0", 175}, {"battery 100 0", 255},
        {"battery 10 1", 255},      // on external power
        {"battery 50 3", 0},        // power fault
    };
    // Each control() reply must start with OK. The level runs from 175 at 0 percent to 255 at 100,
    // so 86 percent gives 175 + 80 * 0.86 = 243.8, rounded to 175 + 69.
    for (const Case& c : cases) {
        ASSERT_EQ(control(c.command).rfind("OK", 0), 0u) << c.command;
        int value = -1;
        ASSERT_EQ(MEC_GetCspower(&value), mec::Ok);
        EXPECT_EQ(value, c.value) << c.command;
    }
}

// After three wrong PINs even the right one is refused. MEC_SetPin takes the PUK first and a new
// PIN second, so the accepted PUK sets the PIN to 4321, which the change and the disable then
// build on.
TEST_F(BringUp, WrongPinsBlockTheSimAndThePukUnblocksIt)
{
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPin("0000", nullptr), mec::Blocked) << "the third wrong PIN blocks";
    std::uint8_t pin = 0;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 2);
    EXPECT_EQ(MEC_SetPin("1234", nullptr), mec::Blocked);
    EXPECT_EQ(MEC_SetPin("87654321", "4321"), mec::WrongPassword);
    ASSERT_EQ(MEC_SetPin("12345678", "4321"), mec::Ok);
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 0);
    EXPECT_EQ(MEC_ChangePinPasswd("1234", "5678"), mec::WrongPassword) << "the PIN is 4321 now";
    EXPECT_EQ(MEC_ChangePinPasswd("4321", "5678"), mec::Ok);
    EXPECT_EQ(MEC_SetPinEnable(0, "5678"), mec::Ok);
    std::uint8_t enabled = 9;
    ASSERT_EQ(MEC_IfPinEnable(&enabled), mec::Ok);
    EXPECT_EQ(enabled, 0);
}

TEST_F(BringUp, ServiceProviderNameFromTheSim)
{
    bringUp();
    // The two refused requests differ in one value each: changing the second value gives some
    // failure, while 220 as the first value gives BadArgument in particular.
    const std::int32_t request[5] = {176, 0x6F46, 0, 1, 16};
    std::uint8_t answer[SimOperateAnswerSize];
    ASSERT_EQ(SIMOperate(request, answer), mec::Ok);
    EXPECT_EQ(answer[0], 0x90);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer + SimOperateTextOffset), "China Unicom");
    const std::int32_t unknown[5] = {176, 0x6F99, 0, 0, 16};
    EXPECT_NE(SIMOperate(unknown, answer), mec::Ok);
    const std::int32_t badCommand[5] = {220, 0x6F46, 0, 0, 16};
    EXPECT_EQ(SIMOperate(badCommand, answer), mec::BadArgument);
}

// A card locked to another network than its SIM's.
class LockedCard : public LibraryTest {
    // Locks the card to the listed network, with two unlock attempts that the tests below spend in
    // different ways.
    QJsonObject scenarioChanges() const override
    {
        return {{"netLock", QJsonObject{{"networks", QJsonArray{"46000"}}, {"attempts", 2}}}};
    }
};

// A wrong code gives status 0 and the right one status 1, after which the lock status turns from 2
// to 1.
TEST_F(LockedCard, AsksForTheUnlockCodeAndCountsAttempts)
{
    ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    std::uint8_t pin = 9;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 3) << "neither PIN nor PUK: the lock check takes over";
    std::uint8_t lock = 0;
    ASSERT_EQ(MEC_GetNetLockStatus(&lock), mec::Ok);
    EXPECT_EQ(lock, 2);
    std::uint8_t status = 9;
    ASSERT_EQ(MEC_UnlockNet("1111111111111111", &status), mec::Ok);
    EXPECT_EQ(status, 0) << "wrong code, one attempt left";
    ASSERT_EQ(MEC_UnlockNet("3141592653589793", &status), mec::Ok);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(MEC_GetNetLockStatus(&lock), mec::Ok);
    EXPECT_EQ(lock, 1);
}

// Both attempts go on wrong codes: the second answers status 3.
TEST_F(LockedCard, LastWrongCodeUsesUpTheAttempts)
{
    ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    std::uint8_t status = 9;
    ASSERT_EQ(MEC_UnlockNet("1111111111111111", &status), mec::Ok);
    ASSERT_EQ(MEC_UnlockNet("2222222222222222", &status), mec::Ok);
    EXPECT_EQ(status, 3);
    std::uint8_t lock = 0;
    ASSERT_EQ(MEC_GetNetLockStatus(&lock), mec::Ok);
    EXPECT_EQ(lock, 6) << "locked for good";
}

} // namespace
