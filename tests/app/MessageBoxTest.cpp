/*
 * Tests the message box: where its text goes, which captions and buttons each icon and button mode
 * gives, and how boxes queue. The first tests build boxes directly, or run ShowMessage and Ask
 * under a MessageBoxRecording, which answers each box from its script before the call returns.
 * RealBoxes lets the boxes really show, one at a time, and presses their buttons, so answers
 * arrive only after the press. Its TearDown closes and deletes whatever a test left up. The last
 * test drives the main window's close question through the same queue.
 */
#include "app/Ui_mainfrm.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "MessageBoxRecording.h"
#include "Pump.h"
#include "TempFolder.h"
#include "widgets/TImImage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The shipped language file, so captions are real texts.
class MessageBoxTest : public ::testing::Test {
protected:
    // Runs before every test, so the langText keys compare against the texts a box really shows,
    // whatever folder the test runs from.
    void SetUp() override { useShippedLanguage(); }
};

// The bound is on the UTF-8 byte length, not the character count. 28 ASCII bytes stay in the label
// and 29 go to the memo; nine three-byte characters fit, ten do not. An empty text counts as
// short.
TEST_F(MessageBoxTest, TextsUnder29BytesGoToTheLabelLongerOnesToTheMemo)
{
    struct Case {
        QString text;
        bool inLabel;
    } const cases[] = {
        {QString(28, 'a'), true},
        {QString(29, 'a'), false},
        {QString(), true},
        {QString(9, QChar(0x4E2D)), true},   // 27 bytes in UTF-8
        {QString(10, QChar(0x4E2D)), false}, // 30 bytes, though only 10 characters
    };
    for (const Case& c : cases) {
        // A fresh box for each case, so no earlier text decides which of the two widgets is
        // hidden.
        TMessageBoxForm box(nullptr, MsgIcon::Information);
        box.setText(c.text);
        EXPECT_EQ(!box.MessageStrLabel->isHidden(), c.inLabel) << c.text.toStdString();
        EXPECT_EQ(!box.MessageMemo->isHidden(), !c.inLabel) << c.text.toStdString();
        // The text must arrive unchanged in whichever widget is visible, so the memo is read back
        // as plain text.
        const QString shown = c.inLabel ? box.MessageStrLabel->text() : box.MessageMemo->toPlainText();
        EXPECT_EQ(shown, c.text);
    }
    // Setting a short text after a long one moves it back to the label.
    TMessageBoxForm box;
    // 40 bytes puts the text into the memo first; the short text then has to hide the memo again,
    // not only show the label.
    box.setText(QString(40, 'x'));
    box.setText("short");
    EXPECT_FALSE(box.MessageStrLabel->isHidden());
    EXPECT_TRUE(box.MessageMemo->isHidden());
}

// Only QuestionYesNo (both buttons) and QuestionBack (second button) change the captions. Every
// other icon, including the out-of-range 0, falls back to yes and cancel.
TEST_F(MessageBoxTest, ButtonCaptionsFollowTheIcon)
{
    struct Case {
        int icon;
        const char* first;
        const char* second;
    } const cases[] = {
        {MsgIcon::Information, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::Warning, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::Question, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::QuestionYesNo, "PUB_BTN_STR_YES_SHI", "PUB_BTN_STR_NO_FOU"},
        {MsgIcon::QuestionBack, "PUB_CAP_STR_YES", "PUB_BTN_STR_NO_BACK"},
        {MsgIcon::NoPicture, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {0, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, c.icon, MsgButtonMode::MSG_BUTTON_DOUBLE);
        EXPECT_EQ(box.OkImButton->text(), langText(c.first)) << c.icon;
        EXPECT_EQ(box.CancleImButton->text(), langText(c.second)) << c.icon;
        EXPECT_NE(box.OkImButton->text(), "NOTHING");
        // Icons 1 to 5 show a picture. 0 and NoPicture, which is 6, hide it, and hasPicture must
        // agree with that range case by case.
        EXPECT_EQ(box.IconImage->isHidden(), c.icon < 1 || c.icon > 5) << c.icon;
        EXPECT_EQ(box.IconImage->isHidden(), !MsgIcon::hasPicture(c.icon)) << c.icon;
    }
}

// Fixes Information through NoPicture to 1 through 6 in that order, which is the numbering the
// picture range above is checked against.
TEST_F(MessageBoxTest, IconNamesKeepTheirNumbers)
{
    // The numbers travel between windows and are stored by callers: the
    // names must not renumber them.
    const int numbers[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Question,
                           MsgIcon::QuestionYesNo, MsgIcon::QuestionBack, MsgIcon::NoPicture};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(numbers[i], i + 1);
}

// For each button mode: which of OK, cancel and the close image show, and where the label sits.
// MSG_BUTTON_NO, the only mode with no buttons at all, moves the label down from 61 to 73. Every
// mode keeps the box on top.
TEST_F(MessageBoxTest, ButtonModesLayOutTheBox)
{
    struct Case {
        MsgButtonMode mode;
        bool ok, cancel, close;
        int labelTop;
    } const cases[] = {
        {MsgButtonMode::MSG_BUTTON_SINGLE, true, false, true, 61},
        {MsgButtonMode::MSG_BUTTON_DOUBLE, true, true, true, 61},
        {MsgButtonMode::MSG_BUTTON_NO, false, false, false, 73},
        {MsgButtonMode::MSG_BUTTON_NOMODAL, true, false, true, 61},
        {MsgButtonMode::MSG_NONE_MODAL, true, false, true, 61},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, MsgIcon::Warning, c.mode);
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(!box.OkImButton->isHidden(), c.ok) << mode;
        EXPECT_EQ(!box.CancleImButton->isHidden(), c.cancel) << mode;
        EXPECT_EQ(!box.ImImage_Close->isHidden(), c.close) << mode;
        EXPECT_EQ(box.MessageStrLabel->y(), c.labelTop) << mode;
        EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint) << mode;
        // With OK as the only button, its centre must lie within a pixel of half the box's width;
        // a Width of 300 would require an x of 149 to 151.
        if (!c.cancel && c.ok) {
            const int centre = box.OkImButton->x() + box.OkImButton->width() / 2;
            EXPECT_NEAR(centre, TMessageBoxForm::Width / 2, 1) << "single button centred";
        }
    }
}

// NOMODAL reports presses through closeNotice and leaves closing to its listener. NONE_MODAL hides
// on OK but is left with result 0.
TEST_F(MessageBoxTest, NonModalModesNeverEndWithAResult)
{
    TMessageBoxForm noModal(nullptr, MsgIcon::Information, MsgButtonMode::MSG_BUTTON_NOMODAL);
    QSignalSpy notices(&noModal, &TMessageBoxForm::closeNotice);
    noModal.show();
    noModal.OkImButton->click();
    noModal.ImImage_Close->click();
    // One notice for each of the two presses, and the box is still up afterwards.
    EXPECT_EQ(notices.count(), 2);
    EXPECT_TRUE(noModal.isVisible()) << "the call manager decides when the box goes";

    TMessageBoxForm noneModal(nullptr, MsgIcon::Information, MsgButtonMode::MSG_NONE_MODAL);
    noneModal.show();
    noneModal.OkImButton->click();
    // Hidden, yet with result 0, so a caller reading the result cannot take it for an accepted OK.
    EXPECT_FALSE(noneModal.isVisible());
    EXPECT_EQ(noneModal.result(), 0);
}

// The script answers 2, 1 and 7 in turn. ShowMessage takes the 2 and still calls back; the first
// Ask takes 1 as yes, and the second takes 7 as no. Every callback runs before its call returns,
// and no box is left up.
TEST_F(MessageBoxTest, WithARecorderBoxesAreAnsweredBeforeTheCallReturns)
{
    MessageBoxRecording recording;
    recording.answers = {2, 1, 7};
    bool closed = false;
    ShowMessage(nullptr, "Saved", MsgIcon::Information, [&] { closed = true; });
    // ShowMessage's callback runs whatever the answer was, here 2.
    EXPECT_TRUE(closed);
    std::vector<bool> answers;
    Ask(nullptr, "Delete all the selected messages?", MsgIcon::Question, [&](bool yes) { answers.push_back(yes); });
    Ask(nullptr, "Again?", MsgIcon::QuestionYesNo, [&](bool yes) { answers.push_back(yes); });
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "anything but the first button is no";
    ASSERT_EQ(recording.boxes.size(), 3u);
    EXPECT_EQ(recording.boxes[0].mode, MsgButtonMode::MSG_BUTTON_SINGLE);
    EXPECT_TRUE(recording.boxes[0].inLabel);
    EXPECT_EQ(recording.boxes[1].mode, MsgButtonMode::MSG_BUTTON_DOUBLE);
    // The 33-byte question is past 28 bytes, so it was recorded in the memo.
    EXPECT_FALSE(recording.boxes[1].inLabel);
    // QuestionYesNo gives the first button its own caption, and the recorder sees it as shown.
    EXPECT_EQ(recording.boxes[2].first, langText("PUB_BTN_STR_YES_SHI"));
    EXPECT_EQ(shownMessageBox(), nullptr) << "nothing shows";
}

// Real boxes, shown offscreen; the test presses their buttons.
class RealBoxes : public MessageBoxTest {
protected:
    // Answers 2 to each box still up. The bound of 1000 stops the loop should answers keep asking
    // new boxes.
    void TearDown() override
    {
        // What a failed test left up goes, so the next one starts clean.
        for (int i = 0; i < 1000 && shownMessageBox(); ++i)
            shownMessageBox()->done(2);
        // Closed boxes go by deferred deletion, so flushing it here removes them before the next
        // test looks.
        deleteClosedBoxes();
    }
    // Delivers the posted DeferredDelete events of every object at once, which is how the tests
    // see a closed box really go.
    static void deleteClosedBoxes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // An empty string when no box is up, so comparisons need no null check.
    static QString shownText() { return shownMessageBox() ? shownMessageBox()->text() : QString(); }
};

// Ask shows its box and returns with no answer yet. Each of the four ways out then answers (only
// OK counts as yes), clears the shown box and lets the box delete itself.
TEST_F(RealBoxes, AskReturnsAtOnceAndHearsTheButtonLater)
{
    struct Case {
        const char* control;
        std::function<void(TMessageBoxForm&)> press;
        bool confirmed;
    } const cases[] = {
        {"OkImButton", [](TMessageBoxForm& b) { b.OkImButton->click(); }, true},
        {"CancleImButton", [](TMessageBoxForm& b) { b.CancleImButton->click(); }, false},
        {"ImImage_Close", [](TMessageBoxForm& b) { b.ImImage_Close->click(); }, false},
        {"Escape", [](TMessageBoxForm& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        std::optional<bool> answer;
        Ask(nullptr, "Delete?", MsgIcon::Question, [&](bool yes) { answer = yes; });
        // QPointer turns null once the box is deleted, which the end of each case checks after
        // flushing deferred deletes.
        const QPointer<TMessageBoxForm> box = shownMessageBox();
        ASSERT_TRUE(box) << c.control;
        EXPECT_FALSE(answer.has_value()) << c.control;
        EXPECT_TRUE(box->isVisible()) << c.control;
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal) << "the other windows take no input";
        EXPECT_EQ(box->mode(), MsgButtonMode::MSG_BUTTON_DOUBLE);

        c.press(*box);
        EXPECT_EQ(answer, std::optional<bool>(c.confirmed)) << c.control;
        EXPECT_EQ(shownMessageBox(), nullptr) << c.control;
        deleteClosedBoxes();
        EXPECT_TRUE(box.isNull()) << c.control << ": the box deletes itself";
    }
}

// Boxes show one at a time in the order asked. A box asked from inside an answer goes to the end
// of the queue, behind third. Callbacks run only when a button is pressed.
TEST_F(RealBoxes, OneBoxAtATimeInTheOrderAsked)
{
    std::vector<std::string> told;
    ShowMessage(nullptr, "first", MsgIcon::Information, [&] { told.push_back("first read"); });
    Ask(nullptr, "second?", MsgIcon::Question, [&](bool yes) {
        told.push_back(yes ? "second: yes" : "second: no");
        // Asked from an answer: after the boxes already waiting.
        ShowMessage(nullptr, "fourth", MsgIcon::Information);
    });
    ShowMessage(nullptr, "third", MsgIcon::Warning);
    EXPECT_TRUE(told.empty()) << "nobody waited for the user";
    EXPECT_EQ(shownText(), "first");
    // second? and third wait behind first; fourth is not asked until second is answered.
    EXPECT_EQ(waitingMessageBoxes(), 2);

    const char* const order[] = {"second?", "third", "fourth"};
    // Each OK press answers the shown box, and the next waiting one is up at once, without pumping
    // events.
    for (const char* next : order) {
        ASSERT_TRUE(shownMessageBox());
        shownMessageBox()->OkImButton->click();
        EXPECT_EQ(shownText(), next);
    }
    // Answering fourth leaves nothing shown and nothing waiting.
    shownMessageBox()->OkImButton->click();
    EXPECT_EQ(shownMessageBox(), nullptr);
    EXPECT_EQ(waitingMessageBoxes(), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"first read", "second: yes"}));
}

// A box whose owner goes before it shows is skipped; a box whose owner goes while it is up goes
// with it. In both cases the callback is never called.
TEST_F(RealBoxes, ABoxWhoseOwnerWentGoesQuietly)
{
    int told = 0;
    auto waitingOwner = std::make_unique<QWidget>();
    auto laterOwner = std::make_unique<QWidget>();
    ShowMessage(nullptr, "up", MsgIcon::Information);
    Ask(waitingOwner.get(), "never shown", MsgIcon::Question, [&](bool) { ++told; });
    ShowMessage(laterOwner.get(), "after it", MsgIcon::Information, [&] { ++told; });

    // The owner goes before its box was shown: the box is skipped.
    waitingOwner.reset();
    // Answering up skips never shown, whose owner is gone, and shows after it; the skipped
    // callback does not run.
    shownMessageBox()->OkImButton->click();
    EXPECT_EQ(shownText(), "after it");
    EXPECT_EQ(told, 0);

    // The owner goes while its box is up: the box goes along, unanswered,
    // and the next one shows once the owner's end is over.
    Ask(nullptr, "next", MsgIcon::Question, {});
    const QPointer<TMessageBoxForm> box = shownMessageBox();
    // Deleting the owner deletes its shown box at once, but the next box comes up only from a
    // later event, hence the pump below.
    laterOwner.reset();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(shownMessageBox(), nullptr);
    ASSERT_TRUE(pumpEventsUntil([] { return shownMessageBox() != nullptr; }));
    EXPECT_EQ(shownText(), "next");
    shownMessageBox()->CancleImButton->click();
    EXPECT_EQ(told, 0) << "nothing is told about a box whose owner went";
}

// A card that floods texts cannot grow the queue without end: past its bound
// a box is answered as closed at once, and the boxes already waiting stay.
TEST_F(RealBoxes, AFloodOfBoxesIsBounded)
{
    // up takes the shown place, so every flood box after it has to wait.
    ShowMessage(nullptr, "up", MsgIcon::Information);
    int waiting = 0;
    // Keeps asking until the waiting count stops growing. The count reached is the bound, which
    // must lie between 20 and 999.
    for (int asked = 0; asked < 1000; ++asked) {
        ShowMessage(nullptr, QStringLiteral("flood %1").arg(asked), MsgIcon::Information);
        if (waitingMessageBoxes() == waiting)
            break;
        waiting = waitingMessageBoxes();
    }
    ASSERT_LT(waiting, 1000) << "the queue has no bound";
    EXPECT_GE(waiting, 20) << "a burst of a few dozen still shows in full";

    std::optional<bool> answer;
    Ask(nullptr, "past the bound?", MsgIcon::Question, [&](bool yes) { answer = yes; });
    // Past the bound a question is answered false at once, and no waiting box is displaced.
    EXPECT_EQ(answer, std::optional<bool>(false)) << "answered as closed at once";
    EXPECT_EQ(waitingMessageBoxes(), waiting);

    shownMessageBox()->OkImButton->click();
    // The refused question left the queue untouched, so flood 0 is still first in line.
    EXPECT_EQ(shownText(), "flood 0") << "the first waiting box comes next";
}

// The question before the end is answered after the program got busy: the
// answer checks again and refuses.
TEST_F(RealBoxes, TheEndConfirmedAfterTheProgramGotBusyIsRefused)
{
    TempFolder dir;
    generalSettings() = AllConfigFile();
    TMainform main;
    main.show();
    // close() returns false and asks instead. The window stays until the answer, and a second
    // close while the question waits adds no second box.
    EXPECT_FALSE(main.close()) << "the close waits for the answer";
    const QPointer<TMessageBoxForm> question = shownMessageBox();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), langText("Main_CloseAsk_CAP_STR"));
    EXPECT_TRUE(main.isVisible());
    main.close();
    EXPECT_EQ(waitingMessageBoxes(), 0) << "a second close asks no second question";

    // Busy when OK arrives: the answer checks again, shows the busy message and leaves the window
    // open.
    main.setMultiDeleteBusy(true);
    question->OkImButton->click();
    EXPECT_EQ(shownText(), langText("Main_MENU_MULTIDEL_STR"));
    EXPECT_TRUE(main.isVisible());
    shownMessageBox()->OkImButton->click();

    // No longer busy: cancel keeps the window, and only a confirmed question ends the program.
    main.setMultiDeleteBusy(false);
    main.close();
    ASSERT_TRUE(shownMessageBox());
    shownMessageBox()->CancleImButton->click();
    EXPECT_TRUE(main.isVisible()) << "not confirmed";
    main.close();
    ASSERT_TRUE(shownMessageBox());
    shownMessageBox()->OkImButton->click();
    EXPECT_FALSE(main.isVisible()) << "confirmed: the program ends";
}

} // namespace
