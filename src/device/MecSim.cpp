// SIM and lock operations: PIN and PUK, the PIN request, the network lock,
// and raw SIM file access. Every code from the user is checked before it
// goes into a command: only digits of the right length are ever sent.

#include "device/at/AtArgs.h"
#include "device/at/ParseSim.h"
#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"
#include "platform/RecordText.h"
#include "device/SimText.h"

#include <cstring>
#include <string>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

MecCode readPinState(at::PinState& state)
{
    return queryLine(lib(), {.text = "AT+CPIN?", .prefixes = {"+CPIN:"}}, state, at::parseCpinQuery);
}

// A code's attempts as +CPINR gives them; -1 when unknown.
struct Attempts {
    int left = -1;
    int full = -1;  // what a correct code sets the counter back to
};

Attempts attemptsOf(const char* codeName)
{
    std::vector<at::PinRetries> retries;
    const at::AtCommand command{.text = std::string("AT+CPINR=\"") + codeName + "\"", .prefixes = {"+CPINR:"}};
    if (queryLines(lib(), command, retries, at::parseCpinr) != mec::Ok)
        return {};
    for (const at::PinRetries& r : retries)
        if (r.code == codeName)
            return {r.retries, r.defaultRetries};
    return {};
}

// An error without a number (plain ERROR, or a text no table knows) says
// nothing of why the card refused a code.
bool withoutErrorNumber(const at::AtResult& result)
{
    return result.outcome == at::Outcome::Error
        || ((result.outcome == at::Outcome::CmeError || result.outcome == at::Outcome::CmsError) && result.code < 0);
}

// A code refused without an error number: its counter tells. Used up: the
// code is blocked; below full: the check counted, the code was wrong; full:
// the card refused the command without checking the code. A card without
// +CPINR: the code was wrong, as a refused code almost always is.
MecCode refusedCode(const Attempts& attempts)
{
    if (attempts.left == 0)
        return mec::Blocked;
    if (attempts.left > 0 && attempts.full > 0 && attempts.left >= attempts.full)
        return mec::Failed;
    return mec::WrongPassword;
}

// A wrong PIN that used up the last attempt leaves the SIM asking for its
// PUK, and cards differ in what they answer to a PIN while the PUK is
// awaited (12, 16, 3): the SIM's own state decides.
MecCode pinFailure(const at::AtResult& result)
{
    const MecCode code = codeOf(result);
    if (code == mec::NoCard || code == mec::Timeout)
        return code;
    at::PinState state;
    if (readPinState(state) == mec::Ok && state == at::PinState::SimPuk)
        return mec::Blocked;
    if (withoutErrorNumber(result))
        return refusedCode(attemptsOf("SIM PIN"));
    return code;
}

MecCode pukFailure(const at::AtResult& result)
{
    const MecCode failure = codeOf(result);
    if (failure == mec::WrongPassword) {
        // The last wrong PUK blocks the SIM for good.
        return attemptsOf("SIM PUK").left == 0 ? mec::Blocked : mec::WrongPassword;
    }
    if (withoutErrorNumber(result)) {
        const Attempts attempts = attemptsOf("SIM PUK");
        at::PinState state;
        if (attempts.left == 0)
            return mec::Blocked;
        // Still asking for the PUK: the PUK was not taken.
        if (readPinState(state) == mec::Ok && state == at::PinState::SimPuk
            && refusedCode(attempts) == mec::WrongPassword)
            return mec::WrongPassword;
        return mec::PukFailed;
    }
    if (failure == mec::NoCard || failure == mec::Timeout || failure == mec::NoSim)
        return failure;
    return mec::PukFailed;
}
} // namespace

MecCode MEC_GetPinState(std::uint8_t* state)
{
    at::PinState pin;
    if (const MecCode code = readPinState(pin))
        return code;
    switch (pin) {
    case at::PinState::Ready:
        *state = 0;
        break;
    case at::PinState::SimPin:
        *state = 1;
        break;
    case at::PinState::SimPuk:
        *state = 2;
        break;
    default:
        // Network and other personalisation codes: the lock check handles them.
        *state = 3;
        break;
    }
    return mec::Ok;
}

MecCode MEC_SetPin(const char* code, const char* newPin)
{
    // A SIM that opens up again sets the message storages anew on some cards.
    lib().messages().selectionUnknown();
    const std::string first = code ? code : "";
    const std::string second = newPin ? newPin : "";
    if (second.empty()) {
        if (!at::isPin(first))
            return mec::BadArgument;
        const at::AtResult result = lib().run({.text = "AT+CPIN=\"" + first + "\"", .timeout = at::kSimTimeout});
        return result.ok() ? mec::Ok : pinFailure(result);
    }
    if (!at::isPuk(first) || !at::isPin(second))
        return mec::BadArgument;
    const at::AtResult result = lib().run({.text = "AT+CPIN=\"" + first + "\",\"" + second + "\"", .timeout = at::kSimTimeout});
    return result.ok() ? mec::Ok : pukFailure(result);
}

MecCode MEC_IfPinEnable(std::uint8_t* enabled)
{
    std::vector<at::LockStatus> status;
    if (const MecCode code = queryAnswer(lib(), {.text = "AT+CLCK=\"SC\",2", .prefixes = {"+CLCK:"}, .timeout = at::kSimTimeout},
                                         [&](const at::AtResult& result) {
                                             return at::parseClckQuery(result.lines, status) && !status.empty();
                                         }))
        return code;
    *enabled = status.front().status == 1 ? 1 : 0;
    return mec::Ok;
}

MecCode MEC_SetPinEnable(std::uint8_t enable, const char* pin)
{
    const std::string code = pin ? pin : "";
    if (!at::isPin(code))
        return mec::BadArgument;
    const at::AtResult result =
        lib().run({.text = std::string("AT+CLCK=\"SC\",") + (enable ? "1" : "0") + ",\"" + code + "\"",
                   .timeout = at::kSimTimeout});
    return result.ok() ? mec::Ok : pinFailure(result);
}

MecCode MEC_ChangePinPasswd(const char* oldPin, const char* newPin)
{
    const std::string from = oldPin ? oldPin : "";
    const std::string to = newPin ? newPin : "";
    if (!at::isPin(from) || !at::isPin(to))
        return mec::BadArgument;
    const at::AtResult result = lib().run({.text = "AT+CPWD=\"SC\",\"" + from + "\",\"" + to + "\"", .timeout = at::kSimTimeout});
    return result.ok() ? mec::Ok : pinFailure(result);
}

MecCode MEC_IsNetSupportLock(std::uint8_t* supported)
{
    // +CLCK: ("SC","PN",...): the facilities the card can lock. A card that
    // lists none locks none.
    bool network = false;
    if (const MecCode code = queryAnswer(lib(), {.text = "AT+CLCK=?", .prefixes = {"+CLCK:"}},
                                         [&](const at::AtResult& result) {
                                             const std::string* line = result.line("+CLCK:");
                                             network = line && line->find("\"PN\"") != std::string::npos;
                                             return true;
                                         }))
        return code;
    *supported = network ? 1 : 0;
    return mec::Ok;
}

MecCode MEC_GetNetLockStatus(std::uint8_t* status)
{
    at::PinState pin;
    if (const MecCode code = readPinState(pin)) {
        if (code == mec::SimBusy) {
            *status = 5;  // ask again shortly
            return mec::Ok;
        }
        return code;
    }
    if (pin != at::PinState::PhNetPin && pin != at::PinState::PhNetPuk) {
        *status = 1;
        return mec::Ok;
    }
    const int left = attemptsOf(pin == at::PinState::PhNetPin ? "PH-NET PIN" : "PH-NET PUK").left;
    *status = pin == at::PinState::PhNetPin && left != 0 ? 2 : 6;
    return mec::Ok;
}

MecCode MEC_UnlockNet(const char* code, std::uint8_t* status)
{
    const std::string unlockCode = code ? code : "";
    if (!at::isUnlockCode(unlockCode))
        return mec::BadArgument;
    const at::AtResult result = lib().run({.text = "AT+CPIN=\"" + unlockCode + "\"", .timeout = at::kSimTimeout});
    if (result.ok()) {
        *status = 1;
        return mec::Ok;
    }
    if (withoutErrorNumber(result)) {
        // The card's state and counter tell what the error does not.
        at::PinState state;
        const bool stateKnown = readPinState(state) == mec::Ok;
        if (stateKnown && state == at::PinState::PhNetPuk) {
            *status = 3;
            return mec::Ok;
        }
        if (!stateKnown || state != at::PinState::PhNetPin)
            return codeOf(result);
        const Attempts attempts = attemptsOf("PH-NET PIN");
        if (refusedCode(attempts) == mec::Failed)
            return codeOf(result);
        *status = attempts.left == 0 ? 3 : 0;
        return mec::Ok;
    }
    if (codeOf(result) != mec::WrongPassword)
        return codeOf(result);
    *status = attemptsOf("PH-NET PIN").left == 0 ? 3 : 0;
    return mec::Ok;
}

MecCode SIMOperate(const std::int32_t request[5], std::uint8_t* answer)
{
    const std::int32_t command = request[0];
    if (command != 176 && command != 178 && command != 192 && command != 242)
        return mec::BadArgument;
    for (int i = 1; i < 5; ++i)
        if (request[i] < 0 || request[i] > 0xFFFF)
            return mec::BadArgument;
    std::string text = "AT+CRSM=" + std::to_string(command) + "," + std::to_string(request[1]);
    for (int i = 2; i < 5; ++i)
        text += "," + std::to_string(request[i]);
    at::Crsm crsm;
    if (const MecCode code = queryLine(lib(), {.text = text, .prefixes = {"+CRSM:"}, .timeout = at::kSimTimeout}, crsm,
                                       at::parseCrsm))
        return code;
    // 90 00, and the endings that say more data or a proactive command
    // waits, are success; anything else is the SIM refusing.
    if (!simNormalEnding(crsm.sw1, crsm.sw2))
        return mec::Failed;
    std::memset(answer, 0, SimOperateAnswerSize);
    const std::vector<std::uint8_t> data = hexBytes(crsm.response);
    answer[0] = static_cast<std::uint8_t>(crsm.sw1);
    answer[1] = static_cast<std::uint8_t>(crsm.sw2);
    answer[2] = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), 255));
    copyRecordText(reinterpret_cast<char*>(answer) + SimOperateTextOffset, SimOperateAnswerSize - SimOperateTextOffset,
                   simAlphaText(data));
    return mec::Ok;
}
