/*
 * Plays one event sound at a time by priority, remembering the file and priority so the output's
 * end report can restart the ring tone or free the slot.
 */
#include "app/SoundPlayer.h"

SoundPlayer::SoundPlayer(SoundOutput& output) : output_(output)
{
    // The destructor clears this hook, since the output may outlive the player.
    output_.finished = [this](bool normally) { ended(normally); };
}

SoundPlayer::~SoundPlayer()
{
    output_.finished = nullptr;
}

int SoundPlayer::play(const QString& path, int priority)
{
    if (priority == 0) {
        if (priority_ == 0)
            return Played;
        file_.clear();
        priority_ = 0;
        output_.stop();
        return Stopped;
    }
    // An equal priority replaces the playing sound; a lower one is refused. For example, a message
    // sound (2) during the ring (3) returns Played, and the ring goes on.
    if (priority_ > priority)
        return Played;
    if (priority_ != 0)
        output_.stop();
    QString file = path;
    // ".\sound.wav" and "./sound.wav": relative to the program, not to
    // wherever it was started from.
    if (file.startsWith(QLatin1Char('.')) && !programFolder_.isEmpty())
        file = programFolder_ + QLatin1Char('/') + file.mid(2);
    if (file.isEmpty() || !output_.play(file)) {
        priority_ = 0;
        output_.beep();
        return Failed;
    }
    file_ = file;
    priority_ = priority;
    return Played;
}

void SoundPlayer::ended(bool normally)
{
    // Only priority 3 restarts its file after a normal end; a broken-off end or a failed restart
    // frees the slot.
    if (normally && priority_ == 3 && !file_.isEmpty() && output_.play(file_))
        return;
    priority_ = 0;
}
