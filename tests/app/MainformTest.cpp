/*
 * Tests the main window's life cycle: the close refusals and their order, the close question,
 * start-up and close timing with a card that answers only AT, the hand-off from the start screen
 * on its timer, texts and logos from the language and resource files, and settings loaded at
 * creation and saved on destruction. The fixture gives each test the shipped language and default
 * settings, and a temporary folder for the files the test writes. The long-lived windows are
 * created and destroyed together, with the main window first.
 */
#include "app/AppWindows.h"
#include "app/CloseCheck.h"
#include "app/Logo.h"
#include "app/Ui_mainfrm.h"
#include "config/AllConfigFile.h"
#include "MessageBoxRecording.h"
#include "ScriptedCard.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class MainformTest : public ::testing::Test {
protected:
    // Each test starts from the shipped texts and fresh default settings, so nothing one test
    // changed reaches the next.
    void SetUp() override
    {
        useShippedLanguage();
        generalSettings() = AllConfigFile();
    }
    TempFolder dir; // record files of the test land here
};

TEST(CloseCheck, RefusalsComeInTheirOrderAndOnlyTheFirstCounts)
{
    // The four flags run call, data, USSD, multiple delete: each case's first true flag picks the
    // key, and later flags never change it; all false gives no key.
    struct Case {
        BusySources busy;
        const char* key;
    } const cases[] = {
        {{false, false, false, false}, nullptr},
        {{true, true, true, true}, "Main_CallIsBusy_STR"},
        {{false, true, true, true}, "Main_DataIsBusy_STR"},
        {{false, false, true, true}, "Main_UssdIsBusy_STR"},
        {{false, false, false, true}, "Main_MENU_MULTIDEL_STR"},
        {{true, false, false, false}, "Main_CallIsBusy_STR"},
        {{false, false, true, false}, "Main_UssdIsBusy_STR"},
    };
    for (const Case& c : cases) {
        // The idle case expects nullptr, and EXPECT_STREQ counts two null pointers as equal.
        const char* key = closeRefusalKey(c.busy);
        EXPECT_STREQ(key, c.key);
    }
}

TEST_F(MainformTest, CloseIsRefusedDuringAMultipleDelete)
{
    MessageBoxRecording boxes;
    TMainform main;
    main.show();
    // With the delete busy, close shows a single warning and no question, and the window stays
    // shown.
    main.setMultiDeleteBusy(true);
    EXPECT_FALSE(main.close());
    ASSERT_EQ(boxes.boxes.size(), 1u) << "one message, no question";
    EXPECT_EQ(boxes.boxes[0].text, langText("Main_MENU_MULTIDEL_STR"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainformTest, CloseAsksFirst)
{
    MessageBoxRecording boxes;
    // The answers are used in order: 2 refuses the first close question and 1 confirms the second.
    boxes.answers = {2, 1};
    TMainform main;
    main.show();
    EXPECT_FALSE(main.close()) << "not confirmed";
    EXPECT_TRUE(main.isVisible());
    // The close event is refused at once; the confirmed answer ends the
    // program itself.
    EXPECT_FALSE(main.close());
    EXPECT_FALSE(main.isVisible()) << "confirmed";
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const RecordedBox& b : boxes.boxes) {
        EXPECT_EQ(b.text, langText("Main_CloseAsk_CAP_STR"));
        EXPECT_EQ(b.icon, 6);
        EXPECT_EQ(b.first, langText("PUB_CAP_STR_YES"));
        EXPECT_EQ(b.second, langText("PUB_CAP_STR_CANCLE"));
    }
}

TEST_F(MainformTest, ACardThatAnswersOnlyAtHoldsUpNeitherStartNorClose)
{
    ScriptedCard card(ScriptedCard::onlyAt);
    // The scripted card's port goes into card.ini in the test folder, so the window opens this
    // card.
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card.path()) + "\n");
    MessageBoxRecording boxes;
    boxes.answers = {1};
    QElapsedTimer timer;
    timer.start();
    {
        TMainform main;
        card.releaseSlave();
        // Creation must finish within 4 s even though the card answers nothing but AT.
        EXPECT_LT(timer.elapsed(), 4000) << "start";
        main.show();
        // Restarted so the next bound covers close, the card's shut-down and the window's
        // destruction at the end of the block.
        timer.restart();
        main.close();
        EXPECT_FALSE(main.isVisible()) << "confirmed";
    }
    EXPECT_LT(timer.elapsed(), 3000) << "close, card shut-down and window gone";
    // At least one AT shows the window did talk to the scripted card.
    EXPECT_GE(card.count("AT"), 1u) << "the window used this card";
}

TEST_F(MainformTest, StartScreenClosesOnceAndTheMainWindowShows)
{
    TMainform main;
    EXPECT_TRUE(main.Timer_Start.isActive());
    // Ten seconds, as set at construction, before the start screen is replaced.
    EXPECT_EQ(main.Timer_Start.interval(), 10000);
    QPointer<QWidget> start = new QWidget;
    start->show();
    main.setStartForm(start);

    // Calling the slot directly does at once what the timer would do after its interval.
    main.Timer_StartTimer();
    EXPECT_TRUE(start.isNull()) << "the start screen is released";
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.Timer_Start.isActive());

    // The PIN request after the timer has run: nothing happens again.
    main.hide();
    // A late call, after the timer has run, must not show the window again or touch the released
    // start screen.
    main.CloseStartForm();
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainformTest, StartTimerClosesTheStartScreenWhenItFires)
{
    TMainform main;
    QPointer<QWidget> start = new QWidget;
    start->show();
    main.setStartForm(start);
    // Fire the real timer through the event loop, without waiting 10 s.
    main.Timer_Start.start(0);
    QDeadlineTimer deadline(5000);
    while (!start.isNull() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(start.isNull());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.Timer_Start.isActive());
}

TEST_F(MainformTest, TextsComeFromTheLanguageFile)
{
    // The logo is copied from the sources into the test folder, where the window looks for it.
    QFile shipped(QStringLiteral(DATACARD_SOURCE_DIR "/resources/resource/image/logo/lumoMinLogo.bmp"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    dir.write("resource/image/logo/lumoMinLogo.bmp", shipped.readAll());
    TMainform main;
    EXPECT_EQ(main.Label_Caption->text(), "Datacard Companion");
    EXPECT_EQ(main.Label_Welcom->text(), langText("Main_Welcome_LAB_STR"));
    EXPECT_NE(main.Label_Welcom->text(), "NOTHING");
    EXPECT_TRUE(main.Label_NorvIdentifier->isHidden());
    // Taskbars and window lists show the product's name and its logo.
    EXPECT_EQ(main.windowTitle(), "Datacard Companion");
    EXPECT_FALSE(main.windowIcon().isNull());
}

TEST_F(MainformTest, LoadsSettingsAtCreationAndSavesThemWhenDestroyed)
{
    AllConfigFile seed;
    // The seed is saved to disk before the windows exist, so the value can only reach the settings
    // by loading.
    setAllConfigText(seed.record().smsCenter, "+3312345678");
    ASSERT_TRUE(seed.save());

    createLongLivedWindows();
    ASSERT_NE(Windows().Mainform, nullptr);
    ASSERT_NE(Windows().MessageBoxForm, nullptr);
    EXPECT_FALSE(Windows().MessageBoxForm->isVisible()) << "the start-up instance is never shown";
    EXPECT_EQ(allConfigText(generalSettings().record().smsCenter), "+3312345678");

    // Changed after creation, so finding 41 in the reloaded file proves destruction saved it.
    generalSettings().setReferenceCounter(41);
    destroyLongLivedWindows();
    EXPECT_EQ(Windows().Mainform, nullptr);
    EXPECT_EQ(Windows().MessageBoxForm, nullptr);
    AllConfigFile saved;
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.referenceCounter(), 41u);
    EXPECT_EQ(allConfigText(saved.record().smsCenter), "+3312345678");
}

TEST_F(MainformTest, TheMainWindowIsDestroyedFirst)
{
    // Its destruction shuts the card down and saves the settings, which may
    // still use the other long-lived windows.
    createLongLivedWindows();
    bool othersAlive = false;
    // Runs while the main window is being destroyed and records whether the message box window
    // still exists then.
    QObject::connect(Windows().Mainform.get(), &QObject::destroyed,
                     [&] { othersAlive = Windows().MessageBoxForm != nullptr; });
    QPointer<QObject> box = Windows().MessageBoxForm.get();
    destroyLongLivedWindows();
    EXPECT_TRUE(othersAlive);
    EXPECT_TRUE(box.isNull()) << "and the others are freed too";
}

TEST_F(MainformTest, LogosLoadOnDemandAndMissingOnesAreEmpty)
{
    // The test folder holds no logo yet, so both kinds load empty.
    EXPECT_TRUE(loadLogo(LogoKind::Small).isNull());
    EXPECT_TRUE(loadLogo(LogoKind::Large).isNull());
    QFile::copy(QStringLiteral(DATACARD_SOURCE_DIR "/resources/resource/image/logo/lumoMinLogo.bmp"),
                "x.bmp");
    // The shipped logo is copied by way of x.bmp into the path the small logo is loaded from.
    dir.write("resource/image/logo/lumoMinLogo.bmp", dir.read("x.bmp"));
    EXPECT_FALSE(loadLogo(LogoKind::Small).isNull()) << "found once the file is there";
    // A file that is not an image loads as an empty pixmap.
    dir.write("resource/image/logo/lumoMaxLogo.bmp", "not a picture");
    EXPECT_TRUE(loadLogo(LogoKind::Large).isNull());

    // Only a regular file is read: a FIFO would block the window's creation.
    QFile::remove(dir.file("resource/image/logo/lumoMaxLogo.bmp"));
    ASSERT_TRUE(special::makeFifo(dir.file("resource/image/logo/lumoMaxLogo.bmp")));
    QPixmap logo;
    // The load runs under a time limit and is given the FIFO's path.
    ASSERT_TRUE(special::finishesInTime([&] { logo = loadLogo(LogoKind::Large); },
                                        {dir.file("resource/image/logo/lumoMaxLogo.bmp")}));
    EXPECT_TRUE(logo.isNull());
}

} // namespace
