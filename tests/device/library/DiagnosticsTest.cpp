// What the library logs of a card: the port and why, the card found, gone,
// back or silent, failed commands, and the AT trace with the user's codes
// masked, which is off unless DATACARD_AT_TRACE asks for it.

#include "device/DeviceLog.h"
#include "LibraryFixture.h"
#include "LogCapture.h"
#include "ScriptedCard.h"


#include <cstdlib>

namespace {

// These are the log categories the checks read: the library's device log and the AT trace.
const QString kDevice = QStringLiteral("datacard.device");
const QString kTrace = QStringLiteral("datacard.at");

// The trace is off when the variable is unset or empty, or set to '0', 'false', 'no' or 'OFF'. It
// is on for '1', 'yes', 'true', ' 1 ' with its spaces, and other values such as '2'.
TEST(AtTrace, WantedOnlyWhenTheVariableSaysSo)
{
    struct Case {
        const char* value;
        bool wanted;
    } const cases[] = {
        {nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"no", false}, {"OFF", false},
        {"1", true},      {"yes", true}, {"true", true}, {" 1 ", true}, {"2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(atTraceWanted(c.value), c.wanted) << (c.value ? c.value : "unset");
}

// The shipped card with codes found nowhere else in its traffic; the trace
// variable set (or not) before the library starts.
class Traced : public LibraryTest, public ::testing::WithParamInterface<bool> {
protected:
    // Only the pin and puk members of the sim section change; useVirtualCard merges them into the
    // shipped scenario's sim object.
    QJsonObject scenarioChanges() const override
    {
        return {{"sim", QJsonObject{{"pin", "9731"}, {"puk", "86420864"}}}};
    }
    // The last argument of setenv is 1, so it overwrites any value already in the environment.
    void SetUp() override
    {
        if (GetParam())
            ::setenv("DATACARD_AT_TRACE", "1", 1);
        else
            ::unsetenv("DATACARD_AT_TRACE");
        LibraryTest::SetUp();
    }
    // The library is shut down before the variable is cleared, so the next test starts with the
    // variable unset whatever this one set.
    void TearDown() override
    {
        LibraryTest::TearDown();
        ::unsetenv("DATACARD_AT_TRACE");
    }

    // As a member, the capture is built before SetUp runs, so it records the library's start as
    // well.
    LogCapture log;
};

// The test sends a wrong PIN, the right one, a change of PIN and a disable, each carrying a code.
// With the trace off, no trace line appears at all. With it on, sent and echoed commands show each
// code as ****. Error and PIN-state answers stay readable, and no code text appears in either log.
TEST_P(Traced, TheTraceIsOffByDefaultAndNeverShowsACode)
{
    ASSERT_EQ(startCode, mec::Ok);
    // With echo on, the card sends each code back: both directions carry it.
    ASSERT_TRUE(DeviceLibrary::instance().engine().run({.text = "ATE1"}).ok());
    // 1111 is not the scenario's 9731, so the card answers with CME error 16, which the trace and
    // the device log both show.
    EXPECT_EQ(MEC_SetPin("1111", nullptr), mec::WrongPassword);
    EXPECT_EQ(MEC_SetPin("9731", nullptr), mec::Ok);
    EXPECT_EQ(MEC_ChangePinPasswd("9731", "2468"), mec::Ok);
    // The PIN is 2468 from here on, so the disable must give that code.
    EXPECT_EQ(MEC_SetPinEnable(0, "2468"), mec::Ok);
    ASSERT_EQ(MEC_ClearEcho(), mec::Ok);

    const QStringList trace = LogCapture::lines(kTrace);
    if (!GetParam()) {
        EXPECT_TRUE(trace.isEmpty()) << trace.join('\n').toStdString();
        return;
    }
    const QString all = trace.join('\n');
    EXPECT_TRUE(trace.contains("-> AT+CPIN=\"****\"")) << all.toStdString();
    EXPECT_TRUE(trace.contains("<- AT+CPIN=\"****\"")) << "the card's echo, masked\n" << all.toStdString();
    EXPECT_TRUE(trace.contains("-> AT+CPWD=\"SC\",\"****\",\"****\"")) << all.toStdString();
    EXPECT_TRUE(trace.contains("-> AT+CLCK=\"SC\",0,\"****\"")) << all.toStdString();
    EXPECT_TRUE(trace.contains("<- +CME ERROR: 16")) << all.toStdString();
    // Either form of the PIN-state answer is accepted, whichever query the library makes.
    EXPECT_TRUE(trace.contains("<- +CPINR: \"SIM PIN\",2,3") || trace.contains("<- +CPIN: SIM PIN"))
        << "answers about the codes stay readable\n" << all.toStdString();
    for (const char* code : {"1111", "9731", "2468"})
        EXPECT_FALSE(all.contains(code)) << code << " in\n" << all.toStdString();
    // The library's own log masks them too.
    const QString device = LogCapture::lines(kDevice).join('\n');
    EXPECT_TRUE(device.contains("AT+CPIN=\"****\" failed: +CME ERROR 16")) << device.toStdString();
    for (const char* code : {"1111", "9731", "2468"})
        EXPECT_FALSE(device.contains(code)) << code << " in\n" << device.toStdString();
}

// The suite runs twice, once with the trace on and once with it off, and each run is named On or
// Off after its parameter.
INSTANTIATE_TEST_SUITE_P(Trace, Traced, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

using Logged = LibraryTest;

// The library is restarted under the capture, so the port and start-up lines are counted exactly
// once. The fault on CSQ makes three reads fail but logs one line. Unplugging logs the missing
// card once with its cause. Plugging it back logs the return.
TEST_F(Logged, ThePortTheCardAndItsComingAndGoing)
{
    LogCapture log;
    ASSERT_EQ(MEC_Shutdown(), mec::Ok);
    ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    EXPECT_EQ(LogCapture::count(kDevice, "card.ini Port=virtual: the virtual card runs in the program"), 1);
    EXPECT_EQ(LogCapture::count(kDevice, "card found at "), 1);

    // A failing command is logged once, not again on every poll.
    ASSERT_EQ(control("fault error AT+CSQ cme 13").rfind("OK", 0), 0u);
    int csq = -1;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MEC_GetCsq(&csq), mec::NoSim);
    EXPECT_EQ(LogCapture::count(kDevice, "AT+CSQ failed: +CME ERROR 13"), 1)
        << LogCapture::lines(kDevice).join('\n').toStdString();

    ASSERT_EQ(control("unplug"), "OK");
    // The watcher reports in the background, so the test polls the log for up to 2000 ms.
    EXPECT_TRUE(waitFor([] { return LogCapture::count(kDevice, "no card; the library looks again") == 1; }, 2000))
        << LogCapture::lines(kDevice).join('\n').toStdString();
    EXPECT_EQ(LogCapture::count(kDevice, "the card's port is gone"), 1);
    EXPECT_EQ(LogCapture::count(kDevice, "cannot open"), 1) << "the first look says why";
    ASSERT_EQ(control("plug"), "OK");
    EXPECT_TRUE(waitFor([] { return LogCapture::count(kDevice, "the card is back at ") == 1; }, 3000));
    EXPECT_EQ(LogCapture::count(kDevice, "cannot open"), 1) << "the watcher's later looks are quiet";
}

// This runs without the fixture. A card.ini naming a path that does not exist makes start fail
// with NoCard and logs the port, the reason and 'no card' once each. A scripted card that answers
// only AT then starts with Ok, but is later logged as not answering.
TEST(LoggedPorts, AMissingPortAndASilentCardAreLogged)
{
    LogCapture log;
    TempFolder dir;
    dir.write("card.ini", "[Card]\nPort=" + dir.file("no-such-tty").toUtf8() + "\n");
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::NoCard);
    EXPECT_EQ(LogCapture::count(kDevice, "the configured port"), 1);
    EXPECT_EQ(LogCapture::count(kDevice, "no-such-tty: cannot open"), 1);
    EXPECT_EQ(LogCapture::count(kDevice, "no card"), 1);
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);

    // Clearing the capture lets the counts below see only the second start.
    LogCapture::clear();
    ScriptedCard card(ScriptedCard::onlyAt);
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card.path()) + "\n");
    ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card.releaseSlave();
    EXPECT_TRUE(waitFor([] { return LogCapture::count(kDevice, "the card does not answer") == 1; }, 3000))
        << LogCapture::lines(kDevice).join('\n').toStdString();
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

} // namespace
