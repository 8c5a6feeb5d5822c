/*
 * Checks that the library refuses PINs, PUKs and unlock codes that could break or extend an AT
 * command, and does so before anything is sent, which commandsSent proves. It also checks that
 * garbage from the card spoils at most one answer, and that the card's errors become MEC codes.
 */
#include "LibraryFixture.h"

namespace {

using Safety = LibraryTest;

TEST_F(Safety, UnsafeCodesAreRefusedBeforeAnythingIsSent)
{
    const std::size_t before = commandsSent();
    // Quotes, an injected command, CR LF, Ctrl-Z, empty, 3 and 9 digits, a letter, and an escape
    // byte; "\x1b" and "1234" are separate literals because a hex escape would otherwise swallow
    // the digits after it.
    const char* pins[] = {"12\"34", "1234\";+CFUN=0;\"", "12\r\n34", "1234\x1a", "", "123", "123456789", "12a4",
                          "\x1b" "1234"};
    for (const char* pin : pins) {
        EXPECT_EQ(MEC_SetPin(pin, nullptr), mec::BadArgument) << pin;
        EXPECT_EQ(MEC_SetPinEnable(1, pin), mec::BadArgument) << pin;
        EXPECT_EQ(MEC_ChangePinPasswd(pin, "1234"), mec::BadArgument) << pin;
        EXPECT_EQ(MEC_ChangePinPasswd("1234", pin), mec::BadArgument) << pin;
        if (*pin) { // an empty new PIN makes it a PIN entry
            EXPECT_EQ(MEC_SetPin("12345678", pin), mec::BadArgument) << pin;
        }
    }
    std::uint8_t status = 0;
    EXPECT_EQ(MEC_UnlockNet("1234\";+CFUN=0", &status), mec::BadArgument);
    // Null codes are refused too.
    EXPECT_EQ(MEC_UnlockNet(nullptr, &status), mec::BadArgument);
    EXPECT_EQ(MEC_SetPin(nullptr, nullptr), mec::BadArgument);
    EXPECT_EQ(MEC_SetPin("1234567", "1234"), mec::BadArgument) << "a PUK has 8 digits";
    EXPECT_EQ(commandsSent(), before);

    // The card was not touched: still online and asking for its PIN.
    std::uint8_t pin = 9, mode = 0;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    EXPECT_EQ(pin, 1);
    ASSERT_EQ(MEC_GetOperationMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 5);
}

TEST_F(Safety, GarbageFromTheCardDoesNotDisturbTheAnswers)
{
    bringUp();
    // The fault is injected once bringUp is done, so it lands on a later answer.
    ASSERT_EQ(control("fault garbage").rfind("OK", 0), 0u);
    int csq = -1;
    // The garbage comes with the next answer; the one after is clean.
    MEC_GetCsq(&csq);
    // The second read must succeed with the scenario's value of 22.
    EXPECT_EQ(MEC_GetCsq(&csq), mec::Ok);
    EXPECT_EQ(csq, 22);
}

TEST_F(Safety, ErrorsAndSilenceOfTheCardBecomeCodes)
{
    // CME error 13 maps to NoSim, as in the MecCodes table.
    ASSERT_EQ(control("fault error AT+CSQ cme 13").rfind("OK", 0), 0u);
    int csq = -1;
    EXPECT_EQ(MEC_GetCsq(&csq), mec::NoSim);
    // Cleared first so that only the next fault is active.
    ASSERT_EQ(control("fault clear").rfind("OK", 0), 0u);
    ASSERT_EQ(control("fault error AT+CBC").rfind("OK", 0), 0u);
    int battery = -1;
    // A plain ERROR to AT+CBC maps to Failed, since only AT+CPIN? maps a plain ERROR to NoSim.
    EXPECT_EQ(MEC_GetCspower(&battery), mec::Failed);
}

} // namespace
