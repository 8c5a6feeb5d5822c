/*
 * Drives the card's calls through VoiceCalls and turns each change into what the AT port shows and
 * into timers on the modem's clock. Each public method that changes the calls ends with changed(),
 * which cancels the dial timers once their call is no longer the one being dialled, starts the
 * ring of a new incoming call and stops the ring otherwise. A dial runs a plan of timers set up by
 * startPlan: the far end alerting, then answering, being busy, not answering or rejecting, unless
 * the plan is manual. Every outcome of a dial or of the call in the foreground passes through
 * dialOutcome, which either finishes a held ATD or sends an unsolicited code.
 */
#include "device/virtualcard/VoiceLine.h"

#include "device/virtualcard/Modem.h"

namespace virtualcard {

namespace {

// Type of number (TS 24.008): international with '+', else unknown
// numbering; a withheld number has none.
int numberType(const std::string& number)
{
    // Worked cases: "+4912" gives 145, "0171" gives 129, and "" gives 128, which clipLine and
    // ccwaLine write for a withheld number.
    if (number.empty())
        return 128;
    return number.front() == '+' ? 145 : 129;
}

// +CLIP and +CCWA give a withheld number as an empty one with the CLI
// validity "withheld by the caller" (1).
std::string clipLine(const Call& call)
{
    if (call.number.empty())
        return "+CLIP: \"\",128,,,,1";
    return "+CLIP: \"" + call.number + "\"," + std::to_string(call.type);
}

std::string ccwaLine(const Call& call)
{
    if (call.number.empty())
        return "+CCWA: \"\",128,1,,1";
    return "+CCWA: \"" + call.number + "\"," + std::to_string(call.type) + ",1";
}

// The line of a card that tells when the far end takes a dialled call:
// the connected line as +COLP gives it (TS 27.007 7.8), or ^CONN with the
// call's index and 0 for voice.
std::vector<std::string> connectLines(const Call& call, ConnectLine kind)
{
    switch (kind) {
    case ConnectLine::Colp:
        // The connected line repeats the dialled number and its type, since the far end taking the
        // call is the number that was dialled.
        return {"+COLP: \"" + call.number + "\"," + std::to_string(call.type)};
    case ConnectLine::Conn:
        return {"^CONN:" + std::to_string(call.index) + ",0"};
    case ConnectLine::None:
        break;
    }
    return {};
}

}  // namespace

VoiceLine::VoiceLine(Modem& modem)
    : modem_(modem)
{
}

// ---------------------------------------------------------------- the client

bool VoiceLine::dial(const std::string& number, bool emergency)
{
    const auto index = calls_.dial(number, numberType(number), emergency);
    if (!index)
        return false;
    // startPlan has to come before changed(): it records dialSerial_, and changed() cancels the
    // dial timers of any call other than the one recorded.
    startPlan(calls_.find(*index)->serial, number);
    changed();
    return true;
}

Final VoiceLine::abandonDial()
{
    if (const Call* dialled = calls_.dialled()) {
        // The Ending that hangUp reports is not passed to ended(); the NO CARRIER goes back as
        // this method's result instead, and it is returned even when no dial was left to end.
        calls_.hangUp(dialled->index);
        changed();
    }
    return Final::noCarrier();
}

bool VoiceLine::answer()
{
    if (!calls_.answer())
        return false;
    changed();
    return true;
}

void VoiceLine::releaseAll()
{
    calls_.releaseAll();
    changed();
}

bool VoiceLine::hold(HoldCode code)
{
    if (!calls_.hold(code))
        return false;
    changed();
    return true;
}

bool VoiceLine::tone(char tone)
{
    if (!calls_.hasActive())
        return false;
    // Keeps the newest MaxTones tones: at 256 the erase removes 256 - 256 + 1 = 1 oldest tone, so
    // the push brings the size back to 256.
    if (tones_.size() >= MaxTones)
        tones_.erase(0, tones_.size() - MaxTones + 1);
    tones_.push_back(tone);
    return true;
}

// ---------------------------------------------------------------- the far side

std::optional<int> VoiceLine::incoming(const std::string& number, std::string* why)
{
    const int stat = modem_.registration().stat;
    // Calls come in only with the radio on (functionality 1) and the card registered, at home (1)
    // or roaming (5).
    if (modem_.functionality() != 1 || (stat != 1 && stat != 5)) {
        *why = "no network service";
        return std::nullopt;
    }
    // The waiting service counts as on when value 1, the voice class in +CCWA's class numbering,
    // is set in waitingClasses.
    const auto index = calls_.incoming(number, numberType(number), (modem_.card().services.waitingClasses & 1) != 0);
    if (!index) {
        *why = "busy";
        return std::nullopt;
    }
    // A waiting call is announced once, here; an incoming one starts ringing in changed().
    if (calls_.find(*index)->stat == CallStat::Waiting)
        announceWaiting();
    changed();
    return index;
}

bool VoiceLine::farAnswer(std::optional<int> index)
{
    // Without an index the far end takes the dial in progress; when VoiceCalls refuses the answer,
    // dialAnswered leaves nothing changed and the result is false.
    const Call* call = index ? calls_.find(*index) : calls_.dialled();
    return call && dialAnswered(call->serial);
}

bool VoiceLine::farFails(Final how)
{
    const Call* dialled = calls_.dialled();
    if (!dialled)
        return false;
    calls_.endDialled(dialled->serial);
    dialOutcome(how);
    changed();
    return true;
}

bool VoiceLine::hangUp(int index)
{
    const auto ending = calls_.hangUp(index);
    if (!ending)
        return false;
    ended(*ending);
    changed();
    return true;
}

bool VoiceLine::hangUpAll()
{
    if (calls_.empty())
        return false;
    // false: emergency calls drop too, as the far end or network is ending everything.
    ended(calls_.hangUpAll(false));
    changed();
    return true;
}

bool VoiceLine::cancel()
{
    if (!calls_.cancel())
        return false;
    changed();
    return true;
}

bool VoiceLine::ringNow()
{
    const Call* call = calls_.ringing();
    if (!call)
        return false;
    // ring() also restarts the repeat timer, so the next beat comes ringMs after this one.
    if (call->stat == CallStat::Incoming)
        ring(call->serial);
    else
        announceWaiting();
    return true;
}

// ---------------------------------------------------------------- the card

void VoiceLine::powerOff()
{
    // Unlike hangUpAll, no Ending is passed to ended(), so no NO CARRIER goes out.
    calls_.releaseAll();
    changed();
}

void VoiceLine::serviceChanged()
{
    if (calls_.empty())
        return;
    const bool radio = modem_.functionality() == 1;
    const int stat = modem_.registration().stat;
    // Radio on and registered, at home or roaming: nothing drops.
    if (radio && (stat == 1 || stat == 5))
        return;
    // Without the radio every call drops; without the registration all but
    // emergency calls, which need no network of the subscriber's own.
    ended(calls_.hangUpAll(radio));
    changed();
}

// ---------------------------------------------------------------- in time

void VoiceLine::stopTimers(std::vector<std::uint64_t>& timers)
{
    for (const std::uint64_t id : timers)
        modem_.cancel(id);
    timers.clear();
}

void VoiceLine::startPlan(std::uint64_t serial, const std::string& number)
{
    const VoiceSettings& voice = modem_.card().voice;
    // A new dial drops any timers still left from an earlier one.
    stopTimers(dialTimers_);
    dialSerial_ = serial;
    dialTimers_.push_back(modem_.schedule(voice.alertingMs, [this, serial] { calls_.alert(serial); }));
    const DialPlan& plan = voice.planFor(number);
    const auto fails = [this, serial](Final how) {
        // endDialled refusing means the call was answered or is gone, so a late timer says nothing
        // and changes nothing.
        if (!calls_.endDialled(serial))
            return;
        dialOutcome(how);
        changed();
    };
    std::function<void()> outcome;
    switch (plan.action) {
    case DialPlan::Action::Answer:
        outcome = [this, serial] { dialAnswered(serial); };
        break;
    case DialPlan::Action::Busy:
        outcome = [fails] { fails(Final::busy()); };
        break;
    case DialPlan::Action::NoAnswer:
        outcome = [fails] { fails(Final::noAnswer()); };
        break;
    case DialPlan::Action::Reject:
        outcome = [fails] { fails(Final::noCarrier()); };
        break;
    case DialPlan::Action::Manual:
        // Manual: only the alert is timed; the outcome waits for farAnswer or farFails from the
        // control socket.
        return;
    }
    dialTimers_.push_back(modem_.schedule(plan.ms, std::move(outcome)));
}

bool VoiceLine::dialAnswered(std::uint64_t serial)
{
    if (!calls_.farAnswer(serial))
        return false;
    dialOutcome(Final::ok(), connectLines(*calls_.bySerial(serial), modem_.card().quirks.connectLine));
    changed();
    return true;
}

void VoiceLine::dialOutcome(Final result, std::vector<std::string> lines)
{
    // An ATD still waiting for its outcome gets it, connect lines included, as its final result.
    if (modem_.holdingCommand()) {
        modem_.finishHeld(result, lines);
        return;
    }
    // OK went out with the dial; an answered call shows only in +CLCC, as on
    // most cards, or in the connect line of a card that sends one.
    if (result.kind != Final::Kind::Ok)
        modem_.urcResult(result, std::move(lines));
    else if (!lines.empty())
        modem_.urc(std::move(lines));
}

void VoiceLine::ended(Ending ending)
{
    if (ending == Ending::NoCarrier)
        dialOutcome(Final::noCarrier());
}

void VoiceLine::changed()
{
    const Call* dialled = calls_.dialled();
    // The dial timers belong to dialSerial_; once that call is no longer the one dialled
    // (answered, failed or gone) they are cancelled.
    if (!dialled || dialled->serial != dialSerial_) {
        stopTimers(dialTimers_);
        dialSerial_ = 0;
    }
    const Call* call = calls_.ringing();
    if (call && call->stat == CallStat::Incoming) {
        // A call already ringing keeps its timer; only a newly incoming one rings at once.
        if (call->serial != ringingSerial_) {
            ringingSerial_ = call->serial;
            ring(call->serial);
        }
        return;
    }
    // No incoming call: a waiting call is announced once and does not repeat, so the ring timers
    // stop.
    stopTimers(ringTimers_);
    ringingSerial_ = 0;
}

void VoiceLine::ring(std::uint64_t serial)
{
    const Call* call = calls_.bySerial(serial);
    // Stops a repeat timer that fires after its call was answered, went or is no longer incoming.
    if (!call || call->stat != CallStat::Incoming)
        return;
    const Settings& settings = modem_.settings();
    std::vector<std::string> lines;
    // With +CRC 1 the ring is the unsolicited line +CRING: VOICE, otherwise the RING result code;
    // with +CLIP 1 the caller line goes with it in both cases.
    if (settings.crc == 1)
        lines.push_back("+CRING: VOICE");
    if (settings.clip == 1)
        lines.push_back(clipLine(*call));
    if (settings.crc == 1)
        modem_.urc(std::move(lines));
    else
        modem_.urcResult(Final::ring(), std::move(lines));
    stopTimers(ringTimers_);
    // Each ring schedules the next one ringMs later, until changed() stops the ring timers.
    ringTimers_.push_back(modem_.schedule(modem_.card().voice.ringMs, [this, serial] { ring(serial); }));
}

void VoiceLine::announceWaiting()
{
    const Call* call = calls_.ringing();
    // +CCWA goes out only when the client has enabled it (ccwa 1).
    if (call && call->stat == CallStat::Waiting && modem_.settings().ccwa == 1)
        modem_.urc({ccwaLine(*call)});
}

}  // namespace virtualcard
