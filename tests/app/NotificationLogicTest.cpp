// The notifications' logic without a window: the sound player's priorities
// and the tray's hint.

#include "MessageBoxRecording.h"
#include "app/SoundPlayer.h"
#include "app/TrayState.h"
#include "config/ResStringManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct RecordingOutput : SoundOutput {
    std::vector<QString> log;
    bool playable = true;
    bool play(const QString& path) override
    {
        log.push_back("play " + path);
        return playable;
    }
    void stop() override { log.push_back("stop"); }
    void beep() override { log.push_back("beep"); }
};

TEST(SoundPlayer, HigherPrioritiesAreNeverCutOff)
{
    RecordingOutput out;
    SoundPlayer player(out);
    player.setProgramFolder(QStringLiteral("/opt/dc"));

    EXPECT_EQ(player.play(QString(), 0), SoundPlayer::Played) << "nothing to stop";
    EXPECT_EQ(player.play(QStringLiteral("./ring.wav"), 3), SoundPlayer::Played);
    EXPECT_EQ(player.priority(), 3);
    // A message during the ring tone plays nothing.
    EXPECT_EQ(player.play(QStringLiteral("/x/msg.wav"), 2), SoundPlayer::Played);
    EXPECT_EQ(player.priority(), 3);
    // The ring tone loops until it is stopped.
    out.finished(true);
    EXPECT_EQ(player.play(QString(), 0), SoundPlayer::Stopped);
    EXPECT_EQ(out.log, (std::vector<QString>{"play /opt/dc/ring.wav", "play /opt/dc/ring.wav", "stop"}));

    // A ring tone cuts a message sound off; a finished message sound frees the player.
    out.log.clear();
    player.play(QStringLiteral("/x/msg.wav"), 2);
    player.play(QStringLiteral("/x/ring.wav"), 3);
    EXPECT_EQ(out.log, (std::vector<QString>{"play /x/msg.wav", "stop", "play /x/ring.wav"}));
    player.play(QString(), 0);
    player.play(QStringLiteral("/x/msg.wav"), 2);
    out.finished(true);
    EXPECT_EQ(player.priority(), 0);

    // What cannot be played beeps and says so, so that the caller can try
    // the factory sound.
    out.log.clear();
    out.playable = false;
    EXPECT_EQ(player.play(QStringLiteral("/x/broken.wav"), 1), SoundPlayer::Failed);
    EXPECT_EQ(out.log, (std::vector<QString>{"play /x/broken.wav", "beep"}));
    EXPECT_EQ(player.priority(), 0);
}

// The program ends with the ring tone playing: the player goes first, then
// its output, whose sound says at its end that it stopped (QSoundEffect
// does, from its destructor). Nothing reaches the player that is gone.
TEST(SoundPlayer, AnOutputThatOutlivesItsPlayerTellsItNothing)
{
    struct EndingOutput : RecordingOutput {
        ~EndingOutput() override
        {
            if (finished)
                finished(true);
        }
    };
    auto out = std::make_unique<EndingOutput>();
    auto player = std::make_unique<SoundPlayer>(*out);
    ASSERT_EQ(player->play(QStringLiteral("/x/ring.wav"), 3), SoundPlayer::Played);
    player.reset();
    EXPECT_FALSE(out->finished) << "the player let go of its output";
    out.reset();
}

TEST(TrayState, HintsFollowTheCardStateAndTheList)
{
    useShippedLanguage();
    struct Row {
        CardState state;
        TrayList list;
        int index;
        bool ringing;
        const char* key; // null: the hint stays
    } const rows[] = {
        {NotDetected, TrayList::Main, 0, false, "Main_NotDetected1_Str"},
        {ModeCheck, TrayList::Main, 7, false, "Main_HANDOVER1_STR"},
        {WaitPuk, TrayList::Main, 1, false, "Main_NetstatWaitpuk1_STR"},
        {Ready, TrayList::Main, 3, false, "Main_NetstatReady1_STR"},
        {Ready, TrayList::Main, 2, false, "Main_NetstatNosig1_STR"},
        {Ready, TrayList::Main, 5, false, nullptr},
        {NetworkCheck, TrayList::IncomingCall, 0, true, "Main_Incomingcall_STR"},
        {NetworkCheck, TrayList::IncomingCall, 0, false, "Main_Missedcall_STR"},
        {Ready, TrayList::NewSms, 2, false, "Main_NewSMS_STR"},
        {Ready, TrayList::Internet, 2, false, "Main_NetstatInternet1_STR"},
        {PinCancelled, TrayList::Main, 9, false, nullptr},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TrayState::hint(r.state, r.list, r.index, r.ringing, {}), r.key ? langText(r.key) : QString())
            << r.state << " " << static_cast<int>(r.list);
    }
    EXPECT_EQ(TrayState::hint(Ready, TrayList::Internet, 2, false, QStringLiteral("Connected 00:01:05")),
              "Connected 00:01:05");

    TrayState tray;
    tray.animate(TrayList::NewSms);
    tray.tick(4);
    tray.tick(4);
    EXPECT_EQ(tray.index(), 2);
    tray.animate(TrayList::NewSms);
    EXPECT_EQ(tray.index(), 2) << "animating the same list again does not restart it";
    tray.tick(4);
    tray.tick(4);
    EXPECT_EQ(tray.index(), 0);
    tray.show(TrayList::Main, 3);
    tray.tick(4);
    EXPECT_EQ(tray.index(), 3);
    EXPECT_FALSE(tray.animating());
}

} // namespace
