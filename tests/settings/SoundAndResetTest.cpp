// The sound page and the factory reset in the main window, through the real
// device library on the virtual card; the reset's report on its own.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "dataconn/DialProfile.h"
#include "settings/FactoryReset.h"
#include "settings/Ui_setmenufrm.h"
#include "settings/Ui_setsecurityfrm.h"
#include "settings/Ui_setsoundfrm.h"
#include "widgets/TImButton.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// Fixture that reaches Ready with the PIN request off and opens the sound page from the settings
// menu.
class SoundAndReset : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        sound = main->Set_soundform;
        ASSERT_NE(sound, nullptr);
        main->ConfigButton->click();
        main->SetMenuForm->SoundcfgButton->click();
        ASSERT_TRUE(sound->isVisible());
    }
    // A kind's row is its position in RowKinds. A kind not listed gives RowKinds' size.
    int row(SoundKind kind) const
    {
        const auto& kinds = TSet_soundform::RowKinds;
        return static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    }

    TSet_soundform* sound = nullptr;
};

TEST_F(SoundAndReset, AMutedSoundPlaysNothingAndKeepsItsFile)
{
    startReady();
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_BTN_STR_ALERTSETING"));
    EXPECT_TRUE(main->SetMenuForm->CfgfileButton->isEnabled());
    EXPECT_FALSE(main->SetMenuForm->SoundcfgButton->isEnabled()) << "the page showing has its button off";
    const int message = row(SoundKind::NewMessage);
    // Each row starts with its kind's factory file.
    EXPECT_EQ(sound->pathEdit(message)->text(), AllConfigFile::factorySoundFile(SoundKind::NewMessage));
    EXPECT_FALSE(sound->ApplyButton->isEnabled());

    // A cancelled dialog changes nothing.
    sound->setFileChooser([] { return QString(); });
    sound->BrowseClick(message);
    EXPECT_FALSE(sound->ApplyButton->isEnabled());
    EXPECT_EQ(sound->pathEdit(message)->text(), AllConfigFile::factorySoundFile(SoundKind::NewMessage));

    // Muting alone counts as a change and turns Apply on.
    sound->muteBox(message)->click();
    EXPECT_TRUE(sound->ApplyButton->isEnabled());
    sound->ApplyButtonClick();
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_SETINGSUCCESS")});
    EXPECT_FALSE(sound->ApplyButton->isEnabled());

    main->PlayEventKindSound(SoundKind::NewMessage, 2);
    EXPECT_TRUE(sounds.empty()) << "muted: no sound, no beep, no factory retry";
    main->PlayEventKindSound(SoundKind::Connect, 1);
    // Connect is not muted and plays its factory file. Only the file's name is recorded.
    EXPECT_EQ(sounds, std::vector<QString>{"chimes.wav"});

    AllConfigFile onDisk(generalSettings().path());
    ASSERT_TRUE(onDisk.load());
    // Mute and path are kept apart: muting leaves the path at the factory file.
    EXPECT_TRUE(onDisk.soundMuted(SoundKind::NewMessage));
    EXPECT_EQ(onDisk.soundPath(SoundKind::NewMessage), AllConfigFile::factorySoundFile(SoundKind::NewMessage));

    // A chosen file counts from the next event on.
    main->PlayEventSound(QString(), 0);
    sounds.clear();
    sound->setFileChooser([] { return QStringLiteral("/usr/share/sounds/door.wav"); });
    // Browsing sets Connect's path, and the apply makes the next Connect event play it.
    sound->BrowseClick(row(SoundKind::Connect));
    sound->ApplyButtonClick();
    main->PlayEventKindSound(SoundKind::Connect, 1);
    EXPECT_EQ(sounds, std::vector<QString>{"door.wav"});
}

TEST_F(SoundAndReset, TheFactoryResetRestoresProfileSoundsAndSettingsAndReshowsThePage)
{
    startReady();
    // The user's own choices, everywhere the reset reaches.
    sound->muteBox(row(SoundKind::Connect))->click();
    sound->setFileChooser([] { return QStringLiteral("/tmp/own.wav"); });
    sound->BrowseClick(row(SoundKind::Disconnect));
    sound->ApplyButtonClick();
    AllConfig& record = generalSettings().record();
    record.noStandby = 0;
    record.autoSelectMode = 2;
    setAllConfigText(record.smsStorage, QStringLiteral("1"));
    setAllConfigText(record.smsCenter, QStringLiteral("+8613010112500"));
    DialProfile own = main->profiles().factoryProfile();
    setProfileText(own.Name, QStringLiteral("Own profile"));
    // Added and made the default, so the reset has to bring the factory profile back.
    ASSERT_EQ(main->profiles().appendProfile(own), ProfileResult::Ok);
    ASSERT_EQ(main->profiles().setDefaultProfile(QStringLiteral("Own profile")), ProfileResult::Ok);
    // The card's select mode is changed too, so the reset must set it back on the card.
    ASSERT_EQ(MEC_SetNetworkSelectMode(1), 0);

    // Declined: nothing happens. Asked from the settings menu, which
    // desktops without a tray reach, as from the tray's item.
    TImButton* reset = main->SetMenuForm->RestorecfgButton;
    ASSERT_FALSE(reset->isHidden());
    // The menu's reset button follows the tray item's enabled state, which is checked both ways
    // below.
    ASSERT_EQ(reset->isEnabled(), main->Menu_FSettings->isEnabled());
    ASSERT_TRUE(reset->isEnabled()) << "Ready, idle";
    main->Menu_FSettings->setEnabled(false);
    EXPECT_FALSE(reset->isEnabled()) << "refused as the tray's item is (a call, a connection)";
    main->Menu_FSettings->setEnabled(true);
    boxes.boxes.clear();
    boxes.answers = {2};
    reset->click();
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_DEFAULTASK")});
    EXPECT_EQ(record.autoSelectMode, 2);

    boxes.boxes.clear();
    // With no answer queued the question is accepted. The boxes are the question, then the report.
    main->Menu_FSettingsClick();
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[1], langText("SET_FCTRY_SUCCESS_STR")) << "every card step went through";

    // The record in memory is reset along with the one on disk.
    EXPECT_EQ(record.autoSelectMode, 0);
    EXPECT_EQ(record.noStandby, 1);
    std::uint8_t mode = 0;
    ASSERT_EQ(MEC_GetNetworkSelectMode(&mode), 0);
    EXPECT_EQ(mode, 5) << "automatic again";
    EXPECT_TRUE(main->profiles().isDefault(profileText(main->profiles().factoryProfile().Name)));
    // As written by the reset; the message settings then read the card's
    // own centre and storage again.
    AllConfigFile onDisk(generalSettings().path());
    ASSERT_TRUE(onDisk.load());
    EXPECT_EQ(allConfigText(onDisk.record().smsStorage), "2");
    EXPECT_EQ(allConfigText(onDisk.record().smsCenter), "+8613010112500") << "no factory value";
    EXPECT_EQ(onDisk.record().noStandby, 1);
    // Every row is unmuted and back on its factory file.
    for (SoundKind kind : TSet_soundform::RowKinds) {
        EXPECT_FALSE(onDisk.soundMuted(kind));
        EXPECT_EQ(onDisk.soundPath(kind), AllConfigFile::factorySoundFile(kind));
    }

    // The page shown last shows the reset values.
    EXPECT_TRUE(sound->isVisible());
    EXPECT_FALSE(sound->muteBox(row(SoundKind::Connect))->isChecked());
    EXPECT_EQ(sound->pathEdit(row(SoundKind::Disconnect))->text(),
              AllConfigFile::factorySoundFile(SoundKind::Disconnect));
}

// FactoryReset runs on its own, with the card steps as stubs that answer at once.
TEST(FactoryResetReport, FailedCardStepsAreListedAndNoneRunOutOfService)
{
    TempFolder dir;
    useShippedLanguage();
    const QString net = langText("SET_FCTRY_ADD_STR_Net");
    const QString storage = langText("SET_FCTRY_ADD_STR_SMSLoc");
    const QString wrap = langText("SET_FCTRY_ADD_STR");
    const QString success = langText("SET_FCTRY_SUCCESS_STR");
    struct Case {
        const char* name;
        bool inService;
        bool netOk;
        bool storageOk;
        QString text;
        int runs;
    };
    // The report is the success line. When named steps fail, it adds in brackets the wrap text and
    // their names joined by "and". Out of service no step runs and the list stays empty. In
    // service all three steps run, including the unnamed one, whose failure is never listed.
    const Case cases[] = {
        {"all went through", true, true, true, success, 3},
        {"only the storage failed", true, true, false, success + "(" + wrap + storage + ")", 3},
        {"both failed", true, false, false, success + "(" + wrap + net + "and" + storage + ")", 3},
        {"no card: no step, no list", false, false, false, success, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllConfigFile settings(dir.path() + "/allconfig.ran");
        FactoryReset reset(settings);
        int runs = 0;
        // Each step counts its run and answers at once with its ok.
        const auto step = [&runs](bool ok) {
            return [&runs, ok](const FactoryReset::StepDone& done) {
                ++runs;
                done(ok);
            };
        };
        reset.setCardStep("SET_FCTRY_ADD_STR_Net", step(false));
        reset.setCardStep("SET_FCTRY_ADD_STR_SMSLoc", step(c.storageOk));
        reset.setCardStep(nullptr, step(false)); // not reported
        // A page taking over its step replaces it.
        reset.setCardStep("SET_FCTRY_ADD_STR_Net", step(c.netOk));
        FactoryReset::Outcome outcome;
        // run returns true when it starts. Since every step answers at once, the outcome arrives
        // before run returns and running() is already false.
        ASSERT_TRUE(reset.run(c.inService, [&](const FactoryReset::Outcome& o) { outcome = o; }));
        EXPECT_FALSE(reset.running());
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(runs, c.runs);
        // noStandby is reset in every row, also when no card step ran.
        EXPECT_EQ(settings.record().noStandby, 1);
    }

    // A settings file that cannot be written is said so.
    AllConfigFile unwritable(dir.path() + "/missing-folder/allconfig.ran");
    FactoryReset reset(unwritable);
    FactoryReset::Outcome outcome;
    // Here only the report matters, not whether run started.
    reset.run(false, [&](const FactoryReset::Outcome& o) { outcome = o; });
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.text, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"));
}

TEST(FactoryResetReport, EachStepBeginsWhenTheOneBeforeAnsweredAndTheRecordIsWrittenAfterTheLast)
{
    TempFolder dir;
    useShippedLanguage();
    AllConfigFile settings(dir.path() + "/allconfig.ran");
    settings.record().noStandby = 0;
    FactoryReset reset(settings);
    std::vector<std::string> begun;
    // The steps keep their done callbacks instead of answering, so the test decides when each one
    // finishes.
    std::vector<FactoryReset::StepDone> answers;
    for (const char* key : {"SET_FCTRY_ADD_STR_Net", "SET_FCTRY_ADD_STR_SMSLoc"})
        reset.setCardStep(key, [&begun, &answers, key](FactoryReset::StepDone done) {
            begun.push_back(key);
            answers.push_back(std::move(done));
        });
    int reports = 0;
    ASSERT_TRUE(reset.run(true, [&](const FactoryReset::Outcome&) { ++reports; }));
    // Only the first step has begun; the second waits for the first one's answer.
    EXPECT_EQ(begun, std::vector<std::string>{"SET_FCTRY_ADD_STR_Net"});
    EXPECT_TRUE(reset.running());
    // A second run while one is under way is refused, and its report never comes.
    EXPECT_FALSE(reset.run(true, [&](const FactoryReset::Outcome&) { ADD_FAILURE() << "a second reset ran"; }));
    EXPECT_EQ(settings.record().noStandby, 0) << "nothing written while the card answers";

    // Answering the first step begins the second. The report waits for the last.
    answers[0](true);
    EXPECT_EQ(begun.size(), 2u);
    EXPECT_EQ(reports, 0);
    answers[1](true);
    EXPECT_EQ(reports, 1);
    // The record is written only once the last step has answered.
    EXPECT_EQ(settings.record().noStandby, 1);
    // A step that answers twice does not run the rest again.
    answers[1](false);
    EXPECT_EQ(reports, 1);
}

} // namespace
