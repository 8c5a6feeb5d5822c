/*
 * Tests TNewMsgForm, the popup for new messages, incoming calls and battery notices. newMsgLook
 * maps a kind to its buttons, close timer and layout, and the form is built from that. A message
 * popup emits released when it closes, so the main window can free it. A notice deletes itself
 * when its timer fires, and a call popup closes without telling anyone. Further tests cover the
 * button signals, a handler deleting the popup from inside its own signal, and dragging by the
 * title label.
 */
#include "sms/NewMsgKind.h"
#include "sms/Ui_newmsgfrm.h"
#include "config/ResStringManager.h"
#include "widgets/TImButton.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void useShippedLanguage()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(DATACARD_SOURCE_DIR "/resources"));
    resStrings();
    QDir::setCurrent(previous);
}

// deleteLater only posts an event. Sending the pending DeferredDelete events now lets a QPointer
// show whether the form was really freed.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NewMsgFormTest : public ::testing::Test {
protected:
    // The shipped language strings are loaded before each test, so langText gives the texts the
    // form shows.
    void SetUp() override { useShippedLanguage(); }
};

// Kind 1 shows the SMS button and closes after 15 s, telling the main window. Kind 2 shows the
// call buttons for 60 s. Kinds 10 and 11 are notices that free themselves after 8 s or 10 s. Kinds
// 0 and 3 get no buttons and no timer.
TEST(NewMsgKind, ButtonsTimersAndLayoutByKind)
{
    struct Case {
        int kind;
        bool sms, call;
        int ms;
        bool notice, freesItself, tellsRelease;
    } const cases[] = {
        {1, true, false, 15000, false, false, true},
        {2, false, true, 60000, false, false, false},
        {10, false, false, 8000, true, true, false},
        {11, false, false, 10000, true, true, false},
        {0, false, false, 0, false, false, false},
        {3, false, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        const NewMsgLook look = newMsgLook(c.kind);
        EXPECT_EQ(look.smsButton, c.sms) << c.kind;
        EXPECT_EQ(look.callButtons, c.call) << c.kind;
        EXPECT_EQ(look.closeAfterMs, c.ms) << c.kind;
        EXPECT_EQ(look.notice, c.notice) << c.kind;
        EXPECT_EQ(look.freesItself, c.freesItself) << c.kind;
        EXPECT_EQ(look.tellsRelease, c.tellsRelease) << c.kind;
    }
}

TEST_F(NewMsgFormTest, NewMessageClosesAfterFifteenSecondsAndTellsTheMainWindow)
{
    // The QPointer turns null if anything deletes the form, which the test checks after the
    // deferred deletes.
    QPointer<TNewMsgForm> popup = new TNewMsgForm(newmsg::NewMessage, "+8613912345678");
    QSignalSpy released(popup.data(), &TNewMsgForm::released);
    EXPECT_EQ(popup->size(), QSize(179, 113));
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->Label_MsgTitle->text(), langText("Main_NewSMS_STR"));
    EXPECT_EQ(popup->Label_Caption->text(), langText("Main_Comefrom_STR"));
    EXPECT_EQ(popup->Label_Number->text(), "+8613912345678");
    EXPECT_FALSE(popup->SMS_IMbutton->isHidden());
    EXPECT_TRUE(popup->Call_IMbutton->isHidden());
    EXPECT_TRUE(popup->Reject_IMbutton->isHidden());
    // The close timer is already running straight after construction.
    EXPECT_TRUE(popup->Timer_Close.isActive());
    EXPECT_EQ(popup->Timer_Close.interval(), 15000);

    popup->show();
    // The timer's slot is called directly rather than waiting 15 seconds.
    popup->Timer_CloseTimer();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(popup->Timer_Close.isActive());
    deleteLaterNow();
    // A message popup does not free itself even after released, so the test deletes it.
    ASSERT_FALSE(popup.isNull()) << "the main window releases a message popup";
    delete popup;
}

TEST_F(NewMsgFormTest, IncomingCallClosesAfterAMinuteWithoutTelling)
{
    // A stack object is fine here, since a call popup never frees itself.
    TNewMsgForm popup(newmsg::IncomingCall, "+14155550123");
    QSignalSpy released(&popup, &TNewMsgForm::released);
    EXPECT_EQ(popup.Label_MsgTitle->text(), langText("Main_Incomingcall_STR"));
    EXPECT_TRUE(popup.SMS_IMbutton->isHidden());
    EXPECT_FALSE(popup.Call_IMbutton->isHidden());
    EXPECT_FALSE(popup.Reject_IMbutton->isHidden());
    EXPECT_EQ(popup.Call_IMbutton->text(), langText("CALL_BTN_STR_ANSWER"));
    EXPECT_EQ(popup.Reject_IMbutton->text(), langText("CALL_BTN_STR_REJECT"));
    EXPECT_EQ(popup.Timer_Close.interval(), 60000);
    popup.show();
    popup.setText("Bob");
    EXPECT_EQ(popup.Label_Number->text(), "Bob");
    // Closing a call popup hides it but emits no released signal.
    popup.Timer_CloseTimer();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(released.count(), 0);
}

TEST_F(NewMsgFormTest, ButtonsTellTheMainWindowAndClose)
{
    struct Case {
        int kind;
        // A pointer to a member picks which button each case clicks.
        TImButton* TNewMsgForm::*button;
        const char* signal;
    } const cases[] = {
        {newmsg::NewMessage, &TNewMsgForm::SMS_IMbutton, "sms"},
        {newmsg::IncomingCall, &TNewMsgForm::Call_IMbutton, "accept"},
        {newmsg::IncomingCall, &TNewMsgForm::Reject_IMbutton, "reject"},
    };
    for (const Case& c : cases) {
        TNewMsgForm popup(c.kind, "10010");
        QSignalSpy sms(&popup, &TNewMsgForm::smsClicked);
        QSignalSpy accept(&popup, &TNewMsgForm::acceptCall);
        QSignalSpy reject(&popup, &TNewMsgForm::rejectCall);
        popup.show();
        QTest::mouseClick(popup.*c.button, Qt::LeftButton);
        // Exactly one of the three signals fires for each button, and every button also hides the
        // popup.
        EXPECT_EQ(sms.count(), std::string(c.signal) == "sms" ? 1 : 0) << c.signal;
        EXPECT_EQ(accept.count(), std::string(c.signal) == "accept" ? 1 : 0) << c.signal;
        EXPECT_EQ(reject.count(), std::string(c.signal) == "reject" ? 1 : 0) << c.signal;
        EXPECT_FALSE(popup.isVisible()) << c.signal;
    }
}

TEST_F(NewMsgFormTest, AHandlerMayReleaseThePopupAtOnce)
{
    QPointer<TNewMsgForm> popup = new TNewMsgForm(newmsg::NewMessage, "10010");
    // The handler frees the popup inside the click's signal. The test expects the click to return
    // normally and the QPointer to be null.
    QObject::connect(popup, &TNewMsgForm::smsClicked, [&popup] { delete popup; });
    popup->show();
    popup->SMS_IMbutton->click();
    EXPECT_TRUE(popup.isNull());
}

TEST_F(NewMsgFormTest, CloseImageClosesAndAMessagePopupTellsTheMainWindow)
{
    TNewMsgForm popup(newmsg::NewMessage, "10010");
    QSignalSpy released(&popup, &TNewMsgForm::released);
    popup.show();
    // Closing by the close image behaves like the timer: the popup is hidden, released is emitted
    // once, and the timer is stopped.
    QTest::mouseClick(popup.ImImage_Close, Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(popup.Timer_Close.isActive());
}

TEST_F(NewMsgFormTest, NoticeShowsOnlyItsTextAndFreesItself)
{
    for (const int kind : {newmsg::LowBattery, newmsg::EmptyBattery}) {
        // Created on the heap because a notice deletes itself.
        QPointer<TNewMsgForm> popup = new TNewMsgForm(kind, "The battery is low.");
        EXPECT_TRUE(popup->Label_MsgTitle->isHidden()) << kind;
        EXPECT_TRUE(popup->Label_Caption->isHidden()) << kind;
        EXPECT_TRUE(popup->SMS_IMbutton->isHidden());
        EXPECT_TRUE(popup->Call_IMbutton->isHidden());
        EXPECT_TRUE(popup->Reject_IMbutton->isHidden());
        EXPECT_EQ(popup->Label_Number->text(), "The battery is low.");
        EXPECT_TRUE(popup->Label_Number->wordWrap());
        TNewMsgForm message(newmsg::NewMessage, "x");
        // Compared with a message popup's number label, the notice's label starts at x 10, is 160
        // wide, is raised by 20 and is 40 taller. For example, a message label at y 50 with height
        // 20 becomes y 30 with height 60.
        const QRect before = message.Label_Number->geometry();
        EXPECT_EQ(popup->Label_Number->geometry(),
                  QRect(10, before.y() - 20, 160, before.height() + 40)) << kind;
        EXPECT_EQ(popup->Timer_Close.interval(), kind == newmsg::LowBattery ? 8000 : 10000);

        popup->show();
        QTest::mouseClick(popup->ImImage_Close, Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        // Closing a notice by hand leaves its timer running. The form survives the deferred
        // deletes until the timer slot runs and frees it.
        EXPECT_TRUE(popup->Timer_Close.isActive()) << "closed by hand, it still frees itself later";
        deleteLaterNow();
        ASSERT_FALSE(popup.isNull());
        popup->Timer_CloseTimer();
        deleteLaterNow();
        EXPECT_TRUE(popup.isNull()) << kind;
    }
}

TEST_F(NewMsgFormTest, OtherKindsRunNoTimer)
{
    // Kind 5 is not known. The test expects no timer and no buttons, but a title showing the
    // incoming-call text.
    TNewMsgForm popup(5, "?");
    EXPECT_FALSE(popup.Timer_Close.isActive());
    EXPECT_TRUE(popup.SMS_IMbutton->isHidden());
    EXPECT_TRUE(popup.Call_IMbutton->isHidden());
    EXPECT_FALSE(popup.Label_MsgTitle->isHidden());
    EXPECT_EQ(popup.Label_MsgTitle->text(), langText("Main_Incomingcall_STR"));
}

TEST_F(NewMsgFormTest, DraggedByItsTitleLabel)
{
    TNewMsgForm popup(newmsg::NewMessage, "10010");
    popup.move(300, 200);
    popup.show();
    QLabel* title = popup.Label_Title;
    // Each event carries the global position of its local point, as a real drag would.
    auto send = [title](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, title->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(title, &event);
    };
    const QPoint start = popup.pos();
    // Pressing at (10, 5) and moving to (40, 25) with the left button held moves the popup by the
    // difference, (30, 20).
    send(QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 25}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(popup.pos(), start + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, {40, 25}, Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = popup.pos();
    // After the release, a move with no button held leaves the popup where it was dropped.
    send(QEvent::MouseMove, {80, 60}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(popup.pos(), dropped) << "released, it stays";
    // The body does not drag it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), popup.ImPanel_Wnd->mapToGlobal(QPoint(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The same press and move sent to the body panel must not move the popup.
    QCoreApplication::sendEvent(popup.ImPanel_Wnd, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), popup.ImPanel_Wnd->mapToGlobal(QPoint(50, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup.ImPanel_Wnd, &move);
    EXPECT_EQ(popup.pos(), dropped);
}

} // namespace
