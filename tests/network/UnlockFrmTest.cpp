/*
 * Tests the network-unlock dialog and the code rule behind it. The rule is checked alone first.
 * Then each dialog test runs on a virtual card that is locked to network 46000 and has its PIN
 * entered. The dialog is driven through QTest, and the test reads its labels, OK button, result
 * and the message boxes it raised. The IMEI label fills only after settleCard lets the card thread
 * answer the request the dialog made when built. A dialog destroyed before that answer must take
 * its pending request with it.
 */
#include "network/Ui_unlockfrm.h"
#include "network/UnlockCode.h"
#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"

#include <QLabel>
#include <QTest>

namespace {

// Only a whole code of 16 digits enables OK and has no failure key. An empty code and any shorter
// code get two different keys.
TEST(UnlockCode, OkIsOfferedForAWholeCodeAndExplainsAShortOne)
{
    struct Case {
        QString code;
        bool enabled;
        const char* failure;
    } const cases[] = {
        {"", false, " Main_LockNotEnter_STR"},
        {"1", false, " Main_LockLessEnter_STR"},
        {"314159265358979", false, " Main_LockLessEnter_STR"}, // 15 digits
        {"3141592653589793", true, nullptr},
    };
    for (const Case& c : cases) {
        // The code's length is streamed with each failure, so a failing row can be told apart.
        EXPECT_EQ(unlockOkEnabled(c.code), c.enabled) << c.code.size();
        EXPECT_STREQ(unlockCodeFailure(c.code), c.failure) << c.code.size();
    }
}

// The shipped card locked to another network than its SIM's, the PIN given.
class UnlockOnLockedCard : public LibraryTest {
protected:
    // Merged into the virtual card's scenario, so the card's lock allows only network 46000.
    QJsonObject scenarioChanges() const override
    {
        return {{"netLock", QJsonObject{{"networks", QJsonArray{"46000"}}}}};
    }
    void SetUp() override
    {
        useShippedLanguage();
        LibraryTest::SetUp();
        // startCode is what the base SetUp's library startup returned. Every test here needs the
        // card found.
        ASSERT_EQ(startCode, mec::Ok);
        // The PIN is entered once here, so each test starts with the card already past it.
        ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    }
    void TearDown() override
    {
        // No card request may be left outstanding before the base fixture takes the library down.
        EXPECT_TRUE(drainCard());
        LibraryTest::TearDown();
    }
    // Records each message box the dialog raises instead of showing it, so tests can count and
    // read them.
    MessageBoxRecording boxes;
};

TEST_F(UnlockOnLockedCard, ShowsTheTextsAndTheImei)
{
    TUI_UnlockNetFrm dlg;
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    // The keys are written with a leading blank, which the lookup ignores.
    EXPECT_EQ(dlg.lbl1->text(), langText("Main_Lock_lbl1"));
    EXPECT_TRUE(dlg.lbl1->text().startsWith("This data card is locked"));
    EXPECT_EQ(dlg.Label1->text(), "IMEI:");
    EXPECT_EQ(dlg.Label3->text(), langText("Main_Lock_Label3"));
    EXPECT_EQ(dlg.Label4->text(), langText("Main_Lock_Label4"));
    EXPECT_EQ(dlg.Label5->text(), langText("Main_Lock_Label5"));
    for (const QLabel* label : {dlg.lbl1, dlg.Label1, dlg.Label3, dlg.Label4, dlg.Label5})
        EXPECT_NE(label->text(), "NOTHING") << label->objectName().toStdString();
    // The IMEI comes from the card thread.
    EXPECT_TRUE(dlg.lbl_IMEI->text().isEmpty());
    // Lets the card thread answer the IMEI request the dialog made on construction. The dialog was
    // never shown.
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(dlg.lbl_IMEI->text(), "356938035643809");
    EXPECT_EQ(dlg.OkButton->text(), langText("PUB_CAP_STR_YES"));
    EXPECT_EQ(dlg.CancelButton->text(), langText("PUB_CAP_STR_CANCLE"));
    // OK starts disabled because the code field is empty.
    EXPECT_FALSE(dlg.OkButton->isEnabled());
}

TEST_F(UnlockOnLockedCard, OkComesWithTheSixteenthDigitAndTheCardTakesTheCode)
{
    TUI_UnlockNetFrm dlg;
    dlg.show();
    // The field drops the letter, the dash and the blank, so only 15 digits remain.
    QTest::keyClicks(dlg.Edit_Password, "3141x59265-35 8979");
    EXPECT_EQ(dlg.Edit_Password->text(), "314159265358979") << "only digits are taken";
    EXPECT_FALSE(dlg.OkButton->isEnabled()) << "15 digits";
    // Return with 15 digits gives the short-code warning and leaves the dialog open.
    QTest::keyClick(dlg.Edit_Password, Qt::Key_Return);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("Main_LockLessEnter_STR"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dlg.isVisible());

    // Of "37" only the 3 is taken, because the field stops at 16 digits.
    QTest::keyClicks(dlg.Edit_Password, "37");
    EXPECT_EQ(dlg.Edit_Password->text(), "3141592653589793") << "a seventeenth digit cannot be typed";
    EXPECT_TRUE(dlg.OkButton->isEnabled());
    QTest::keyClick(dlg.Edit_Password, Qt::Key_Backspace);
    EXPECT_FALSE(dlg.OkButton->isEnabled()) << "a deleted digit takes OK away again";
    QTest::keyClicks(dlg.Edit_Password, "3");
    // A click on an enabled OK hides the dialog with result 1.
    QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 1);

    // Seeded with 9, so the check below shows that the library wrote the status.
    std::uint8_t status = 9;
    // The kept code goes to the library as Latin-1. A status of 1 is expected for the unlock code
    // the scenario accepts.
    ASSERT_EQ(MEC_UnlockNet(dlg.unlockCode().toLatin1().constData(), &status), mec::Ok);
    EXPECT_EQ(status, 1) << "the card takes the code the dialog kept";
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(UnlockOnLockedCard, ADialogClosedBeforeTheSlowCardGaveTheImeiGetsNothing)
{
    // Slows the card so the IMEI request is still pending while the dialog exists.
    ASSERT_EQ(control("fault slow 200"), "OK");
    {
        TUI_UnlockNetFrm dlg;
        dlg.show();
        // Typing goes on while the card is asked.
        QTest::keyClicks(dlg.Edit_Password, "3141592653589793");
        EXPECT_TRUE(dlg.OkButton->isEnabled());
        EXPECT_TRUE(dlg.lbl_IMEI->text().isEmpty());
        // At least one card request is outstanding at this point.
        EXPECT_GT(cardClient().pending(), 0u);
    }
    // The dialog's destruction at the end of the scope must have withdrawn its request.
    EXPECT_EQ(cardClient().pending(), 0u) << "the closed dialog's request went with it";
    ASSERT_TRUE(drainCard());
    // Cleared so the card behaves normally again for later tests.
    ASSERT_EQ(control("fault clear"), "OK");
}

TEST_F(UnlockOnLockedCard, EmptyCodeIsExplained)
{
    TUI_UnlockNetFrm dlg;
    dlg.show();
    QTest::keyClick(dlg.Edit_Password, Qt::Key_Return);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("Main_LockNotEnter_STR"));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(UnlockOnLockedCard, CancelCloseAndEscapeEndWithTheCancelResult)
{
    // Four ways out: the Cancel button, the title bar's close image, Escape in the code field and
    // a plain close().
    const std::function<void(TUI_UnlockNetFrm&)> cancels[] = {
        [](TUI_UnlockNetFrm& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); },
        [](TUI_UnlockNetFrm& d) { d.ImImage_Title_Close->click(); },
        [](TUI_UnlockNetFrm& d) { QTest::keyClick(d.Edit_Password, Qt::Key_Escape); },
        [](TUI_UnlockNetFrm& d) { d.close(); },
    };
    for (const auto& cancel : cancels) {
        TUI_UnlockNetFrm dlg;
        dlg.show();
        // A whole, valid code is typed first, so cancelling is shown to win over an acceptable
        // code.
        QTest::keyClicks(dlg.Edit_Password, "3141592653589793");
        cancel(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), TUI_UnlockNetFrm::CancelResult);
    }
    // None of the four ways out raises a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}

// Runs without the fixture. Here the library starts without finding a card.
TEST(UnlockWithoutCard, TheImeiStaysEmptyAndTheCodeCanStillBeTyped)
{
    useShippedLanguage();
    TempFolder dir;
    // The card.ini written to the temporary folder names a port file that does not exist.
    dir.write("card.ini", "[Card]\nPort=" + dir.file("no-such-tty").toUtf8() + "\n");
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::NoCard);
    {
        TUI_UnlockNetFrm dlg;
        dlg.show();
        // Even after the card thread settles, no IMEI arrives, so the label stays empty.
        ASSERT_TRUE(settleCard());
        EXPECT_TRUE(dlg.lbl_IMEI->text().isEmpty());
        // Without a card, Label1 keeps its language text instead of the "IMEI:" shown when a card
        // answers.
        EXPECT_EQ(dlg.Label1->text(), langText("Main_Lock_Label1"));
        QTest::keyClicks(dlg.Edit_Password, "1111222233334444");
        // OK still accepts with result 1, and the dialog keeps the typed code.
        QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), 1);
        EXPECT_EQ(dlg.unlockCode(), "1111222233334444");
    }
    // Shutdown must succeed after a startup that found no card.
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

} // namespace
