/*
 * Tests the PIN and PUK rules and the password dialog built on them. The rule functions are first
 * checked on their own: which warnings a code pair earns, which message each mode posts, and which
 * numbers count as emergencies. TPasswordDlg is then driven by typed keys and clicks. Each fixture
 * test records every message box, answering 1, and gives the dialog a main window that keeps what
 * is posted to it; the tests call deliver() and then read caught. Startup modes answer that window
 * with a posted message, while the security settings' modes only end the dialog with a result.
 */
#include "app/PasswordRules.h"
#include "app/Ui_passworddlg.h"
#include "MessageBoxRecording.h"
#include "MessageCatcher.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The main window as the dialog sees it: a window that can be disabled and
// that keeps the messages posted to it.
using MainWindowStandIn = MessageCatcherOf<QWidget>;

// Turns language keys into the texts the boxes should show, keeping their order, so a run of
// warnings compares as one vector.
std::vector<QString> keyTexts(const std::vector<const char*>& keys)
{
    std::vector<QString> texts;
    for (const char* key : keys)
        texts.push_back(langText(key));
    return texts;
}

// Collects the recorded box texts in order, and checks on the way that every box was a warning.
std::vector<QString> recordedTexts(const MessageBoxRecording& boxes)
{
    std::vector<QString> texts;
    for (const RecordedBox& box : boxes.boxes) {
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        texts.push_back(box.text);
    }
    return texts;
}

// Both members are built before a test body runs and destroyed after it, so they outlive every
// dialog the body creates.
class PasswordDlgTest : public ::testing::Test {
protected:
    void SetUp() override { useShippedLanguage(); }
    // Its script stays empty, so every warning is answered with 1 and never blocks a test.
    MessageBoxRecording boxes;
    // Parent of every dialog: it receives the posted answers and is enabled again when a dialog is
    // cancelled.
    MainWindowStandIn main;
};

// codeFailures returns the keys of every warning in order: not entered or too short for the first
// code, then, for NewPin, whether the two codes agree. A PIN needs at least four digits, and a PIN
// mode ignores the second edit. For NewPin, either code empty gives not entered plus mismatch,
// while two empty codes agree and give only not entered.
TEST(PasswordRules, OkChecksByMode)
{
    using M = PasswordMode;
    struct Case {
        const char* name;
        M mode;
        QString first, second;
        std::vector<const char*> keys;
    } const cases[] = {
        {"empty PIN", M::StartupPin, "", "", {"Main_PINNotEnter_STR"}},
        {"three-digit PIN", M::StartupPin, "123", "", {"Main_PINLessEnter_STR"}},
        {"four-digit PIN", M::StartupPin, "1234", "", {}},
        {"eight-digit PIN", M::SecurityPin, "12345678", "", {}},
        {"second edit ignored for a PIN", M::SecurityPin, "1234", "99", {}},
        {"empty PUK", M::StartupPuk, "", "", {"Main_PUKNotEnter_STR"}},
        {"short PUK", M::SecurityPuk, "123", "", {"Main_PUKLessEnter_STR"}},
        {"short PUK left for the card", M::StartupPuk, "1234", "", {}},
        {"new PINs agree", M::NewPin, "4321", "4321", {}},
        {"new PINs differ", M::NewPin, "4321", "1234", {"Main_PINNotAccord_STR"}},
        {"first new PIN empty", M::NewPin, "", "1234", {"Main_PINNotEnter_STR", "Main_PINNotAccord_STR"}},
        {"second new PIN empty", M::NewPin, "1234", "", {"Main_PINNotEnter_STR", "Main_PINNotAccord_STR"}},
        {"both new PINs empty", M::NewPin, "", "", {"Main_PINNotEnter_STR"}},
        {"short new PINs that agree", M::NewPin, "123", "123", {"Main_PINLessEnter_STR"}},
        {"short and long new PIN", M::NewPin, "123", "12345", {"Main_PINLessEnter_STR", "Main_PINNotAccord_STR"}},
    };
    for (const Case& c : cases) {
        const std::vector<const char*> keys = codeFailures(c.mode, c.first, c.second);
        // Sizes first, so a missing or extra key stops the case before keys[i] is read.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.name;
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_STREQ(keys[i], c.keys[i]) << c.name;
    }
}

// Startup PIN answers WM_PIN_RESULT with 100 when entered and 102 when cancelled; startup PUK
// answers WM_PUK_RESULT with 104 and 106. The other modes yield no answer at all.
TEST(PasswordRules, AnswersAndEmergencyNumbers)
{
    EXPECT_EQ(enteredAnswer(PasswordMode::StartupPin)->message, wm::WM_PIN_RESULT);
    EXPECT_EQ(enteredAnswer(PasswordMode::StartupPin)->wParam, 100);
    EXPECT_EQ(cancelledAnswer(PasswordMode::StartupPin)->wParam, 102);
    EXPECT_EQ(enteredAnswer(PasswordMode::StartupPuk)->message, wm::WM_PUK_RESULT);
    EXPECT_EQ(enteredAnswer(PasswordMode::StartupPuk)->wParam, 104);
    EXPECT_EQ(cancelledAnswer(PasswordMode::StartupPuk)->wParam, 106);
    for (PasswordMode mode : {PasswordMode::SecurityPin, PasswordMode::SecurityPuk, PasswordMode::NewPin}) {
        EXPECT_FALSE(enteredAnswer(mode));
        EXPECT_FALSE(cancelledAnswer(mode));
    }

    // An unset check means the standard numbers: 112 or 911 in either the typed code or the call
    // number count, but 110 and 1120 do not. A set check alone decides, and an empty text never
    // counts, even for a check that accepts anything.
    const EmergencyCheck none;
    EXPECT_TRUE(cancelsForEmergency("112", "", none));
    EXPECT_TRUE(cancelsForEmergency("", "911", none));
    EXPECT_FALSE(cancelsForEmergency("110", "", none)) << "only the standard numbers without the call manager";
    EXPECT_FALSE(cancelsForEmergency("1120", "", none));
    const EmergencyCheck everything = [](const QString&) { return true; };
    EXPECT_FALSE(cancelsForEmergency("", "", everything)) << "an empty text never counts";
    const EmergencyCheck simList = [](const QString& n) { return n == "110"; };
    EXPECT_TRUE(cancelsForEmergency("110", "", simList));
    EXPECT_FALSE(cancelsForEmergency("112", "", simList)) << "the call manager's list replaces the standard one";
}

// Every mode keeps a 238 by 150 dialog and hides the remaining tries; only NewPin shows the second
// edit. The first caption depends on the mode, and SecurityPin has none. Captions sit 30 pixels
// below the title in the security modes and 20 in the startup ones; -1 skips the NewPin layout.
TEST_F(PasswordDlgTest, CaptionsAndEditsByMode)
{
    struct Case {
        PasswordMode mode;
        const char* first;
        bool second;
        int captionBelowTitle; // pixels from the title label's bottom
        int editBelowTitle;
    } const cases[] = {
        {PasswordMode::SecurityPin, nullptr, false, 30, 45},
        {PasswordMode::SecurityPuk, "Main_EnterPUK_STR", false, 30, 45},
        {PasswordMode::NewPin, "Main_EnterNewPIN_STR", true, -1, -1},
        {PasswordMode::StartupPin, "Main_EnterPIN_STR", false, 20, 44},
        {PasswordMode::StartupPuk, "Main_EnterPUK_STR", false, 20, 44},
    };
    for (const Case& c : cases) {
        TPasswordDlg dlg(c.mode, &main);
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(dlg.size(), QSize(238, 150));
        EXPECT_EQ(dlg.Label_Password1Caption->text(), c.first ? langText(c.first) : QString()) << mode;
        EXPECT_EQ(dlg.Label_Password2Caption->isHidden(), !c.second) << mode;
        EXPECT_EQ(dlg.Edit_Password2->isHidden(), !c.second) << mode;
        if (c.second) {
            EXPECT_EQ(dlg.Label_Password2Caption->text(), langText("Main_EnterNewPIN2_STR"));
        }
        EXPECT_TRUE(dlg.PINLeftTimes->isHidden());
        EXPECT_EQ(dlg.ImButton_OK->text(), langText("PUB_CAP_STR_YES"));
        EXPECT_EQ(dlg.ImButton_Cancel->text(), langText("PUB_CAP_STR_CANCLE"));
        if (c.captionBelowTitle >= 0) {
            // bottom() is the last pixel row of the title, so adding 1 gives the first row below
            // it, from which the offsets are measured.
            const int titleBottom = dlg.LblTitle->geometry().bottom() + 1;
            EXPECT_EQ(dlg.Label_Password1Caption->y() - titleBottom, c.captionBelowTitle) << mode;
            EXPECT_EQ(dlg.Edit_Password1->y() - titleBottom, c.editBelowTitle) << mode;
        }
    }
    // setWindowTitle is mirrored into the dialog's own title label.
    TPasswordDlg dlg(PasswordMode::StartupPin, &main);
    dlg.setWindowTitle(langText("Main_EnterPIN_STR"));
    EXPECT_EQ(dlg.LblTitle->text(), langText("Main_EnterPIN_STR")) << "the caption shows in the title bar";
}

// Each edit takes only digits, at most eight, and echoes them as stars; emptying an edit is
// accepted rather than refused.
TEST_F(PasswordDlgTest, EditsTakeOnlyDigitsUpToEightShownAsStars)
{
    TPasswordDlg dlg(PasswordMode::NewPin, &main);
    dlg.show();
    for (TValidEdit* edit : {dlg.Edit_Password1, dlg.Edit_Password2}) {
        // From 12a-3 4+ only the digits 1, 2, 3 and 4 are kept.
        QTest::keyClicks(edit, "12a-3 4+");
        EXPECT_EQ(edit->text(), "1234") << "letters, signs and blanks are refused";
        // 1234 followed by 56789 would be nine digits, so the 9 is dropped.
        QTest::keyClicks(edit, "56789");
        EXPECT_EQ(edit->text(), "12345678") << "a ninth character cannot be typed";
        EXPECT_EQ(edit->displayText(), "********");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "") << "an emptied edit is valid";
    }
}

// The main window starts disabled, as at startup. OK with nothing typed, then with 123, each shows
// one warning and posts nothing. A fourth digit and Return accept: the dialog hides and posts
// WM_PIN_RESULT with 100.
TEST_F(PasswordDlgTest, StartupPinRefusesShortCodesThenAnswersTheMainWindow)
{
    main.setEnabled(false);
    TPasswordDlg dlg(PasswordMode::StartupPin, &main);
    dlg.setStayOnTop(true);
    dlg.show();

    QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
    QTest::keyClicks(dlg.Edit_Password1, "123");
    QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
    EXPECT_EQ(recordedTexts(boxes), keyTexts({"Main_PINNotEnter_STR", "Main_PINLessEnter_STR"}));
    EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
    EXPECT_TRUE(dlg.isStayOnTop()) << "and on top of the disabled main window";
    EXPECT_TRUE(main.deliver().empty());

    QTest::keyClicks(dlg.Edit_Password1, "4");
    QTest::keyClick(dlg.Edit_Password1, Qt::Key_Return); // OK is the default button
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_EQ(main.deliver().size(), 1u);
    EXPECT_EQ(main.caught[0].message, wm::WM_PIN_RESULT);
    EXPECT_EQ(main.caught[0].wParam, 100);
    EXPECT_EQ(dlg.firstCode(), "1234") << "the main window reads the code afterwards";
    // Accepting raised no further box, so the record still holds only the two warnings.
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// Three ways of cancelling, tried in all five modes. Startup modes post their cancel answer (102
// or 106) and end with result 0; the security modes post nothing and end with 2. In every case the
// main window is enabled again and no box shows, even with a code typed.
TEST_F(PasswordDlgTest, CancelAnswersAndEnablesTheMainWindow)
{
    struct Case {
        PasswordMode mode;
        unsigned message;
        int wParam;
        int result;
    } const cases[] = {
        {PasswordMode::StartupPin, wm::WM_PIN_RESULT, 102, 0},
        {PasswordMode::StartupPuk, wm::WM_PUK_RESULT, 106, 0},
        {PasswordMode::SecurityPin, 0, 0, 2},
        {PasswordMode::SecurityPuk, 0, 0, 2},
        {PasswordMode::NewPin, 0, 0, 2},
    };
    // The cancel button, the close image and Escape all cancel.
    const std::function<void(TPasswordDlg&)> cancels[] = {
        [](TPasswordDlg& d) { QTest::mouseClick(d.ImButton_Cancel, Qt::LeftButton); },
        [](TPasswordDlg& d) { d.ImImage_Close->click(); },
        [](TPasswordDlg& d) { QTest::keyClick(d.Edit_Password1, Qt::Key_Escape); },
    };
    for (const Case& c : cases) {
        for (const auto& cancel : cancels) {
            // The same main window serves all 15 runs, so its messages are cleared and it is
            // disabled again each time.
            main.caught.clear();
            main.setEnabled(false);
            TPasswordDlg dlg(c.mode, &main);
            dlg.show();
            QTest::keyClicks(dlg.Edit_Password1, "5678");
            cancel(dlg);
            const int mode = static_cast<int>(c.mode);
            EXPECT_FALSE(dlg.isVisible()) << mode;
            EXPECT_EQ(dlg.result(), c.result) << mode;
            EXPECT_TRUE(main.isEnabled()) << mode;
            if (c.message) {
                ASSERT_EQ(main.deliver().size(), 1u) << mode;
                EXPECT_EQ(main.caught[0].message, c.message);
                EXPECT_EQ(main.caught[0].wParam, c.wParam);
            } else {
                EXPECT_TRUE(main.deliver().empty()) << mode;
            }
        }
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// An accepted startup PUK posts WM_PUK_RESULT with 104. The security modes accept with result 1,
// keep the typed codes readable and post nothing, so the final check still expects a single
// message.
TEST_F(PasswordDlgTest, StartupPukAnswersAndSecurityModesEndWithOne)
{
    TPasswordDlg puk(PasswordMode::StartupPuk, &main);
    puk.show();
    QTest::keyClicks(puk.Edit_Password1, "12345678");
    QTest::mouseClick(puk.ImButton_OK, Qt::LeftButton);
    ASSERT_EQ(main.deliver().size(), 1u);
    EXPECT_EQ(main.caught[0].message, wm::WM_PUK_RESULT);
    EXPECT_EQ(main.caught[0].wParam, 104);

    struct Case {
        PasswordMode mode;
        const char* first;
        const char* second;
    } const cases[] = {
        {PasswordMode::SecurityPin, "1234", ""},
        {PasswordMode::SecurityPuk, "87654321", ""},
        {PasswordMode::NewPin, "24680", "24680"},
    };
    for (const Case& c : cases) {
        TPasswordDlg dlg(c.mode, &main);
        dlg.show();
        QTest::keyClicks(dlg.Edit_Password1, c.first);
        QTest::keyClicks(dlg.Edit_Password2, c.second);
        QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), 1) << c.first;
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.firstCode(), c.first);
        EXPECT_EQ(dlg.secondCode(), c.second);
    }
    EXPECT_EQ(main.deliver().size(), 1u) << "the security settings' modes post nothing";
    EXPECT_TRUE(boxes.boxes.empty());
}

// A mismatch alone shows only the mismatch warning. With the first edit cleared, not entered and
// mismatch each show as a box of their own, and the dialog stays open with result 0.
TEST_F(PasswordDlgTest, NewPinMismatchShowsEachFailureAndStaysOpen)
{
    TPasswordDlg dlg(PasswordMode::NewPin, &main);
    dlg.show();
    QTest::keyClicks(dlg.Edit_Password1, "1234");
    QTest::keyClicks(dlg.Edit_Password2, "4321");
    QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
    EXPECT_EQ(recordedTexts(boxes), keyTexts({"Main_PINNotAccord_STR"}));
    EXPECT_TRUE(dlg.isVisible());

    // Clearing the record lets the second press be compared on its own.
    boxes.boxes.clear();
    dlg.Edit_Password1->clear();
    QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
    EXPECT_EQ(recordedTexts(boxes), keyTexts({"Main_PINNotEnter_STR", "Main_PINNotAccord_STR"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
}

// Cancel at the startup PIN checks the typed code and the call manager's number. An emergency
// number hides the dialog and enables the main window without posting the cancel answer, so the
// number can be dialled; any other text posts the usual cancel answer.
TEST_F(PasswordDlgTest, EmergencyNumberCancelsWithoutAnAnswer)
{
    struct Case {
        const char* name;
        const char* typed;
        QString callNumber;
        EmergencyCheck check;
        bool emergency;
    } const cases[] = {
        {"standard number in the PIN edit", "112", {}, {}, true},
        {"standard number in the call manager's field", "", "911", {}, true},
        {"the call manager's own list", "110", {}, [](const QString& n) { return n == "110"; }, true},
        {"not an emergency number", "110", {}, {}, false},
        {"empty texts never count", "", {}, [](const QString&) { return true; }, false},
    };
    for (const Case& c : cases) {
        main.caught.clear();
        main.setEnabled(false);
        TPasswordDlg dlg(PasswordMode::StartupPin, &main);
        const QString callNumber = c.callNumber;
        // The getter returns this case's call number; an unset check falls back to the standard
        // numbers.
        dlg.setEmergencyNumbers(c.check, [callNumber] { return callNumber; });
        dlg.show();
        QTest::keyClicks(dlg.Edit_Password1, c.typed);
        QTest::mouseClick(dlg.ImButton_Cancel, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_TRUE(main.isEnabled()) << c.name << ": the number can be dialled";
        EXPECT_EQ(main.deliver().empty(), c.emergency) << c.name;
    }
}

// setStayOnTop changes the window handle's flag in place, without hiding the dialog. While a
// message box shows, the flag is off, and it is set again once the box is answered.
TEST_F(PasswordDlgTest, StayOnTopIsDroppedWhileTheMessagesShow)
{
    TPasswordDlg dlg(PasswordMode::StartupPin, &main);
    dlg.setStayOnTop(true);
    dlg.show();
    ASSERT_TRUE(dlg.windowHandle());
    EXPECT_TRUE(dlg.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    dlg.setStayOnTop(false); // around the main window's exit question
    EXPECT_FALSE(dlg.isStayOnTop());
    EXPECT_FALSE(dlg.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dlg.isVisible()) << "changing the style does not hide the dialog";
    dlg.setStayOnTop(true);
    EXPECT_TRUE(dlg.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    std::vector<bool> onTopDuringMessage;
    // Replaces the fixture's recorder for this test; the recording member still clears the
    // recorder when the test ends.
    setMessageBoxRecorder([&](TMessageBoxForm&) {
        onTopDuringMessage.push_back(dlg.isStayOnTop());
        return 1;
    });
    // OK with an empty edit raises the not entered warning, the one box this test sees.
    QTest::mouseClick(dlg.ImButton_OK, Qt::LeftButton);
    EXPECT_EQ(onTopDuringMessage, std::vector<bool>{false});
    EXPECT_TRUE(dlg.isStayOnTop());
}

} // namespace
