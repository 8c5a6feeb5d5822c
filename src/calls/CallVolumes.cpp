#include "calls/CallVolumes.h"

#include "calls/CallHost.h"
#include "calls/CallLibrary.h"
#include "calls/CallLog.h"

#include <algorithm>
#include <array>

namespace {
constexpr int Microphone = 0;
constexpr int Earphone = 1;
constexpr int SavedEarphone = 2;
// The card's loudspeaker levels for the bar's positions 0 to 5.
constexpr std::array<std::int32_t, 6> RawEarphoneLevels{0, 56, 111, 155, 205, 255};
} // namespace

int CallVolumes::earphonePositionOf(std::int32_t raw)
{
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
    levels_ = file_.read();
    return true;
}

bool CallVolumes::createFile()
{
    const VolumeConfig::Levels initial{VolumeConfig::InitialLevel, VolumeConfig::InitialLevel,
                                       VolumeConfig::InitialLevel};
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
        earphone_ = levels_[SavedEarphone];
        microphone_ = levels_[Microphone];
    } else {
        createFile();
        earphone_ = 3;
        microphone_ = 2;
    }
    previousEarphone_ = earphone_;
    previousMicrophone_ = microphone_;
}

std::optional<bool> CallVolumes::setupOnReady()
{
    ensureFile();
    microphone_ = previousMicrophone_ = levels_[Microphone];
    earphone_ = previousEarphone_ = levels_[Earphone];
    readEarphoneFromCard();
    const MecCode mute = library_.micMuteState();
    if (mute == MecMicMuted)
        return true;
    if (mute == MecMicNotMuted)
        return false;
    qCInfo(callsLog) << "the card's mute state not known, code" << mute;
    return std::nullopt;
}

void CallVolumes::readEarphoneFromCard()
{
    std::int32_t raw = 0;
    if (library_.readEarphoneVolume(raw) != 0)
        return;
    bool haveFile = loadFile();
    if (!haveFile) {
        // Made afresh, then the card asked again.
        haveFile = createFile();
        if (library_.readEarphoneVolume(raw) != 0)
            return;
    }
    earphone_ = previousEarphone_ = earphonePositionOf(raw);
    if (haveFile && levels_[Earphone] != earphone_) {
        levels_[Earphone] = earphone_;
        store();
    }
}

bool CallVolumes::setEarphoneLevel(int position)
{
    if (library_.setEarphoneVolume(std::clamp(position, 0, EarphoneMax)) != 0) {
        earphone_ = previousEarphone_;
        host_.warn("CALL_MSG_STR_EARPHONEVOLFAILED", 2);
        return false;
    }
    previousEarphone_ = earphone_;
    if (!loadFile()) {
        if (createFile())
            readEarphoneFromCard();
        return true;
    }
    if (levels_[Earphone] != earphone_) {
        levels_[Earphone] = earphone_;
        store();
    }
    return true;
}

void CallVolumes::earphoneMoved(int position)
{
    earphone_ = std::clamp(position, 0, EarphoneMax);
    setEarphoneLevel(earphone_);
}

void CallVolumes::microphoneMoved(int position)
{
    microphone_ = std::clamp(position, 0, MicrophoneMax);
    if (library_.setMicrophoneVolume(microphone_) != 0) {
        microphone_ = previousMicrophone_;
        host_.warn("CALL_MSG_STR_MICROPHONEVOLFAILED", 2);
        return;
    }
    previousMicrophone_ = microphone_;
    if (ensureFile() && levels_[Microphone] != microphone_) {
        levels_[Microphone] = microphone_;
        store();
    }
}

void CallVolumes::saveForDialling()
{
    if (loadFile()) {
        levels_[SavedEarphone] = levels_[Earphone];
        store();
    } else if (createFile()) {
        readEarphoneFromCard();
    }
    // The bar keeps its place: it says the level the call returns to.
    setEarphoneLevel(DiallingEarphone);
}

void CallVolumes::restoreEarphone()
{
    if (!loadFile() && createFile())
        readEarphoneFromCard();
    setEarphoneLevel(earphone_);
}
