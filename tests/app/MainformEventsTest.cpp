// The main window's reactions without a card: a scripted card answers the
// card-state machine, and the test posts the messages the other windows
// would post.

#include "CardStatusFakes.h"
#include "MessageBoxRecording.h"
#include "ProfileFiles.h"
#include "TempFolder.h"
#include "app/CloseCheck.h"
#include "app/Ui_mainfrm.h"
#include "config/ResStringManager.h"
#include "platform/DataPaths.h"
#include "platform/WindowMessage.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the sound device and records the bare file name of each play request and each
// beep, in order. play reports failure only for the name held in unplayable, which lets a test
// drive the fallback path.
struct RecordingOutput : SoundOutput {
    std::vector<QString>* log;
    QString unplayable;  // a file name that fails
    explicit RecordingOutput(std::vector<QString>* l) : log(l) {}
    bool play(const QString& path) override
    {
        // Keeps the text after the last slash: "./resource/sound/wav/gone.wav" is logged as
        // "gone.wav", so expectations compare bare names.
        const QString name = path.section('/', -1);
        log->push_back(name);
        return name != unplayable;
    }
    void stop() override {}
    void beep() override { log->push_back("beep"); }
};

// The window takes ownership of the scripted device and the sound output through unique_ptr. The
// fixture keeps raw pointers to both so tests can script the card and set a failing file, and
// these pointers are valid only while main lives.
class MainformEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        writeShippedProfiles();
        auto device = std::make_unique<ScriptedDevice>();
        // The pointer is taken before the move, because once the device is moved into the window
        // this unique_ptr no longer holds it.
        card = device.get();
        main = std::make_unique<TMainform>(nullptr, std::move(device));
        auto output = std::make_unique<RecordingOutput>(&sounds);
        sound = output.get();
        main->setSoundOutput(std::move(output));
    }
    // Destroys the window, and with it the device and sound output, so card and sound must not be
    // used after this.
    void TearDown() override { main.reset(); }

    // Posted events are delivered first, then other pending events, so handlers that post
    // follow-up messages get one further round.
    void pump()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Pumps after posting so the window's handler has already run when post returns; the checks
    // that follow each call rely on this.
    void post(unsigned message, int wParam)
    {
        postMessage(main.get(), message, wParam, 0);
        pump();
    }
    // From the card's detection on, as the library would report it, until
    // the states stop moving.
    void bringUp()
    {
        // Runs a fixed ten rounds rather than testing whether the state has settled, so a chain of
        // more than ten posted steps would stop short.
        post(wm::WM_CARD_STATE, Detected);
        for (int i = 0; i < 10; ++i)
            pump();
    }

    // The temporary folder holds the settings file that the sound test deletes.
    TempFolder dir;
    MessageBoxRecording boxes;
    std::vector<QString> sounds;
    ScriptedDevice* card = nullptr;
    RecordingOutput* sound = nullptr;
    std::unique_ptr<TMainform> main;
};

TEST_F(MainformEvents, ACallBeingSetUpStopsToolsAndRetriesUntilItEnds)
{
    card->codes["testSimState"] = 14;  // the SIM's storage keeps the retry timer running
    bringUp();
    // Both timers must be running before the call, so the checks below show them suspended rather
    // than never started.
    ASSERT_EQ(main->cardState(), NetworkCheck);
    ASSERT_TRUE(main->monitorTimer(MonitorTimer::Cpms).isActive());
    ASSERT_TRUE(main->monitorTimer(MonitorTimer::Rssi).isActive());

    // A call state of 1 is a call being set up, and 0 ends it.
    post(wm::WM_CALL_STATE, 1);
    EXPECT_FALSE(main->FirstpageButton->isEnabled());
    EXPECT_FALSE(main->CallButton->isEnabled());
    EXPECT_FALSE(main->Menu_Offline->isEnabled());
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::Cpms).isActive()) << "suspended";
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::Rssi).isActive());
    // Only the presence of a getCsq request in the card's call log is checked, not its position or
    // count.
    EXPECT_NE(std::find(card->calls.begin(), card->calls.end(), "getCsq"), card->calls.end());

    post(wm::WM_CALL_STATE, 0);
    EXPECT_TRUE(main->CallButton->isEnabled());
    EXPECT_TRUE(main->Menu_Offline->isEnabled());
    EXPECT_TRUE(main->monitorTimer(MonitorTimer::Cpms).isActive()) << "resumed";
    EXPECT_TRUE(main->monitorTimer(MonitorTimer::Rssi).isActive());
    // The pages must exist before their buttons' enabled state means anything.
    ASSERT_NE(main->FrmSmsMain, nullptr);
    ASSERT_NE(main->FrmContacts, nullptr);
    EXPECT_TRUE(main->MsgButton->isEnabled()) << "the page buttons come back with the others";
    EXPECT_TRUE(main->PonebookButton->isEnabled());
}

TEST_F(MainformEvents, AConnectionBeingMadeStopsToolsAndPolls)
{
    bringUp();
    ASSERT_EQ(main->cardState(), Ready);
    post(wm::WM_DATA_STATE, 1);
    EXPECT_FALSE(main->CallButton->isEnabled());
    EXPECT_FALSE(main->Menu_FSettings->isEnabled());
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::Rssi).isActive());
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::Power).isActive());
    // A data state of 3 counts as connected: tools and the power timer come back, but factory
    // settings stays off until state 0.
    post(wm::WM_DATA_STATE, 3);
    EXPECT_TRUE(main->CallButton->isEnabled());
    EXPECT_TRUE(main->monitorTimer(MonitorTimer::Power).isActive());
    EXPECT_FALSE(main->Menu_FSettings->isEnabled()) << "no factory reset while connected";
    // The Internet indicator follows the Internet page's own state, which
    // a message alone does not change.
    main->ShowInternetConnected();
    EXPECT_FALSE(main->Timer_Internet.isActive());
    EXPECT_TRUE(sounds.empty());
    post(wm::WM_DATA_STATE, 0);
    EXPECT_TRUE(main->Menu_FSettings->isEnabled());

    // Offline is refused while a connection is up.
    post(wm::WM_DATA_STATE, 3);
    // With data up, going offline shows exactly one refusal box and the card state is left at
    // Ready.
    main->Menu_OfflineClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("Main_DataIsBusy_STR"));
    EXPECT_EQ(main->cardState(), Ready);
}

TEST_F(MainformEvents, SoundsByPriorityWithTheFactoryFileAsSecondTry)
{
    bringUp();
    // The ring tone plays on; a message during it is silent.
    main->ShowIncomingCall(QStringLiteral("+491701234567"), false);
    main->ShowNewMessage(QStringLiteral("+491709999999"));
    // Only the ring tone is logged; the message notice during ringing adds nothing.
    EXPECT_EQ(sounds, std::vector<QString>{"stelephone.wav"});
    main->StopRinging();
    EXPECT_EQ(main->trayState().list(), TrayList::NewSms) << "the message still waits";

    // A chosen sound that cannot play: the factory sound goes in its place.
    sounds.clear();
    AllConfigFile settings;
    ASSERT_TRUE(settings.load());
    // The sound path is written into the settings record with its buffer size, and the record is
    // saved, before the next notice reads it.
    setAllConfigText(settings.record().smsSound, sizeof settings.record().smsSound, "./resource/sound/wav/gone.wav");
    ASSERT_TRUE(settings.save());
    sound->unplayable = "gone.wav";
    main->ClearNewMessage();
    main->ShowNewMessage(QStringLiteral("+491709999999"));
    // The chosen file fails, a beep follows, then the factory bird.wav is played as the second
    // try.
    EXPECT_EQ(sounds, (std::vector<QString>{"gone.wav", "beep", "bird.wav"}));

    // A settings file that cannot be read is told, and nothing plays.
    sounds.clear();
    // The settings file lives in the fixture's temporary folder; without it the notice plays
    // nothing and a file-error box names it.
    ASSERT_TRUE(QFile::remove(dir.file("allconfig.ran")));
    main->ClearNewMessage();
    main->ShowNewMessage(QStringLiteral("+491709999999"));
    EXPECT_TRUE(sounds.empty());
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, langText("Main_FileError_STR") + "allconfig.ran");
}

// There is no bringUp here, so the card state is still unknown when the notices arrive.
TEST_F(MainformEvents, NotificationsWaitForTheCard)
{
    // No card: neither indicator nor sound.
    main->ShowNewMessage(QStringLiteral("+491709999999"));
    main->ShowIncomingCall(QStringLiteral("+491701234567"), false);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(main->trayState().list(), TrayList::Main);
    EXPECT_EQ(main->popupCount(), 0);
}

TEST_F(MainformEvents, TheAboutBoxShowsItsInternalVersionsOnce)
{
    ASSERT_EQ(main->cardState(), CardStateUnknown);
    post(wm::WM_CARD_STATE, NotDetected);
    main->show();
    // A Ctrl+right-click on the signal image turns detail mode on; opening About uses it up.
    QTest::mouseClick(main->Image_RSSI, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(main->detailMode());
    main->Menu_AboutClick();
    EXPECT_FALSE(main->detailMode()) << "for one opening";

    bringUp();
    QTest::mouseClick(main->Image_RSSI, Qt::RightButton, Qt::ControlModifier);
    EXPECT_FALSE(main->detailMode()) << "only while no card is there";
}

// Help says so when nothing can show it, rather than doing nothing.
TEST_F(MainformEvents, HelpNobodyCanShowIsToldWhereItIs)
{
    const QString programFolder = DataPaths::current().programFolder();
    QDir(programFolder).mkpath(QStringLiteral("help"));
    const QString page = programFolder + QStringLiteral("/help/datacard.html");
    // The run folder ships one; a test's own folder gets one for the test.
    const bool planted = !QFile::exists(page);
    if (planted) {
        QFile written(page);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("<html></html>");
    }
    // The lookup must succeed first, because the expected box text ends with this path.
    const QString file = TMainform::helpFile(programFolder);
    ASSERT_FALSE(file.isEmpty());

    // The offscreen desktop has no handler for local pages.
    main->Menu_HelpClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("Main_HelpNotShown_STR") + file);
    if (planted)
        QFile::remove(page);
}

// Returns an empty string for a folder with no help page; other files in help are ignored.
// DATACARD_RUN_DIR is the run folder that ships the page.
TEST(MainformHelp, TheHelpPageOfTheProgramsFolder)
{
    TempFolder dir;
    EXPECT_EQ(TMainform::helpFile(dir.path()), QString());
    dir.write("help/datacard.html", "<html></html>");
    dir.write("help/notes.txt", "");
    EXPECT_EQ(TMainform::helpFile(dir.path()), dir.file("help/datacard.html"));
    EXPECT_TRUE(QFile::exists(TMainform::helpFile(QStringLiteral(DATACARD_RUN_DIR)))) << "shipped";
}

// Across the six rows, standby is refused when noStandby is set or when any one of the four busy
// flags is true; it is allowed only when all are clear.
TEST(StandbyRule, RefusedWhenTheUserSaysSoOrAnythingIsBusy)
{
    struct Row {
        BusySources busy;
        bool noStandby;
        bool refused;
    } const rows[] = {
        {{}, false, false},
        {{}, true, true},
        {{true, false, false, false}, false, true},
        {{false, true, false, false}, false, true},
        {{false, false, true, false}, false, true},
        {{false, false, false, true}, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(refusesStandby(r.busy, r.noStandby), r.refused);
}

} // namespace
