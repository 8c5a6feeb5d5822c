// The toolkit page on its own, offscreen: menus, levels, waiting and its
// timer, the message-sending box, the card state. Without a business root
// the page's calls reach nothing; the page does not depend on their result.

#include "MessageBoxRecording.h"
#include "StkPageSupport.h"
#include "business/CardState.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SatMenuPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        page = std::make_unique<TSatMenuDisplayForm>(host);
        host.page = page.get();
    }
    // The record is passed by address. A temporary built in the call expression lives until that
    // full expression ends, so it outlives the call.
    void deliver(unsigned message, const MEC_STK_RECORD& record) { page->StkMessage(message, &record); }
    bool waiting() const
    {
        // Waiting means the list and all three buttons are off at once. Any one enabled control
        // makes this false, which is how the tests tell a finished wait from a pending one.
        return !page->SatMenuDisplayListBox->isEnabled() && !page->SatMenuDisplay_OkButton->isEnabled()
            && !page->SatMenuDisplay_BackButton->isEnabled() && !page->SatMenuDisplay_BackEndButton->isEnabled();
    }

    // The host is declared before the page, and members are destroyed in reverse order, so the
    // host outlives the page. The last test reads the host right after resetting the page.
    TestHost host;
    std::unique_ptr<TSatMenuDisplayForm> page;
    // Records every message box raised while the fixture lives; the tests read its boxes list for
    // the text and the button mode.
    MessageBoxRecording boxes;
};

TEST_F(SatMenuPage, TwentyItemsListedAndTheFirstMainMenuKept)
{
    // Twenty entries, all expected back in the same order from the list.
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back("Entry " + std::to_string(i));
    deliver(wm::DevStkMainMenu, menuRecord("Services", twenty));
    EXPECT_EQ(listed(*page), twenty);
    EXPECT_EQ(page->SatMenuLabel->text(), "Services");

    // A second main menu arriving while one is stored leaves both the list and the title as they
    // were.
    deliver(wm::DevStkMainMenu2, menuRecord("Other", {"A", "B"}));
    EXPECT_EQ(listed(*page), twenty) << "a second main menu still shows the first";
    EXPECT_EQ(page->SatMenuLabel->text(), "Services");

    // A submenu replaces the list, raises the level from 0 to 1 and turns on both back buttons.
    deliver(wm::DevStkSubMenu, menuRecord("Sub", {"x", "y"}, 11));
    EXPECT_EQ(listed(*page), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(page->level(), 1);
    EXPECT_TRUE(page->SatMenuDisplay_BackButton->isEnabled());
    EXPECT_TRUE(page->SatMenuDisplay_BackEndButton->isEnabled());

    // Forgotten when the card goes; the next main menu is kept instead.
    page->CardStateChanged(NotDetected);
    EXPECT_EQ(page->SatMenuDisplayListBox->count(), 0);
    EXPECT_EQ(page->level(), 0);
    // The stored main menu is dropped too, which is why the next main menu is shown instead of
    // being ignored like the second one above.
    EXPECT_EQ(page->storedMainMenuCount(), 0);
    deliver(wm::DevStkMainMenu, menuRecord("Other", {"A", "B"}));
    EXPECT_EQ(listed(*page), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(page->SatMenuDisplay_BackButton->isEnabled()) << "no back on the main menu";
}

TEST_F(SatMenuPage, AChoiceWaitsUntilTheTimerTicks)
{
    deliver(wm::DevStkMainMenu, menuRecord("Services", {"News", "Balance"}));
    page->SatMenuDisplayListBox->setCurrentRow(1);
    // Ok with row 1 selected disables the list and the buttons and starts the 3000 ms timer.
    page->SatMenuDisplay_OkButtonClick();
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(page->SatMenuDisplayListBoxTimer->isActive());
    EXPECT_EQ(page->SatMenuDisplayListBoxTimer->interval(), 3000);
    // The tick slot is called directly instead of waiting three real seconds; it re-enables the
    // controls and stops the timer.
    page->SatMenuDisplayListBoxTimerTick();
    EXPECT_TRUE(page->SatMenuDisplayListBox->isEnabled()) << "usable again after 3 seconds";
    EXPECT_TRUE(page->SatMenuDisplay_OkButton->isEnabled());
    EXPECT_FALSE(page->SatMenuDisplayListBoxTimer->isActive());

    // Nothing chosen: nothing happens.
    page->SatMenuDisplayListBox->setCurrentRow(-1);
    // With row -1 there is no current item, so Ok disables nothing and starts no timer.
    page->SatMenuDisplay_OkButtonClick();
    EXPECT_FALSE(waiting());
}

TEST_F(SatMenuPage, TheSendingBoxStaysUntilTheTickOrTheNextText)
{
    page->show();
    deliver(wm::DevStkSmsState, textRecord("Subscribing..."));
    ASSERT_NE(page->sendingBox(), nullptr);
    EXPECT_TRUE(page->sendingBox()->isVisible());
    EXPECT_EQ(page->sendingBox()->text(), "Subscribing...");
    // The sending box hides its OK button, so the user cannot close it; only the tick or the next
    // display text does.
    EXPECT_TRUE(page->sendingBox()->OkImButton->isHidden());
    // While the box is up, the main window is disabled through the host and SMSSending is running.
    EXPECT_FALSE(host.mainEnabled);
    EXPECT_TRUE(page->SMSSending->isActive());
    // Firing the tick directly closes the box, re-enables the main window and stops SMSSending.
    page->SMSSendingTick();
    EXPECT_EQ(page->sendingBox(), nullptr);
    EXPECT_TRUE(host.mainEnabled);
    EXPECT_FALSE(page->SMSSending->isActive());

    deliver(wm::DevStkSmsState, textRecord("Again..."));
    ASSERT_NE(page->sendingBox(), nullptr);
    // A display text while the sending box is up closes that box first and then shows its own text
    // in a single-button box, the only box recorded in this test.
    deliver(wm::DevStkDisplayText, textRecord("Done.", 1));
    EXPECT_EQ(page->sendingBox(), nullptr) << "the next display message closes it";
    EXPECT_TRUE(host.mainEnabled);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Done.");
    EXPECT_EQ(boxes.boxes[0].mode, MsgButtonMode::MSG_BUTTON_SINGLE);

    // A box still up when the page goes does not leave the main window off.
    deliver(wm::DevStkSmsState, textRecord("Third..."));
    EXPECT_FALSE(host.mainEnabled);
    // Destroying the page while the box is still up gives the main window back.
    page.reset();
    EXPECT_TRUE(host.mainEnabled);
}

TEST_F(SatMenuPage, OfflineAndReadyCardStates)
{
    deliver(wm::DevStkMainMenu, menuRecord("Services", {"News"}));
    // Offline turns off the toolkit and USSD buttons and leaves the page waiting, logged on the
    // host as container off.
    page->CardStateChanged(Offline);
    EXPECT_FALSE(page->buttonStkBTN->isEnabled());
    EXPECT_FALSE(page->buttonUssdBTN->isEnabled());
    EXPECT_TRUE(waiting());
    page->SatMenuDisplayListBoxTimerTick();
    EXPECT_TRUE(waiting()) << "with the toolkit off, ready falls back to waiting";
    // Ready turns the buttons and the list back on and logs container on after container off.
    page->CardStateChanged(Ready);
    EXPECT_TRUE(page->buttonStkBTN->isEnabled());
    EXPECT_FALSE(waiting());
    EXPECT_EQ(host.log, (std::vector<std::string>{"container off", "container on"}));

    page->buttonUssdBTNClick();
    EXPECT_EQ(host.log.back(), "ussd page");
    page->show();
    // Showing the page sets the host caption, logged as caption STK.
    EXPECT_EQ(host.log.back(), "caption STK");
}

}  // namespace
