// Supplementary services for voice calls: forwarding (+CCFC), barring
// (+CLCK on a barring facility), call waiting (+CCWA) and the presentation
// of our own number (+CLIR). Reads and changes go to the network, so they
// get the network's time; whatever the network or the card refuses is
// mec::ServiceRefused.

#include "device/at/ParseServices.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "platform/RecordText.h"

#include <cstring>
#include <string>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// The +CME ERROR value of a wrong password (TS 27.007 9.2).
constexpr int kIncorrectPassword = 16;

// The library's code for a service command's result. A refusal by the card
// or the network, whatever its number, is one code for the page; a wrong
// barring password is worth a line in the log all the same.
MecCode serviceCode(const at::AtCommand& command, const at::AtResult& result)
{
    if (result.ok())
        return mec::Ok;
    if (result.outcome == at::Outcome::CmeError || result.outcome == at::Outcome::Error) {
        if (result.outcome == at::Outcome::CmeError && result.code == kIncorrectPassword
            && command.text.starts_with("AT+CLCK="))
            logDeviceEvent("the network refused the barring password");
        return mec::ServiceRefused;
    }
    return lib().failureCode(command, result);
}

// Runs a service command and parses its answer lines with parse(lines) ->
// bool; an answer that cannot be read is logged and fails with mec::Failed.
template <class Parse>
MecCode runService(const at::AtCommand& command, Parse parse)
{
    const at::AtResult result = lib().run(command);
    if (const MecCode code = serviceCode(command, result))
        return code;
    if (parse(result.lines))
        return mec::Ok;
    logUnreadableAnswer(command, result);
    return mec::Failed;
}

MecCode runService(const at::AtCommand& command)
{
    return runService(command, [](const std::vector<std::string>&) { return true; });
}

// The two letters of a facility field that holds them and a NUL.
std::string facilityText(const char* field, std::size_t size)
{
    return field ? std::string(field, strnlen(field, size)) : std::string();
}

}  // namespace

MecCode MEC_GetCallForwardSet(std::uint32_t reason, MEC_CALL_FORWARD_INFO* info)
{
    if (!info || reason > 5)
        return mec::BadArgument;
    std::memset(info, 0, sizeof *info);
    at::VoiceForwarding voice;
    const at::AtCommand command{.text = "AT+CCFC=" + std::to_string(reason) + ",2",
                                .prefixes = {"+CCFC:"},
                                .timeout = at::kNetworkTimeout};
    const MecCode code = runService(command, [&voice](const std::vector<std::string>& lines) {
        std::vector<at::ForwardingLine> parsed;
        if (!at::parseCcfcQuery(lines, parsed))
            return false;
        voice = at::voiceForwarding(parsed);
        return true;
    });
    if (code)
        return code;
    info->status = voice.active ? 1 : 0;
    info->classx = at::kVoiceClass;
    copyRecordText(info->number, sizeof info->number, voice.number);
    return mec::Ok;
}

MecCode MEC_SetCallForwardCmd(MEC_CALL_FORWARD_CMD command, MEC_CALL_FORWARD_INFO* result)
{
    if (result)
        std::memset(result, 0, sizeof *result);
    const std::string number(command.number, strnlen(command.number, sizeof command.number));
    const auto text = command.reason <= 5 && (command.mode == 3 || command.mode == 4)
                          ? at::forwardingCommand(static_cast<int>(command.reason), static_cast<int>(command.mode),
                                                  number, at::kVoiceClass)
                          : std::nullopt;
    if (!text) {
        logDeviceEvent("a forwarding change was not sent: reason 0..5, mode 3 with 1 to 26 digits or mode 4");
        return mec::BadArgument;
    }
    if (const MecCode code = runService({.text = *text, .timeout = at::kNetworkTimeout}))
        return code;
    if (result && command.mode == 3) {
        result->status = 1;
        result->classx = at::kVoiceClass;
        copyRecordText(result->number, sizeof result->number, number);
    }
    return mec::Ok;
}

MecCode MEC_GetCallBarringCmd(const char* facility, std::uint32_t* status)
{
    const std::string fac = facilityText(facility, 3);
    if (!status || !at::isBarringFacility(fac))
        return mec::BadArgument;
    bool barred = false;
    const MecCode code = runService(
        {.text = "AT+CLCK=\"" + fac + "\",2", .prefixes = {"+CLCK:"}, .timeout = at::kNetworkTimeout},
        [&barred](const std::vector<std::string>& lines) {
            const auto voice = at::parseClassStatusForVoice(lines, "+CLCK:");
            barred = voice.value_or(false);
            return voice.has_value();
        });
    if (code)
        return code;
    *status = barred ? 1 : 0;
    return mec::Ok;
}

MecCode MEC_SetCallBarringCmd(MEC_CALL_BARRING_CMD command, std::uint32_t* status)
{
    const std::string fac = facilityText(command.facility, sizeof command.facility);
    const std::string password = facilityText(command.password, sizeof command.password);
    if (!at::isBarringFacility(fac) || command.mode > 1 || !at::isBarringPassword(password)) {
        logDeviceEvent("a barring change was not sent: a barring facility, mode 0 or 1 and a password of 4 to 8 digits");
        return mec::BadArgument;
    }
    const std::string text = "AT+CLCK=\"" + fac + "\"," + std::to_string(command.mode) + ",\"" + password + "\","
                             + std::to_string(at::kVoiceClass);
    if (const MecCode code = runService({.text = text, .timeout = at::kNetworkTimeout}))
        return code;
    if (status)
        *status = command.mode;
    return mec::Ok;
}

MecCode MEC_GetCallerListMode(std::uint32_t* mode)
{
    if (!mode)
        return mec::BadArgument;
    bool shown = true;
    const MecCode code = runService({.text = "AT+CLIR?", .prefixes = {"+CLIR:"}, .timeout = at::kNetworkTimeout},
                                    [&shown](const std::vector<std::string>& lines) {
                                        return lines.size() == 1 && at::parseClirQuery(lines.front(), shown);
                                    });
    if (code)
        return code;
    *mode = shown ? 1 : 0;
    return mec::Ok;
}

MecCode MEC_CallerModeSetCmd(std::uint32_t mode)
{
    if (mode > 1)
        return mec::BadArgument;
    // +CLIR=2 suppresses the restriction (the number is shown), 1 invokes it.
    return runService({.text = mode == 1 ? "AT+CLIR=2" : "AT+CLIR=1"});
}

// The waiting calls stay announced (<n> 1) whatever is asked or changed:
// the call manager lives on those announcements.
MecCode MEC_GetCallWaiting(std::uint32_t* state)
{
    if (!state)
        return mec::BadArgument;
    bool on = false;
    const MecCode code = runService({.text = "AT+CCWA=1,2", .prefixes = {"+CCWA:"}, .timeout = at::kNetworkTimeout},
                                    [&on](const std::vector<std::string>& lines) {
                                        const auto voice = at::parseClassStatusForVoice(lines, "+CCWA:");
                                        on = voice.value_or(false);
                                        return voice.has_value();
                                    });
    if (code)
        return code;
    *state = on ? 1 : 0;
    return mec::Ok;
}

MecCode MEC_SetCallWaiting(std::uint32_t on)
{
    if (on > 1)
        return mec::BadArgument;
    return runService({.text = "AT+CCWA=1," + std::to_string(on) + "," + std::to_string(at::kVoiceClass),
                       .timeout = at::kNetworkTimeout});
}
