// Voice operations: dialling, answering, hanging up, the hold services, the
// call list and DTMF tones. What the calls do afterwards reaches the program
// through CallReports; each operation here tells it what the program itself
// did, so that it is not reported back as the network's doing.

#include "device/at/AtArgs.h"
#include "device/at/ParseCalls.h"
#include "device/CallList.h"
#include "device/CallReports.h"
#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"

#include <optional>
#include <string>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

using Action = calls::ProgramAction::Kind;

// The longest number dialled: the program's number field holds 40.
constexpr std::size_t kMaxDialNumber = 40;
// A tone is played out, and on some cards acknowledged by the network,
// before the card answers.
constexpr at::Millis kToneTimeout{10000};

// Call set-up and release go to the network.
at::AtCommand networkCommand(std::string text)
{
    return {.text = std::move(text), .timeout = at::kNetworkTimeout};
}

// A call-progress result given as a command's final result.
std::optional<calls::CardSaid> progressOf(at::Outcome outcome)
{
    switch (outcome) {
    case at::Outcome::NoCarrier:
        return calls::CardSaid::NoCarrier;
    case at::Outcome::Busy:
        return calls::CardSaid::Busy;
    case at::Outcome::NoAnswer:
        return calls::CardSaid::NoAnswer;
    case at::Outcome::NoDialtone:
        return calls::CardSaid::NoDialtone;
    default:
        return std::nullopt;
    }
}

// Every call released: +CHUP, or V.250's ATH on a card without it (learned
// once per session).
MecCode hangUpAll()
{
    CallReports& calls = lib().calls();
    if (!calls.hangUpWithAth()) {
        const at::AtCommand chup = networkCommand("AT+CHUP");
        const at::AtResult result = lib().run(chup);
        if (result.ok())
            return mec::Ok;
        if (!mayBeUnknownCommand(result))
            return lib().failureCode(chup, result);
        calls.noteChupRefused();
    }
    return queryOk(lib(), networkCommand("ATH"));
}

bool isDtmfTone(char tone)
{
    return (tone >= '0' && tone <= '9') || tone == '*' || tone == '#' || (tone >= 'A' && tone <= 'D');
}
} // namespace

MecCode MEC_Dial(const char* number, std::uint8_t*)
{
    const std::string digits = number ? number : "";
    if (digits.size() > kMaxDialNumber || !at::isDialNumber(digits))
        return mec::BadArgument;
    CallReports& calls = lib().calls();
    const int token = calls.begin({Action::Dial});
    const at::AtCommand dial = networkCommand("ATD" + digits + ";");
    const at::AtResult result = lib().run(dial);
    // Most cards take a voice dial with OK at once; a few end it with its
    // outcome (BUSY, NO CARRIER), which then comes as DevDialResult too.
    const std::optional<calls::CardSaid> progress = progressOf(result.outcome);
    calls.end(token, result.ok() || progress);
    if (progress) {
        calls.said(*progress);
        return mec::Ok;
    }
    return result.ok() ? mec::Ok : lib().failureCode(dial, result);
}

MecCode MEC_Answer(std::uint8_t* result)
{
    if (!result)
        return mec::BadArgument;
    CallReports& calls = lib().calls();
    const int token = calls.begin({Action::Answer});
    const at::AtCommand answer = networkCommand("ATA");
    const at::AtResult r = lib().run(answer);
    // Answered or refused, the program has dealt with the ringing call: its
    // going is no missed call.
    const bool ran = r.answered() || progressOf(r.outcome);
    calls.end(token, ran);
    if (!ran)
        return lib().failureCode(answer, r);
    *result = r.ok() ? 1 : 2;
    return mec::Ok;
}

MecCode MEC_Hangup()
{
    CallReports& calls = lib().calls();
    const int token = calls.begin({Action::HangUpAll});
    const MecCode code = hangUpAll();
    calls.end(token, code == mec::Ok);
    return code;
}

MecCode MEC_ATDAbort()
{
    // MEC_Dial returns once the card took the dial, so the dial in progress
    // is a call: it is released like one. Only the dialled call goes when
    // another (held) call stays.
    CallReports& calls = lib().calls();
    calls::CallTracker::DialState dial = calls.dialState();
    if (dial.pending && dial.id == 0 && dial.otherCalls) {
        calls.pollNow();
        dial = calls.dialState();
    }
    if (!dial.pending)
        return mec::Ok;  // the dial is over already; its outcome is on its way
    const int token = calls.begin({Action::AbortDial});
    const MecCode code = dial.otherCalls && dial.id >= 1 && dial.id <= 9
                             ? queryOk(lib(), networkCommand("AT+CHLD=1" + std::to_string(dial.id)))
                             : hangUpAll();
    calls.end(token, code == mec::Ok);
    return code;
}

MecCode MEC_SendCHLDCommand(std::int32_t code)
{
    // 0..3 as they are; 1x releases and 2x keeps call x (TS 22.030), whose
    // id is one digit.
    const bool plain = code >= 0 && code <= 3;
    const bool withCall = (code > 10 && code < 20) || (code > 20 && code < 30);
    if (!plain && !withCall)
        return mec::BadArgument;
    CallReports& calls = lib().calls();
    const int token = calls.begin({Action::Hold, code});
    const MecCode result = queryOk(lib(), networkCommand("AT+CHLD=" + std::to_string(code)));
    calls.end(token, result == mec::Ok);
    return result;
}

MecCode MEC_SendCLCCCmd(MEC_CALL_LIST* list)
{
    if (!list)
        return mec::BadArgument;
    *list = MEC_CALL_LIST{};
    const at::AtCommand command{.text = "AT+CLCC", .prefixes = {"+CLCC:"}};
    // The library follows the calls from every list the card gives.
    const at::AtResult result = lib().calls().readList();
    if (!result.ok())
        return lib().failureCode(command, result);
    std::vector<at::CurrentCall> listed;
    if (!at::parseClcc(result.lines, listed)) {
        logUnreadableAnswer(command, result);
        return mec::Failed;
    }
    calls::fillCallList(calls::voiceCalls(listed), *list);
    return mec::Ok;
}

MecCode MEC_SetDTMF(char tone)
{
    if (!isDtmfTone(tone))
        return mec::BadArgument;
    return queryOk(lib(), {.text = std::string("AT+VTS=") + tone, .timeout = kToneTimeout});
}
