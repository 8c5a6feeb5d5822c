// The call window's keypad and audio controls: what the number field takes
// in each situation and which keys become tones, the keypad buttons, the
// star key's multi-tap, the volume file and bars, and the mute box.

#include "CallWindowBench.h"
#include "config/ResStringManager.h"
#include "widgets/TImButton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using S = CallSituation;

// Sends one key press to Memo1, the number field, through Qt's test events.
void typeKey(TCall_managerform& w, Qt::Key key)
{
    QTest::keyClick(w.Memo1, key);
}

TEST(CallNumberField, NumberEntryTakesDialCharactersUpTo32)
{
    CallWindowBench b;
    TCall_managerform& w = b.open();
    // The letters and the dash are dropped, leaving the seven characters "12*#+PW".
    QTest::keyClicks(w.Memo1, QStringLiteral("12a*#+PWp-"));
    EXPECT_EQ(b.field(), "12*#+PW") << "only dial characters, upper case";

    // 7 characters plus 25 nines reach the limit of 32 exactly, and no message box is shown yet.
    QTest::keyClicks(w.Memo1, QString(25, u'9'));
    ASSERT_EQ(b.field().size(), 32);
    EXPECT_TRUE(b.boxes.boxes.empty());
    // A 33rd character is refused, and the too-long box appears once.
    QTest::keyClicks(w.Memo1, QStringLiteral("5"));
    EXPECT_EQ(b.field().size(), 32);
    EXPECT_EQ(b.boxTexts(), std::vector<QString>{langText("CALL_MSG_STR_TOOLONGNUM")});
    typeKey(w, Qt::Key_Backspace);
    EXPECT_EQ(b.field().size(), 31) << "backspace still works";
    EXPECT_TRUE(b.library.callsOf("dtmf").empty()) << "no tones while a number is entered";

    // Only typing puts text in: a paste would bring anything.
    QGuiApplication::clipboard()->setText(QStringLiteral("0800;ATH"));
    // The backspace first takes the field down to 30, so any text pasted in would make it longer
    // than that.
    typeKey(w, Qt::Key_Backspace);
    // Ctrl+V is a typed key, yet the field stays at 30, so the clipboard text is not inserted.
    QTest::keyClick(w.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(b.field().size(), 30);
}

TEST(CallNumberField, EnterDialsTheNumber)
{
    CallWindowBench b;
    TCall_managerform& w = b.open();
    QTest::keyClicks(w.Memo1, QStringLiteral("0301234"));
    // Return dials what the field holds; the field keeps the number, and no box is shown.
    typeKey(w, Qt::Key_Return);
    EXPECT_EQ(b.library.callsOf("dial"), std::vector<std::string>{"dial(0301234)"});
    EXPECT_EQ(w.machine().CallSituationNow(), S::Dialling);
    EXPECT_EQ(b.field(), "0301234");
    EXPECT_TRUE(b.boxes.boxes.empty());
}

TEST(CallNumberField, DuringACallKeysBecomeTonesWhereTheCallAllowsThem)
{
    struct Row {
        const char* name;
        std::function<void(TCall_managerform&)> setUp;
        Qt::Key key;
        const char* fieldAfter;  // the field's text after the key
        const char* tone;        // the tone sent, "" none
    };
    const auto dialled = [](TCall_managerform& w) {
        w.DialNumber(QStringLiteral("111"));
        w.DialResult(mecDial::Answered);
    };
    const auto answered = [](TCall_managerform& w) {
        w.IncomingCall(QStringLiteral("333"));
        w.CallAnswered();
    };
    const auto dialling = [](TCall_managerform& w) { w.DialNumber(QStringLiteral("111")); };
    const auto ringing = [](TCall_managerform& w) { w.IncomingCall(QStringLiteral("333")); };
    // The P in "111P2" makes the suffix sender wait, and sendPostedEvents lets it reach that pause
    // before the key is typed.
    const auto suffixPaused = [](TCall_managerform& w) {
        w.DialNumber(QStringLiteral("111P2"));
        w.DialResult(mecDial::Answered);
        QCoreApplication::sendPostedEvents();  // the sender waits in the P
    };
    // After code 2 the dialled call is held and the field is cleared, so a typed 5 appears alone
    // and sends no tone.
    const auto held = [&](TCall_managerform& w) {
        dialled(w);
        w.machine().sendHoldCommand(2);
        w.Memo1->clear();
    };
    const Row rows[] = {
        {"a digit is a tone", dialled, Qt::Key_5, "1115", "dtmf(5)"},
        {"star and hash are tones", dialled, Qt::Key_NumberSign, "111#", "dtmf(#)"},
        {"plus is shown without a tone", dialled, Qt::Key_Plus, "111+", ""},
        {"backspace does nothing", dialled, Qt::Key_Backspace, "111", ""},
        {"delete does nothing", dialled, Qt::Key_Delete, "111", ""},
        {"a letter does nothing", dialled, Qt::Key_A, "111", ""},
        {"an answered call sends none", answered, Qt::Key_5, "333", ""},
        {"nothing while dialling", dialling, Qt::Key_5, "111", ""},
        {"nothing while ringing", ringing, Qt::Key_5, "333", ""},
        {"nothing while a suffix is sent", suffixPaused, Qt::Key_5, "111", ""},
        {"a held call takes a number", held, Qt::Key_5, "5", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallWindowBench b;
        // The card is in NetworkCheck, so every setUp runs without a card that is Ready.
        TCall_managerform& w = b.open({}, NetworkCheck);
        row.setUp(w);
        // Clearing the library's calls leaves only the calls that the single key press makes.
        b.library.calls.clear();
        typeKey(w, row.key);
        EXPECT_EQ(b.field(), QString::fromLatin1(row.fieldAfter));
        const std::vector<std::string> tones = b.library.callsOf("dtmf");
        EXPECT_EQ(tones, *row.tone ? std::vector<std::string>{row.tone} : std::vector<std::string>{});
    }
}

TEST(CallKeypad, TheButtonsTypeThroughTheKeyFilter)
{
    CallWindowBench b;
    TCall_managerform& w = b.open();
    w.ImButton[5]->click();
    w.ImButtonHash->click();
    w.ImButton[0]->click();
    // Button clicks post key events instead of typing at once, so the field stays empty until
    // deliver() runs.
    EXPECT_TRUE(b.field().isEmpty()) << "posted, not typed at once";
    b.deliver();
    EXPECT_EQ(b.field(), "5#0");
    // The delete button removes the last character, "0", leaving "5#".
    w.ImButtonDelete->click();
    b.deliver();
    EXPECT_EQ(b.field(), "5#");

    // During a dialled call the button is a tone.
    w.DialNumber(QStringLiteral("111"));
    w.DialResult(mecDial::Answered);
    // Once a dialled call is answered, a keypad button both adds the digit to the field and sends
    // its tone.
    w.ImButton[7]->click();
    b.deliver();
    EXPECT_EQ(b.field(), "1117");
    EXPECT_EQ(b.library.callsOf("dtmf"), std::vector<std::string>{"dtmf(7)"});
}

TEST(CallKeypad, TheStarKeyCountsQuickPresses)
{
    // Press gaps are in double-click times; the timer of the last stage
    // fires unless a fourth press typed W at once.
    struct Row {
        const char* name;
        // A gap of 1.0 is one full double-click interval; for example, 0.5 with an interval of 400
        // adds 200 to the fake tick.
        std::vector<double> gaps;  // before each press, in double-click times
        const char* typed;
    };
    const Row rows[] = {
        {"once", {0}, "*"},
        {"twice", {0, 0.5}, "+"},
        {"three times", {0, 0.5, 0.9}, "P"},
        {"four times", {0, 0.5, 0.5, 0.5}, "W"},
        {"five times: W, then a star", {0, 0.5, 0.5, 0.5, 0.5}, "W*"},
        {"too slow for a second press", {0, 1.01}, "*"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallWindowBench b;
        TCall_managerform& w = b.open();
        // The star key's interval is the unit of every gap, and it must be positive for the ticks
        // to differ.
        const int d = w.starKey().interval();
        ASSERT_GT(d, 0);
        for (double gap : row.gaps) {
            b.tick += static_cast<std::uint32_t>(gap * d);
            w.ImButtonStarClick();
        }
        // The running stage's timer fires (real timers never do here).
        if (w.StarSingleClkTimer.isActive())
            w.StarSingleClkTimerTimer();
        // Only the stage that is still running has an active timer here, and firing it types that
        // stage's character.
        if (w.StartSecondTimer.isActive())
            w.StartSecondTimerTimer();
        if (w.StartThirdTimer.isActive())
            w.StartThirdTimerTimer();
        // Typed characters are posted, so they reach the field only after deliver().
        b.deliver();
        EXPECT_EQ(b.field(), QString::fromLatin1(row.typed));
        // Each stage ends with its press count reset, so the next star press starts counting from
        // one.
        EXPECT_EQ(w.starKey().presses(), 0);
    }
}

TEST(CallKeypad, SlowStarPressesTypeAStarEach)
{
    CallWindowBench b;
    TCall_managerform& w = b.open();
    const int d = w.starKey().interval();
    w.ImButtonStarClick();
    EXPECT_TRUE(w.StarSingleClkTimer.isActive());
    // Firing the first timer before the next press ends the first stage, so the second press
    // starts a new count.
    w.StarSingleClkTimerTimer();
    // 100 more than one interval is too slow to count as a quick second press.
    b.tick += static_cast<std::uint32_t>(d + 100);
    w.ImButtonStarClick();
    EXPECT_TRUE(w.StarSingleClkTimer.isActive());
    // The late press restarts the single-press stage and does not move on to the second stage.
    EXPECT_FALSE(w.StartSecondTimer.isActive());
    w.StarSingleClkTimerTimer();
    b.deliver();
    EXPECT_EQ(b.field(), "**");

    // A timer of no running stage types nothing.
    w.StartThirdTimerTimer();
    // Firing the third timer when the third stage is not running types nothing.
    b.deliver();
    EXPECT_EQ(b.field(), "**");
}

TEST(CallVolumes, AMissingVolumeFileIsMadeWith222)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, std::nullopt);
    // The made file holds three 32-bit values: microphone, earphone and a saved level at offset 8.
    EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{2, 2, 2}));
    EXPECT_EQ(w.EarphoneTrackBar->value(), 3);
    EXPECT_EQ(w.MicrophoneTrackBar->value(), 2);

    // At creation an existing file gives the saved level and the microphone's.
    CallWindowBench c;
    // The earphone bar takes the saved level, the third value 0, and the microphone bar takes the
    // first value, 1; the file stays unchanged.
    c.dir.write(QStringLiteral("volconfig.ran"), CallWindowBench::volumeBytes(1, 4, 0));
    TCall_managerform& kept = c.open({}, std::nullopt);
    EXPECT_EQ(kept.EarphoneTrackBar->value(), 0);
    EXPECT_EQ(kept.MicrophoneTrackBar->value(), 1);
    EXPECT_EQ(c.volumeFile(), (std::array<std::int32_t, 3>{1, 4, 0}));
}

TEST(CallVolumes, TheReadyCardGivesTheEarphoneLevel)
{
    struct Row {
        std::int32_t raw;
        int position;
    };
    // Only the listed raw values map to positions 1 to 5; other values, such as 100 or -1, give 0.
    const Row rows[] = {{0, 0}, {56, 1}, {111, 2}, {155, 3}, {205, 4}, {255, 5}, {100, 0}, {-1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        CallWindowBench b;
        b.dir.write(QStringLiteral("volconfig.ran"), CallWindowBench::volumeBytes(1, 3, 3));
        b.library.earphoneRaw = row.raw;
        TCall_managerform& w = b.open({}, Ready);
        EXPECT_EQ(w.EarphoneTrackBar->value(), row.position);
        EXPECT_EQ(w.MicrophoneTrackBar->value(), 1);
        // The card's position is written to the earphone field, and the microphone and saved-level
        // fields are kept.
        EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{1, row.position, 3}));
        EXPECT_TRUE(w.EarphoneTrackBar->isEnabled());
        EXPECT_TRUE(w.ImButtonDial->isEnabled());
    }
}

TEST(CallVolumes, ReadinessWhileConnectedLeavesTheVolumesAlone)
{
    CallWindowBench b;
    const QByteArray before = CallWindowBench::volumeBytes(1, 4, 4);
    b.dir.write(QStringLiteral("volconfig.ran"), before);
    // The fake host's data value of 3 marks the data connection as up.
    b.host.data = 3;  // the data connection is up
    b.library.earphoneRaw = 0;
    TCall_managerform& w = b.open({}, Ready);
    // No card call is made at all, not even the earphone read.
    EXPECT_TRUE(b.library.calls.empty());
    EXPECT_EQ(b.dir.read(QStringLiteral("volconfig.ran")), before);
    EXPECT_EQ(w.EarphoneTrackBar->value(), 4);
    // While the data connection is up, the Dial button stays disabled.
    EXPECT_FALSE(w.ImButtonDial->isEnabled());
}

TEST(CallVolumes, ADialInStateReadyUsesLevel2UntilTheCallIsAnswered)
{
    CallWindowBench b;
    b.dir.write(QStringLiteral("volconfig.ran"), CallWindowBench::volumeBytes(1, 4, 0));
    b.library.earphoneRaw = 205;
    TCall_managerform& w = b.open({}, Ready);
    b.library.calls.clear();
    // Dialling with a Ready card saves the bar's level 4 at offset 8 and sets the earphone to 2.
    w.DialNumber(QStringLiteral("123"));
    EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{1, 4, 4})) << "the level saved at offset 8";
    EXPECT_EQ(b.library.callsOf("earphone"), std::vector<std::string>{"earphone(2)"});
    EXPECT_EQ(w.EarphoneTrackBar->value(), 4) << "the bar keeps the level the call returns to";
    // Answering the call sets the earphone back to the saved level 4.
    w.DialResult(mecDial::Answered);
    EXPECT_EQ(b.library.callsOf("earphone"), (std::vector<std::string>{"earphone(2)", "earphone(4)"}));

    // Not ready for the network yet: the level stays.
    CallWindowBench c;
    // With the card only in NetworkCheck, dialling makes no earphone call.
    TCall_managerform& early = c.open({}, NetworkCheck);
    c.library.calls.clear();
    early.DialNumber(QStringLiteral("123"));
    EXPECT_TRUE(c.library.callsOf("earphone").empty());
}

TEST(CallVolumes, AMovedBarSetsTheCardAndARefusalMovesItBack)
{
    CallWindowBench b;
    TCall_managerform& w = b.open(typicalState(S::Active), Ready);  // file 2,2,2; card at 2
    b.library.calls.clear();
    // The Right key moves the bar from 2 to 3; the card is set to 3, and the earphone field of the
    // file becomes 3.
    QTest::keyClick(w.EarphoneTrackBar, Qt::Key_Right);
    EXPECT_EQ(b.library.callsOf("earphone"), std::vector<std::string>{"earphone(3)"});
    EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{2, 3, 2}));

    // The earphone call now times out, so the bar returns to 3 from 4, a box is shown, and the
    // file keeps 3.
    b.library.codes["earphone"] = mec::Timeout;
    QTest::keyClick(w.EarphoneTrackBar, Qt::Key_Right);
    EXPECT_EQ(w.EarphoneTrackBar->value(), 3);
    EXPECT_EQ(b.boxTexts(), std::vector<QString>{langText("CALL_MSG_STR_EARPHONEVOLFAILED")});
    EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{2, 3, 2}));

    // The wheel moves nothing.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A wheel event sent to the bar leaves its value at 3.
    QCoreApplication::sendEvent(w.EarphoneTrackBar, &wheel);
    EXPECT_EQ(w.EarphoneTrackBar->value(), 3);

    // The microphone bar (hidden) the same way, with its own message.
    QTest::keyClick(w.MicrophoneTrackBar, Qt::Key_Right);
    EXPECT_EQ(b.library.callsOf("microphone"), std::vector<std::string>{"microphone(3)"});
    // The microphone level goes into the file's first field, and the other two fields are kept.
    EXPECT_EQ(b.volumeFile(), (std::array<std::int32_t, 3>{3, 3, 2}));
    b.library.codes["microphone"] = mec::Timeout;
    // The refused move to the left leaves the bar at 3 and shows the microphone's own failure
    // text.
    QTest::keyClick(w.MicrophoneTrackBar, Qt::Key_Left);
    EXPECT_EQ(w.MicrophoneTrackBar->value(), 3);
    EXPECT_EQ(b.boxTexts().back(), langText("CALL_MSG_STR_MICROPHONEVOLFAILED"));
}

TEST(CallVolumes, TheMuteBoxFollowsTheCardAndTellsItsClicks)
{
    CallWindowBench b;
    // The card reports a muted microphone when the window opens, so the box starts checked.
    b.library.muteState = MecMicMuted;
    TCall_managerform& w = b.open(typicalState(S::Active), Ready);
    EXPECT_TRUE(w.MuteCheckBox->isChecked());
    w.MuteCheckBox->click();
    // A click asks the card's mute state first, then sends mute(0) to unmute.
    EXPECT_EQ(b.library.callsOf("mute"), (std::vector<std::string>{"muteState", "mute(0)"}));
    EXPECT_FALSE(w.MuteCheckBox->isChecked());

    // A refused mute leaves the box saying what the microphone does.
    b.library.codes["mute"] = mec::Timeout;
    // The mute request times out, so the box stays unchecked, matching the microphone, which is
    // still not muted.
    w.MuteCheckBox->click();
    EXPECT_FALSE(w.MuteCheckBox->isChecked());
    EXPECT_EQ(b.boxTexts(), std::vector<QString>{langText("PUB_MSG_STR_Fail")});

    // A card that cannot tell leaves the box alone.
    CallWindowBench c;
    // The mute-state query itself fails, and the box keeps its unchecked default.
    c.library.muteState = mec::Timeout;
    TCall_managerform& unknown = c.open({}, Ready);
    EXPECT_FALSE(unknown.MuteCheckBox->isChecked());
}

} // namespace
