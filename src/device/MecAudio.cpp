// The call's audio: the loudspeaker level (+CLVL), the microphone's mute
// (+CMUT), and what TS 27.007 has no command for (the earphone check, the
// microphone gain).

#include "device/at/ParseCalls.h"
#include "device/AudioLevels.h"
#include "device/CallReports.h"
#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"

#include <string>

static_assert(mec::Muted == MecMicMuted && mec::NotMuted == MecMicNotMuted);

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// The card's loudspeaker levels, asked once per session: each card has its
// own range (0-5, 1-7, 0-100, ...).
MecCode speakerRange(at::LevelRange& range)
{
    CallReports& memory = lib().calls();
    if (const std::optional<at::LevelRange> known = memory.speakerRange()) {
        range = *known;
        return mec::Ok;
    }
    if (const MecCode code = queryLine(lib(), {.text = "AT+CLVL=?", .prefixes = {"+CLVL:"}}, range, at::parseClvlTest))
        return code;
    memory.noteSpeakerRange(range);
    return mec::Ok;
}
} // namespace

MecCode MEC_CheckEarPhone(std::uint8_t* present)
{
    // No standard command tells whether a headset is plugged in, and the
    // card plays the call wherever its audio is wired: it counts as there.
    if (!present)
        return mec::BadArgument;
    *present = 1;
    return mec::Ok;
}

MecCode MEC_ReadEarPhoneVol(std::int32_t* raw)
{
    if (!raw)
        return mec::BadArgument;
    at::LevelRange range;
    if (const MecCode code = speakerRange(range))
        return code;
    int level = 0;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CLVL?", .prefixes = {"+CLVL:"}}, level, at::parseClvlQuery))
        return code;
    *raw = audio::rawForLevel(level, range);
    return mec::Ok;
}

MecCode MEC_SetEarphoneVol(std::int32_t position)
{
    if (position < 0 || position > audio::kTopPosition)
        return mec::BadArgument;
    at::LevelRange range;
    if (const MecCode code = speakerRange(range))
        return code;
    return queryOk(lib(), {.text = "AT+CLVL=" + std::to_string(audio::levelForPosition(position, range))});
}

MecCode MEC_SetMicrophoneVol(std::int32_t position)
{
    // TS 27.007 has no command for the microphone's gain, and what some
    // makers add differs from card to card. Saying it was set when nothing
    // changed would mislead the user: not supported.
    if (position < 0 || position > 3)
        return mec::BadArgument;
    return mec::NotSupported;
}

MecCode MEC_GetMicMuteState()
{
    bool muted = false;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CMUT?", .prefixes = {"+CMUT:"}}, muted, at::parseCmutQuery))
        return code;
    return muted ? mec::Muted : mec::NotMuted;
}

MecCode MEC_SetMicMute(std::uint8_t mute)
{
    if (mute > 1)
        return mec::BadArgument;
    return queryOk(lib(), {.text = mute ? "AT+CMUT=1" : "AT+CMUT=0"});
}
