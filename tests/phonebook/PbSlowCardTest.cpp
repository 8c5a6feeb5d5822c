// The phonebook window on a card that answers slowly: the SIM's load and a
// copy to the SIM go on in the card client's answers, show their progress,
// and stop between two card requests when cancelled; a window that closed
// meanwhile gets nothing. The AT trace shows what reached the card.

#include "LogCapture.h"
#include "PhonebookFixture.h"
#include "phonebook/Ui_pbcopytips.h"
#include "settings/Ui_progressbox.h"
#include "widgets/TImButton.h"

#include <QJsonDocument>
#include <QTreeWidget>

#include <cstdlib>

namespace {

// The AT trace is switched on before the base setup builds the card client, and the captured log
// is cleared after setup. TearDown puts the card's speed back to normal and drops any step
// observer.
class SlowCard : public Phonebook {
protected:
    void SetUp() override
    {
        ::setenv("DATACARD_AT_TRACE", "1", 1);
        Phonebook::SetUp();
        LogCapture::clear();
    }
    void TearDown() override
    {
        PbCopyProgress::setStepObserver({});
        control("fault slow 0");
        Phonebook::TearDown();
        ::unsetenv("DATACARD_AT_TRACE");
    }
    // rfind with position 0 checks whether the reply starts with "OK".
    void slow(int ms) { ASSERT_EQ(control("fault slow " + std::to_string(ms)).rfind("OK", 0), 0u); }

    // The command lines sent to the card since the test began.
    static QStringList sent()
    {
        QStringList out;
        // Outgoing lines on the "datacard.at" channel start with "-> ". That arrow is cut off,
        // leaving the bare command.
        for (const QString& line : LogCapture::lines(QStringLiteral("datacard.at")))
            if (line.startsWith(QLatin1String("-> ")))
                out << line.mid(3);
        return out;
    }
    static int sentCount(const QString& prefix)
    {
        int n = 0;
        for (const QString& line : sent())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    static bool waitUntilSent(const QString& prefix, int times = 1)
    {
        // Runs the event loop until the command with this prefix has been sent the given number of
        // times, and returns what pumpEventsUntil reports.
        return pumpEventsUntil([&] { return sentCount(prefix) >= times; });
    }
    // The request under way on the card thread has ended.
    static bool waitForWorkUnderWay(std::uint64_t runBefore)
    {
        // runBefore has to be read just before the action. Only then does a larger count show that
        // the request already under way has finished.
        return pumpEventsUntil([&] { return cardClient().workRun() > runBefore; });
    }
    TProgressBoxForm* loadBox() { return host.window.findChild<TProgressBoxForm*>(); }
    int simEntriesOnCard()
    {
        const std::string reply = control("state");
        // The JSON in the "state" reply starts at its first '{'. The value of phonebooks.SM is
        // read as the number of SIM entries on the card.
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
        return state["phonebooks"].toObject()["SM"].toInt();
    }

    LogCapture log;
};

TEST_F(SlowCard, TheSimLoadShowsItsProgressAndACancelStopsItBeforeTheNextRequest)
{
    window->show();
    slow(150);
    window->CardStateChanged(Ready);
    ASSERT_TRUE(window->simLoading());
    ASSERT_NE(loadBox(), nullptr) << "the page shows: so does the load's progress";
    EXPECT_EQ(loadBox()->text(), langText("STR_PB_STRING_NAME_LOADTIPS"));
    EXPECT_EQ(loadBox()->style(), MsgButtonMode::MSG_BUTTON_SINGLE);

    // The SIM's field sizes are on their way: cancel while the card is slow.
    ASSERT_TRUE(waitUntilSent(QStringLiteral("AT+CPBS=\"SM\"")));
    const std::uint64_t runBefore = cardClient().workRun();
    emit loadBox()->CancleImButton->clicked();
    EXPECT_FALSE(window->simLoading()) << "heard at once";
    EXPECT_TRUE(window->online()) << "the card is ready, its SIM left unread";
    ASSERT_TRUE(waitForWorkUnderWay(runBefore));
    ASSERT_TRUE(pumpEventsUntil([&] { return loadBox() == nullptr; }));
    ASSERT_TRUE(settleCard());

    EXPECT_EQ(sentCount(QStringLiteral("AT+CPBS=\"ME\"")), 0) << "the card memory's sizes were never asked";
    EXPECT_EQ(sentCount(QStringLiteral("AT+CPBR=1,")), 0) << "the phonebook was never read";
    EXPECT_FALSE(window->simLoaded());
    EXPECT_EQ(store().FirstContact(Sim), nullptr) << "the store's SIM list is as it was";
    EXPECT_EQ(window->TvPC->topLevelItemCount(), 1) << "no SIM folder";
    // After the cancel, the ME storage command and any phonebook read must never be sent. The
    // store's SIM list, the folder tree and the retry timer all stay as they were.
    EXPECT_FALSE(window->TimerLoadSIMData.isActive()) << "a cancelled read is not tried again every ten seconds";

    // Shown again, the page reads the SIM once its timer ticks.
    window->hide();
    // Hiding and showing the window again restarts the timer. The test then calls the timer slot
    // directly instead of waiting for it to tick.
    window->show();
    ASSERT_TRUE(window->TimerLoadSIMData.isActive());
    slow(0);
    int steps = 0;
    ProgressRun::setStepObserver([&](TProgressBoxForm&, int) { ++steps; });
    window->TimerLoadSIMDataTimer();
    ASSERT_NE(loadBox(), nullptr);
    ASSERT_TRUE(settleCard());
    ProgressRun::setStepObserver({});
    EXPECT_TRUE(window->simLoaded());
    EXPECT_EQ(steps, 4) << "three storages' sizes and the phonebook, one request each";
    EXPECT_EQ(loadBox(), nullptr) << "the box goes with its load";
    EXPECT_EQ(sentCount(QStringLiteral("AT+CPBR=1,")), 1);
    EXPECT_GT(store().ContactCount(Sim), 0);
    EXPECT_EQ(window->TvPC->topLevelItemCount(), 2);
}

TEST_F(SlowCard, AWindowClosedWhileItLoadsGetsNothingAndAsksNothingMore)
{
    slow(150);
    window->CardStateChanged(Ready);
    ASSERT_TRUE(waitUntilSent(QStringLiteral("AT+CPBS=\"SM\"")));
    const std::uint64_t runBefore = cardClient().workRun();
    // The window is destroyed while the SIM's sizes are still being read. After that request ends,
    // no phonebook read may follow and the store's SIM list must stay empty.
    window.reset();
    ASSERT_TRUE(waitForWorkUnderWay(runBefore));
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(sentCount(QStringLiteral("AT+CPBR=1,")), 0);
    EXPECT_EQ(store().FirstContact(Sim), nullptr);
}

TEST_F(SlowCard, ACopyToTheSimCancelledWhileAWriteWaitsEndsAfterItInStepWithTheCard)
{
    for (int i = 0; i < 6; ++i)
        addPc("S" + std::to_string(i), {"1370000" + std::to_string(1000 + i)});
    goReady();
    const int simBefore = store().ContactCount(Sim);
    ASSERT_EQ(simEntriesOnCard(), simBefore);
    ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
    selectAll();
    window->MICopyClick();
    ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
    boxes.answers = {1};
    slow(150);
    window->MIPasteClick();
    ASSERT_NE(PbCopyProgress::current(), nullptr);

    // The second contact is on its way to the card: cancel now.
    ASSERT_TRUE(waitUntilSent(QStringLiteral("AT+CPBW="), 2));
    emit PbCopyProgress::current()->BtCancel->clicked();
    EXPECT_TRUE(PbCopyProgress::current()->isCancelled()) << "the click is answered while the card writes";
    EXPECT_TRUE(window->bulkRunning()) << "the write under way ends first";
    ASSERT_TRUE(settleCard());

    EXPECT_EQ(sentCount(QStringLiteral("AT+CPBW=")), 2) << "nothing written after the cancel";
    // The write under way still completes and counts, which gives simBefore + 2. Nothing after it
    // is sent, so the store and the card agree.
    EXPECT_EQ(store().ContactCount(Sim), simBefore + 2) << "the write that was under way counts";
    EXPECT_EQ(simEntriesOnCard(), simBefore + 2) << "the list and the card agree";
    EXPECT_EQ(PbCopyProgress::current(), nullptr);
    EXPECT_FALSE(window->bulkRunning());
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_EQ(boxTexts().size(), 1u) << "only the question before the copy";
}

// Cancelled between two contacts, a copy keeps what arrived and a cut
// moves only that.
TEST_F(SlowCard, APasteCancelledAfterTheThirdOfTenKeepsThoseThree)
{
    goReady();
    // Each round empties the PC first, so both the copy and the cut start from exactly ten
    // contacts.
    for (const bool cut : {false, true}) {
        while (const MEC_CONTACT_RECORD* c = store().FirstContact(Pc))
            ASSERT_EQ(store().RemoveContact(c), 0);
        for (int i = 0; i < 10; ++i)
            addPc("T" + std::to_string(10 + i), {"1360000" + std::to_string(1000 + i)});
        const int simBefore = store().ContactCount(Sim);
        ASSERT_TRUE(window->SelectFolder(PbPaste::PcRootTag));
        selectAll();
        cut ? window->MICutClick() : window->MICopyClick();
        ASSERT_TRUE(window->SelectFolder(PbPaste::SimRootTag));
        std::vector<int> steps;
        PbCopyProgress::setStepObserver([&](TFrmCopyTips& tips, int percent) {
            steps.push_back(percent);
            // 30 is the third of ten steps. Cancelling there keeps three contacts on the SIM, and
            // a cut also removes only those three from the PC, giving 7 against 10 for a copy.
            if (percent == 30)
                emit tips.BtCancel->clicked();
        });
        host.actions.clear();
        boxes.answers = {1};
        window->MIPasteClick();
        ASSERT_TRUE(settleCard());
        PbCopyProgress::setStepObserver({});
        EXPECT_EQ(steps, (std::vector<int>{10, 20, 30})) << cut;
        EXPECT_EQ(store().ContactCount(Sim), simBefore + 3) << cut;
        EXPECT_EQ(store().ContactCount(Pc), cut ? 7 : 10) << cut;
        EXPECT_EQ(simEntriesOnCard(), simBefore + 3) << cut;
        EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle"})) << cut;
    }
}

} // namespace
