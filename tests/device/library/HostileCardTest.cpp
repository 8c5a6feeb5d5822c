// The library against cards that misbehave in ways a user cannot fix: a
// flood of registration reports, a card that answers only AT, a card whose
// port number goes to another device.

#include "LibraryFixture.h"
#include "ScriptedCard.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What ZdonNotify reported: roaming and domain texts, in order.
struct ZdonLog {
    std::mutex lock;
    std::vector<std::string> roaming, domains;
};
ZdonLog zdonLog;

void recordZdon(const void* record)
{
    const auto* zdon = static_cast<const ZdonRecord*>(record);
    std::lock_guard guard(zdonLog.lock);
    zdonLog.roaming.emplace_back(zdon->roaming, strnlen(zdon->roaming, sizeof zdon->roaming));
    zdonLog.domains.emplace_back(zdon->domain, strnlen(zdon->domain, sizeof zdon->domain));
}

std::vector<std::string> roaming()
{
    std::lock_guard guard(zdonLog.lock);
    return zdonLog.roaming;
}

std::vector<std::string> domains()
{
    std::lock_guard guard(zdonLog.lock);
    return zdonLog.domains;
}

std::atomic<int> cardsGone{0};
std::atomic<int> cardsCame{0};

void recordMeState(std::uint8_t type)
{
    ++(type == 2 ? cardsGone : cardsCame);
}

std::atomic<int> slowCallbacks{0};
std::atomic<bool> afterShutdown{false};
std::atomic<int> callbacksAfterShutdown{0};

// A window that takes its time over each report.
void slowZpas(const char*)
{
    if (afterShutdown)
        ++callbacksAfterShutdown;
    ++slowCallbacks;
    std::this_thread::sleep_for(20ms);
}

// The library on a card played by the test, at a configured port path.
class HostileCard : public ::testing::Test {
protected:
    MecCode startOn(const std::string& port)
    {
        dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(port) + "\n");
        {
            std::lock_guard guard(zdonLog.lock);
            zdonLog.roaming.clear();
            zdonLog.domains.clear();
        }
        const MecCode code = MEC_Startup(0, 400, 0);
        // Shut-down clears the callbacks: they are set after each start.
        MEC_SetCallBackZdonNotify(recordZdon, 0);
        return code;
    }

    void TearDown() override { MEC_Shutdown(); }

    TempFolder dir;
};

TEST_F(HostileCard, AFloodOfRegistrationReportsCostsNoQueryPerReport)
{
    ScriptedCard card(ScriptedCard::healthy);
    ASSERT_EQ(startOn(card.path()), mec::Ok);
    card.releaseSlave();
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);

    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += "\r\n+CREG: 1,\"00C3\",\"0A1B\",2\r\n\r\n+CGREG: 1,\"00C3\",\"0A1B\",2\r\n";
    QElapsedTimer timer;
    timer.start();
    // 40000 reports; the card answers the library's queries between bursts.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(card.send(burst));
    // The last report moves the card to a roaming cell.
    card.send("\r\n+CREG: 5,\"00D4\",\"0B2C\",2\r\n");
    ASSERT_TRUE(waitFor([] { const auto r = roaming(); return !r.empty() && r.back() == "ROAM_ON"; }));
    // One operator query for the first cell, one for the roaming cell.
    EXPECT_LE(card.count("AT+COPS?"), 2u);
    EXPECT_LE(roaming().size(), 3u) << ::testing::PrintToString(roaming()) << ::testing::PrintToString(domains());
    EXPECT_LT(timer.elapsed(), 3000);

    timer.restart();
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(HostileCard, ASilentCardBlocksNeitherStartNorTheWindowNorTheExit)
{
    struct Case {
        const char* name;
        ScriptedCard::Script script;
        MecCode startCode;
    };
    const Case cases[] = {
        {"answers only AT", ScriptedCard::onlyAt, mec::Ok},
        // A card that works until the program ends: then it leaves the
        // radio switch and the report set-up unanswered.
        {"silent at the exit",
         [](const std::string& command) -> std::optional<std::string> {
             if (command == "AT+CFUN=4" || command == "AT+CREG=0" || command == "AT+CGREG=0")
                 return std::nullopt;
             return ScriptedCard::healthy(command);
         },
         mec::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCard card(c.script);
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(startOn(card.path()), c.startCode);
        card.releaseSlave();
        EXPECT_LT(timer.elapsed(), 4000) << "start-up";

        // What the window asks next does not wait again and again.
        timer.restart();
        int csq = 0;
        for (int i = 0; i < 5; ++i)
            MEC_GetCsq(&csq);
        EXPECT_LT(timer.elapsed(), 7000) << "five signal reads";

        // The exit path as the main window runs it.
        timer.restart();
        MEC_LimitExitTime(2000);
        MEC_NetcardStop();
        MEC_SetOperationMode(6);
        EXPECT_EQ(MEC_Shutdown(), mec::Ok);
        EXPECT_LT(timer.elapsed(), 3000) << "exit";
    }
}

TEST_F(HostileCard, NoCallbackRunsOnceShutDownHasReturned)
{
    ScriptedCard card(ScriptedCard::healthy);
    ASSERT_EQ(startOn(card.path()), mec::Ok);
    card.releaseSlave();
    slowCallbacks = 0;
    callbacksAfterShutdown = 0;
    afterShutdown = false;
    MEC_SetCallBackZpasNotify(slowZpas, 0);
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);

    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (int i = 0; flooding; ++i)
            card.send("\r\n+CREG: " + std::to_string(1 + i % 2) + "\r\n", 50ms);
    });
    ASSERT_TRUE(waitFor([] { return slowCallbacks > 3; }));
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
    afterShutdown = true;
    std::this_thread::sleep_for(200ms);
    flooding = false;
    flood.join();
    EXPECT_EQ(callbacksAfterShutdown, 0);
}

TEST_F(HostileCard, ANewSessionDoesNotInheritTheLastRegistration)
{
    const char* const reports[] = {
        "\r\n+CGREG: 1,\"00C3\",\"0A1B\",2\r\n\r\n+CREG: 1,\"00C3\",\"0A1B\",2\r\n",
        // The next card has circuit-switched service only.
        "\r\n+CREG: 1,\"00C3\",\"0A1B\",2\r\n",
    };
    const char* const expected[] = {"CS_PS", "CS_ONLY"};
    for (int i = 0; i < 2; ++i) {
        ScriptedCard card(ScriptedCard::healthy);
        ASSERT_EQ(startOn(card.path()), mec::Ok);
        card.releaseSlave();
        card.send(reports[i]);
        EXPECT_TRUE(waitFor([&] { const auto d = domains(); return !d.empty() && d.back() == expected[i]; }))
            << "session " << i << " reported " << (domains().empty() ? "nothing" : domains().back());
        MEC_Shutdown();
    }
}

TEST_F(HostileCard, APortPathThatNowLeadsToAnotherDeviceIsNotOpened)
{
    // The configured path is a name that the system gives to whichever
    // device comes, like /dev/ttyUSB2 or a by-id link.
    auto card = std::make_unique<ScriptedCard>(ScriptedCard::healthy);
    const QString name = dir.file("modem");
    ASSERT_TRUE(QFile::link(QString::fromStdString(card->path()), name));
    ASSERT_EQ(startOn(name.toStdString()), mec::Ok);
    card->releaseSlave();
    cardsGone = 0;
    cardsCame = 0;
    MEC_SetCallBackMeStateChanged(recordMeState, 0);

    card->hangUp();
    ASSERT_TRUE(waitFor([] { return cardsGone == 1; }, 2000));
    ScriptedCard other(ScriptedCard::healthy);
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(QFile::link(QString::fromStdString(other.path()), name));
    // The watcher looks every half second; not one byte goes to the other device.
    EXPECT_FALSE(waitFor([&] { return !other.commands().empty(); }, 2000)) << other.commands().front();
    EXPECT_EQ(cardsCame, 0);
    MEC_SetCallBackMeStateChanged(nullptr, 0);
}

} // namespace
