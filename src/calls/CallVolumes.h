#pragma once

// The call window's earphone and microphone levels: where the bars stand,
// what the card is set to, and what the volume file keeps (microphone,
// earphone, and the earphone level saved while a call is dialled). The
// window shows the bars where this class says after each step, and again
// when the card's answer moved them (onChange).
//
// The card answers later: a step that depends on an answer (a read that
// decides the level set next) goes on in the completion, so the card gets
// its commands in the order they always had.

#include "config/VolumeConfig.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CallHost;
class CallLibrary;

class CallVolumes {
public:
    static constexpr int EarphoneMax = 5;
    static constexpr int MicrophoneMax = 3;
    // The earphone level while a call is being dialled.
    static constexpr int DiallingEarphone = 2;

    // The bar position of the card's raw loudspeaker level; a value of no
    // position gives 0.
    static int earphonePositionOf(std::int32_t raw);

    // The volumes in the user's "volconfig.ran" (DataPaths).
    CallVolumes(CallLibrary& library, CallHost& host);
    CallVolumes(CallLibrary& library, CallHost& host, const QString& path);

    // Called when an answer of the card moved a bar.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // The window is made: the bars from the file (the saved earphone level
    // and the microphone level), or 3 and 2 when it had to be made.
    void atCreation();
    // The card is ready: the bars from the file, the earphone level from
    // the card; `muted` gets the mute state the card reports (none when it
    // cannot tell).
    void setupOnReady(std::function<void(std::optional<bool>)> muted);
    // The bar follows the card's loudspeaker level; the file keeps it.
    // `then` runs once the card answered.
    void readEarphoneFromCard(std::function<void()> then = {});
    // The card's earphone level set; on failure the bar goes back to where
    // it was and "CALL_MSG_STR_EARPHONEVOLFAILED" is shown. The file keeps
    // the bar's position.
    void setEarphoneLevel(int position);
    // The user moved a bar to `position` (from where it was pressed).
    void earphoneMoved(int position);
    void microphoneMoved(int position);
    // A bar is pressed: where it stands now is where a failure returns it.
    void rememberEarphone(int position) { previousEarphone_ = position; }
    void rememberMicrophone(int position) { previousMicrophone_ = position; }
    // Around a dial: the file saves the earphone level and the card goes
    // to level 2; afterwards the card gets the bar's level back.
    void saveForDialling();
    void restoreEarphone();

    int earphoneBar() const { return earphone_; }
    int microphoneBar() const { return microphone_; }
    const VolumeConfig::Levels& levels() const { return levels_; }

private:
    // The file's levels into memory; false when there is no file.
    bool loadFile();
    // A missing file made with 2, 2, 2; false when it cannot be.
    bool createFile();
    bool ensureFile() { return loadFile() || createFile(); }
    void store();
    void takeEarphone(std::int32_t raw, bool haveFile);
    void changed();

    CallLibrary& library_;
    CallHost& host_;
    VolumeConfig file_;
    VolumeConfig::Levels levels_{VolumeConfig::InitialLevel, VolumeConfig::InitialLevel, VolumeConfig::InitialLevel};
    int earphone_ = 0;
    int microphone_ = 0;
    int previousEarphone_ = 0;
    int previousMicrophone_ = 0;
    std::function<void()> changed_;
};
