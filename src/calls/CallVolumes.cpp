/*
 * Keeps the call window's earphone and microphone bar positions in step with the card and with the
 * volume file, whose three slots hold the microphone level, the earphone level and the earphone
 * level saved for dialling. Card requests go through CallLibrary and answer later, so each step
 * that depends on an answer continues inside its completion. earphone_ and microphone_ are what
 * the bars show, and the previous fields are where a failed set returns them. levels_ mirrors the
 * file, and each write to the file follows a load or a creation. changed() asks the window to
 * redraw after an answer moved a bar.
 */
#include "calls/CallVolumes.h"

#include "calls/CallHost.h"
#include "calls/CallLibrary.h"
#include "calls/CallLog.h"

#include <algorithm>
#include <array>

namespace {
// Slots of the file's Levels as indexed throughout: 0 the microphone, 1 the earphone, 2 the
// earphone level saved for a dial.
constexpr int Microphone = 0;
constexpr int Earphone = 1;
constexpr int SavedEarphone = 2;
// The card's loudspeaker levels for the bar's positions 0 to 5.
constexpr std::array<std::int32_t, 6> RawEarphoneLevels{0, 56, 111, 155, 205, 255};
} // namespace

int CallVolumes::earphonePositionOf(std::int32_t raw)
{
    // A linear search of the six levels, where the index found is the bar position, so raw 155
    // gives 3. A level between entries, say 100, matches none and falls back to 0.
    const auto at = std::find(RawEarphoneLevels.begin(), RawEarphoneLevels.end(), raw);
    if (at == RawEarphoneLevels.end()) {
        qCInfo(callsLog) << "loudspeaker level" << raw << "is no bar position; showing 0";
        return 0;
    }
    return static_cast<int>(at - RawEarphoneLevels.begin());
}

CallVolumes::CallVolumes(CallLibrary& library, CallHost& host) : library_(library), host_(host) {}

CallVolumes::CallVolumes(CallLibrary& library, CallHost& host, const QString& path)
    : library_(library), host_(host), file_(path)
{
}

bool CallVolumes::loadFile()
{
    if (!file_.exists())
        return false;
    // Overwrites the whole in-memory copy, so any change to levels_ that was not stored is lost.
    levels_ = file_.read();
    return true;
}

bool CallVolumes::createFile()
{
    const VolumeConfig::Levels initial{VolumeConfig::InitialLevel, VolumeConfig::InitialLevel,
                                       VolumeConfig::InitialLevel};
    // On failure levels_ keeps its old contents, and readEarphoneFromCard then skips storing the
    // card's level.
    if (!file_.write(initial)) {
        qCWarning(callsLog) << "the volume file cannot be made; the levels stay in memory";
        return false;
    }
    levels_ = initial;
    return true;
}

void CallVolumes::store()
{
    if (!file_.write(levels_))
        qCWarning(callsLog) << "the volume file was not written";
}

void CallVolumes::atCreation()
{
    if (loadFile()) {
        // Opening shows the earphone level saved before the last dial, not slot 1, alongside the
        // stored microphone level.
        earphone_ = levels_[SavedEarphone];
        microphone_ = levels_[Microphone];
    } else {
        createFile();
        earphone_ = 3;
        microphone_ = 2;
    }
    // With previous equal to current, a failed set before any press leaves the bars where they
    // are.
    previousEarphone_ = earphone_;
    previousMicrophone_ = microphone_;
}

void CallVolumes::changed()
{
    if (changed_)
        changed_();
}

void CallVolumes::setupOnReady(std::function<void(std::optional<bool>)> muted)
{
    ensureFile();
    // If neither load nor creation works, the bars take whatever levels_ already holds.
    microphone_ = previousMicrophone_ = levels_[Microphone];
    earphone_ = previousEarphone_ = levels_[Earphone];
    // The mute state is asked only after the earphone read has answered and the bars were redrawn.
    readEarphoneFromCard([this, muted] {
        library_.micMuteState([muted](MecCode mute) {
            if (mute == MecMicMuted)
                muted(true);
            else if (mute == MecMicNotMuted)
                muted(false);
            else {
                qCInfo(callsLog) << "the card's mute state not known, code" << mute;
                muted(std::nullopt);
            }
        });
    });
}

void CallVolumes::readEarphoneFromCard(std::function<void()> then)
{
    // Every path, success or failure, ends here: the window redraws, then `then` runs once.
    auto done = [this, then] {
        changed();
        if (then)
            then();
    };
    library_.readEarphoneVolume([this, done](MecCode code, std::int32_t raw) {
        // A failed read leaves both the bars and the file alone.
        if (code != 0) {
            done();
            return;
        }
        if (loadFile()) {
            takeEarphone(raw, true);
            done();
            return;
        }
        // Made afresh, then the card asked again.
        const bool made = createFile();
        // The first answer is dropped. The second read's level reaches the file only if creation
        // succeeded.
        library_.readEarphoneVolume([this, made, done](MecCode code, std::int32_t raw) {
            if (code == 0)
                takeEarphone(raw, made);
            done();
        });
    });
}

void CallVolumes::takeEarphone(std::int32_t raw, bool haveFile)
{
    earphone_ = previousEarphone_ = earphonePositionOf(raw);
    // Writes only when the card's position differs from the stored one, so a matching read costs
    // no file write.
    if (haveFile && levels_[Earphone] != earphone_) {
        levels_[Earphone] = earphone_;
        store();
    }
}

void CallVolumes::setEarphoneLevel(int position)
{
    // Only the card is set here, and callers move earphone_ themselves. A position outside 0..5 is
    // clamped, so -1 sends 0 and 9 sends 5.
    library_.setEarphoneVolume(std::clamp(position, 0, EarphoneMax), [this](MecCode code) {
        if (code != 0) {
            // Failure puts the bar back where it stood when pressed, then redraws it.
            earphone_ = previousEarphone_;
            changed();
            host_.warn("CALL_MSG_STR_EARPHONEVOLFAILED", 2);
            return;
        }
        previousEarphone_ = earphone_;
        // With no file, a new one is made and filled from a fresh card read rather than from the
        // bar.
        if (!loadFile()) {
            if (createFile())
                readEarphoneFromCard();
            return;
        }
        if (levels_[Earphone] != earphone_) {
            levels_[Earphone] = earphone_;
            store();
        }
    });
}

void CallVolumes::earphoneMoved(int position)
{
    earphone_ = std::clamp(position, 0, EarphoneMax);
    setEarphoneLevel(earphone_);
}

void CallVolumes::microphoneMoved(int position)
{
    microphone_ = std::clamp(position, 0, MicrophoneMax);
    library_.setMicrophoneVolume(microphone_, [this](MecCode code) {
        if (code != 0) {
            microphone_ = previousMicrophone_;
            changed();
            host_.warn("CALL_MSG_STR_MICROPHONEVOLFAILED", 2);
            return;
        }
        previousMicrophone_ = microphone_;
        // ensureFile makes a missing file so the microphone level still gets its slot; if that
        // fails too, nothing is written.
        if (ensureFile() && levels_[Microphone] != microphone_) {
            levels_[Microphone] = microphone_;
            store();
        }
    });
}

void CallVolumes::saveForDialling()
{
    if (loadFile()) {
        // Copies the file's earphone slot, not the bar, into the saved slot.
        levels_[SavedEarphone] = levels_[Earphone];
        store();
    } else if (createFile()) {
        // A fresh file takes the card's current level before the dialling level below is sent.
        readEarphoneFromCard();
    }
    // The bar keeps its place: it says the level the call returns to. The
    // level sent does not depend on the read, so it goes right behind it,
    // before the dial.
    setEarphoneLevel(DiallingEarphone);
}

// The card gets the bar's level back; a file made afresh takes the card's
// level first, and that is the level set.
void CallVolumes::restoreEarphone()
{
    // When the file loads, or cannot be made, the bar's level is sent at once without a read.
    if (!loadFile() && createFile())
        readEarphoneFromCard([this] { setEarphoneLevel(earphone_); });
    else
        setEarphoneLevel(earphone_);
}
