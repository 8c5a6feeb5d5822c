// The toolkit page through TBL_Stk and the real library on the virtual
// card, offscreen: a test host hands the library's window messages to the
// page as the main window does. Message boxes and the input dialog are
// played by recorders, so nothing blocks.

#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "StkPageSupport.h"
#include "business/CardState.h"
#include "business/TBL_base.h"
#include "config/ResStringManager.h"
#include "services/Ui_getinput.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QPointer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <future>

namespace {

// Runs the Qt event loop in slices of at most 20 ms until the condition holds, so the library's
// queued window messages reach the host between checks. Returns false once the deadline passes,
// which is 5000 ms by default, so a flow that stalls fails its assertion instead of hanging the
// test. A condition that is already true returns at once without processing any events.
bool pumpUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Each test gets a fresh virtual card in its own temporary folder. The business layer is started
// on that card, and the host is registered as the application window so that library messages
// arrive at the host as events. A page is then wired to the host. Subclasses change the card's
// toolkit by overriding stkChanges.
class StkOnCard : public ::testing::Test {
protected:
    // An empty object leaves the card's toolkit as shipped. A non-empty one is placed under "stk",
    // beside the SIM change.
    virtual QJsonObject stkChanges() const { return {}; }

    void SetUp() override
    {
        useShippedLanguage();
        // Every test disables the SIM's PIN on the virtual card. Any toolkit changes are added to
        // this same object.
        QJsonObject changes{{"sim", QJsonObject{{"pinEnabled", false}}}};
        if (!stkChanges().isEmpty())
            changes["stk"] = stkChanges();
        useVirtualCard(dir, changes);
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        // Paired with RegisterAppWindow(&host, 1) in TearDown. Between the two calls, the host
        // receives the library's window messages.
        RegisterAppWindow(&host, 0);
        bringUpCard();
        // Messages go to the page only after host.page is set. Until then, the host's customEvent
        // drops them.
        page = std::make_unique<TSatMenuDisplayForm>(host);
        host.page = page.get();
    }
    // Runs in reverse order of SetUp. The input recorder is cleared so that a lambda capturing a
    // finished test's locals is never called. The host forgets the page before the page is
    // destroyed, so a late message is not forwarded to freed memory. The window is unregistered
    // before the business layer shuts down.
    void TearDown() override
    {
        setGetInputRecorder(nullptr);
        host.page = nullptr;
        page.reset();
        RegisterAppWindow(&host, 1);
        ShutdownBusinessLayer();
    }

    // Waits until the page has been handed `count` messages of this number.
    bool delivered(unsigned message, int count)
    {
        // The counts are running totals for the whole test. For example, openNews(4) waits for the
        // fourth sub-menu, not for four new ones.
        return pumpUntil([&] { return host.delivered[message] >= count; });
    }
    // Selects the row and then presses OK, in the same order a user would.
    void choose(int row)
    {
        page->SatMenuDisplayListBox->setCurrentRow(row);
        page->SatMenuDisplay_OkButtonClick();
    }
    std::vector<std::string> cardAnswers()
    {
        // The first three characters of the control reply are skipped, and the rest is parsed as
        // the card's JSON state.
        const std::string reply = cardControl("state");
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object();
        std::vector<std::string> out;
        // These are the card's recorded toolkit responses, oldest first. If the state has no "stk"
        // or "answers" key, the array is empty and so is the result.
        for (const auto& v : state["stk"].toObject()["answers"].toArray())
            out.push_back(v.toString().toStdString());
        return out;
    }
    void openToolkit()
    {
        page->buttonStkBTNClick();
        ASSERT_TRUE(delivered(wm::DevStkMainMenu, 1));
        EXPECT_EQ(page->SatMenuLabel->text(), "Services");
        EXPECT_EQ(listed(*page), (std::vector<std::string>{"News", "Balance", "Hotline"}));
        EXPECT_EQ(page->level(), 0);
    }
    // `times` is the running count of sub-menus the page should have received, including this one.
    void openNews(int times)
    {
        choose(0);
        ASSERT_TRUE(delivered(wm::DevStkSubMenu, times));
        EXPECT_EQ(page->SatMenuLabel->text(), "News");
        EXPECT_EQ(listed(*page), (std::vector<std::string>{"Today", "Top up", "Subscribe"}));
        EXPECT_EQ(page->level(), 1);
    }

    TempFolder dir;
    TestHost host;
    std::unique_ptr<TSatMenuDisplayForm> page;
    MessageBoxRecording boxes;
};

TEST_F(StkOnCard, MenuSubMenuTextInputBackAndLeave)
{
    openToolkit();
    openNews(1);

    // The text to confirm, confirmed: the sub-menu again.
    choose(0);
    // Confirming the text brings the sub-menu back, so this is its second delivery. Only one
    // message box was recorded, and it offered two buttons.
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 2));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Sunny, 24 degrees. Press OK to go on.");
    EXPECT_EQ(boxes.boxes[0].mode, MsgButtonMode::MSG_BUTTON_DOUBLE);

    // The input, typed with a letter and a fifth digit that are refused.
    QString shownPrompt, shownMin, shownMax, typed;
    // The recorder runs while the dialog is shown. It reads what the dialog displays, types, and
    // presses OK before returning.
    setGetInputRecorder([&](TgetInput& dialog) {
        shownPrompt = dialog.Label_InputBoxCaption->text();
        shownMin = dialog.MinLengthValue->text();
        shownMax = dialog.MaxLengthValue->text();
        QTest::keyClicks(dialog.Edit_InputBox, "12a345");
        typed = dialog.Edit_InputBox->text();
        dialog.ImButton_OKClick();
    });
    choose(1);
    ASSERT_TRUE(delivered(wm::DevStkInputText, 1));
    EXPECT_EQ(shownPrompt, "Voucher number (4 digits)");
    EXPECT_EQ(shownMin, "4");
    EXPECT_EQ(shownMax, "4");
    EXPECT_EQ(typed, "1234") << "the letter and the fifth digit were refused";
    // The answer to the input is followed by the sub-menu again, its third delivery.
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 3));

    // Back from the first sub-menu: the main menu.
    page->SatMenuDisplay_BackButtonClick();
    ASSERT_TRUE(delivered(wm::DevStkMainMenu2, 2));
    EXPECT_EQ(page->level(), 0);
    EXPECT_EQ(listed(*page), (std::vector<std::string>{"News", "Balance", "Hotline"}));
    EXPECT_FALSE(page->SatMenuDisplay_BackButton->isEnabled());

    // Leave from the sub-menu.
    openNews(4);
    page->SatMenuDisplay_BackEndButtonClick();
    ASSERT_TRUE(delivered(wm::DevStkMainMenu2, 3));
    EXPECT_EQ(page->level(), 0);

    // In order: News (1), Today (11) and its confirmation, Top up (12) with the voucher "1234",
    // back, News again, and leave.
    EXPECT_EQ(cardAnswers(), (std::vector<std::string>{"item 1", "item 11", "confirm", "item 12", "input 1234", "back",
                                                       "item 1", "leave"}));
}

TEST_F(StkOnCard, ATooShortInputIsAskedAgainAndAConfirmationRefusedGoesBack)
{
    openToolkit();
    openNews(1);

    // The second button on the text: one level back, to the sub-menu.
    boxes.answers = {2};
    choose(0);
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 2));
    EXPECT_EQ(page->level(), 1);

    int shown = 0;
    setGetInputRecorder([&](TgetInput& dialog) {
        ++shown;
        QTest::keyClicks(dialog.Edit_InputBox, shown == 1 ? "12" : "34");
        dialog.ImButton_OKClick();
    });
    choose(1);
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 3));
    EXPECT_EQ(shown, 2) << "too short the first time: shown again, keeping what was typed";
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes.back().text, langText("STK_MSG_STR_LengthTooShort"));
    // "back" takes the place of "confirm" when the second button is pressed. The input is sent
    // only once, after "34" has completed the earlier "12".
    EXPECT_EQ(cardAnswers(), (std::vector<std::string>{"item 1", "item 11", "back", "item 12", "input 1234"}));
}

TEST_F(StkOnCard, TheInputDialogWaitsForTheUserWithoutALoopOfItsOwn)
{
    openToolkit();
    openNews(1);
    choose(1);
    ASSERT_TRUE(delivered(wm::DevStkInputText, 1));
    // The dialog is up and the page went on: nothing waits inside it.
    auto* dialog = page->findChild<TgetInput*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_FALSE(page->SatMenuDisplayListBox->isEnabled()) << "the page waits for the answer";

    // Too short: said, and the dialog stays with what was typed.
    QTest::keyClicks(dialog->Edit_InputBox, "12");
    dialog->ImButton_OKClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("STK_MSG_STR_LengthTooShort"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Edit_InputBox->text(), "12");

    QTest::keyClicks(dialog->Edit_InputBox, "34");
    dialog->ImButton_OKClick();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 2));
    EXPECT_EQ(cardAnswers(), (std::vector<std::string>{"item 1", "item 12", "input 1234"}));

    // Escape is a cancel: one level back.
    choose(1);
    ASSERT_TRUE(delivered(wm::DevStkInputText, 2));
    // A QPointer becomes null when the dialog is deleted, so the test can see the dialog go
    // without holding a dangling pointer.
    QPointer<TgetInput> second = page->findChild<TgetInput*>();
    ASSERT_TRUE(second);
    // reject() is the same path that the Escape key takes.
    second->reject();
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 3));
    EXPECT_EQ(cardAnswers().back(), "back");
    EXPECT_TRUE(pumpUntil([&] { return !second; })) << "the dialog goes once answered";
}

TEST_F(StkOnCard, AChoiceMadeBeforeThePageOrTheCardWentIsNotSent)
{
    openToolkit();
    const struct {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"the card went", [&] { page->CardStateChanged(NotDetected); }},
        {"the page went", [&] {
             page.reset();
             host.page = nullptr;
         }},
    };
    for (const auto& c : cases) {
        // The first case makes the card go, which empties the list. The card is then made ready
        // again and the toolkit reopened before the next case.
        if (page->SatMenuDisplayListBox->count() == 0) {
            page->CardStateChanged(Ready);
            page->buttonStkBTNClick();
        }
        ASSERT_TRUE(pumpUntil([&] { return page->SatMenuDisplayListBox->count() == 3; })) << c.what;
        // The card thread busy with something else until the test lets it go.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The card thread blocks on the shared future. The choice made next is queued behind it,
        // and the page or card goes before the queued choice can run.
        cardClient().run(nullptr, [released] { released.wait(); });
        choose(0);
        c.leave();
        release.set_value();
        // Waits for the card thread to finish the queued work. By then the choice would have
        // reached the card if it had been sent.
        ASSERT_TRUE(settleCard());
        EXPECT_EQ(cardAnswers(), std::vector<std::string>{}) << c.what << ": the choice was never sent";
    }
}

TEST_F(StkOnCard, TheMessageSendingStateThenTheSubMenu)
{
    openToolkit();
    openNews(1);
    choose(2);
    ASSERT_TRUE(delivered(wm::DevStkSmsState, 1));
    ASSERT_NE(page->sendingBox(), nullptr);
    EXPECT_EQ(page->sendingBox()->text(), "Subscribing...");
    // While the message is being sent, the page has the host disable the main window.
    EXPECT_FALSE(host.mainEnabled);
    ASSERT_TRUE(delivered(wm::DevStkSubMenu, 2));
    // The sending timer's slot is called directly instead of waiting for the timer. This tick
    // enables the main window again.
    page->SMSSendingTick();
    EXPECT_TRUE(host.mainEnabled);
    // The card's outbox must hold a message whose text is "NEWS ON".
    EXPECT_NE(cardControl("outbox").find("\"text\":\"NEWS ON\""), std::string::npos);
}

class StkOnBigMenuCard : public StkOnCard {
protected:
    QJsonObject stkChanges() const override
    {
        QJsonArray items;
        // Twenty text items labelled "Entry 1" to "Entry 20", with ids 1 to 20.
        for (int i = 1; i <= 20; ++i)
            items.append(QJsonObject{{"id", i}, {"label", QString("Entry %1").arg(i)}, {"kind", "text"},
                                     {"text", "t"}});
        return {{"items", items}};
    }
};

TEST_F(StkOnBigMenuCard, TwentyItemsListedAndASecondMainMenuKeepsTheFirst)
{
    page->buttonStkBTNClick();
    ASSERT_TRUE(delivered(wm::DevStkMainMenu, 1));
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back("Entry " + std::to_string(i));
    EXPECT_EQ(listed(*page), twenty);

    // The SIM sends another main menu ("Toolkit Menu", Item 1 to 4).
    ASSERT_EQ(cardControl("stk raw \"D03B810301250082028182850C546F6F6C6B6974204D656E758F07014974656D20318F0702"
                          "4974656D20328F07034974656D20338F07044974656D2034\""),
              "OK");
    ASSERT_TRUE(delivered(wm::DevStkMainMenu, 2));
    // The second main menu arrives, but the list and the title still show the first menu.
    EXPECT_EQ(listed(*page), twenty);
    EXPECT_EQ(page->SatMenuLabel->text(), "Services");
}

class StkOnCardWithoutToolkit : public StkOnCard {
protected:
    QJsonObject stkChanges() const override { return {{"present", false}}; }
};

TEST_F(StkOnCardWithoutToolkit, ThePageSaysUnavailableAndDoesNotHang)
{
    page->buttonStkBTNClick();
    // The card's refusal arrives asynchronously, so right after the click the page still waits.
    EXPECT_FALSE(page->unavailable()) << "the card's answer comes later";
    ASSERT_TRUE(settleCard());
    EXPECT_TRUE(page->unavailable());
    EXPECT_EQ(page->SatMenuLabel->text(), langText("STK_MSG_STR_Unavailable"));
    EXPECT_FALSE(page->buttonStkBTN->isEnabled());
    EXPECT_FALSE(page->SatMenuDisplayListBox->isEnabled());
    EXPECT_FALSE(page->SatMenuDisplayListBoxTimer->isActive()) << "nothing to wait for";
    EXPECT_TRUE(page->buttonUssdBTN->isEnabled()) << "USSD is still there";
    MecCode code = 0;
    // Selecting from the main menu is still passed to the library, which reports its code through
    // the callback.
    stkSelectMainMenu(page.get(), 1, [&](MecCode c) { code = c; });
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(code, 4) << "the library answers at once";
}

TEST_F(StkOnCardWithoutToolkit, TheAnswerOfACardThatLeftMeanwhileIsNotTakenIn)
{
    page->buttonStkBTNClick();
    // The card goes and comes back before the first card's answer has been processed. settleCard
    // then lets that stale answer arrive.
    page->CardStateChanged(NotDetected);
    page->CardStateChanged(Ready);
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(page->unavailable()) << "another card may have a toolkit";
    EXPECT_TRUE(page->buttonStkBTN->isEnabled());
}

}  // namespace
