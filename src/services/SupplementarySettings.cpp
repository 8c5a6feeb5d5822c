/*
 * Keeps the network's supplementary settings: forwarding per reason, barring per facility, caller
 * presentation and call waiting. It reads and writes them through ServicesLibrary, one request at
 * a time. Each chain asks for the first index set in its mask, and its completion recurses to the
 * next, so requests never overlap. A write chain ends by re-reading the written items, then clears
 * applying_ and calls done. stop replaces run_ and drops pending answers, which halts a chain in
 * progress without calling its done.
 */
#include "services/SupplementarySettings.h"

#include "config/AllConfig.h"
#include "platform/RecordText.h"

#include <cstring>

namespace {

constexpr std::uint32_t kRegistration = 3;
constexpr std::uint32_t kErasure = 4;

// Tests one bit of the mask: mask 5 (binary 101) holds indexes 0 and 2.
bool inMask(int mask, int index)
{
    return (mask & (1 << index)) != 0;
}

QString numberOf(const MEC_CALL_FORWARD_INFO& info)
{
    // The number is read up to the first NUL within the field and cut to MaxStoredNumber
    // characters.
    return QString::fromUtf8(info.number, static_cast<qsizetype>(strnlen(info.number, sizeof info.number)))
        .left(SupplementarySettings::MaxStoredNumber);
}

}  // namespace

const char* SupplementarySettings::facilityCode(int facility)
{
    static constexpr const char* codes[FacilityCount] = {"AO", "OI", "OX", "AI", "IR"};
    // An index out of range gives an empty code rather than reading past the table.
    return facility >= 0 && facility < FacilityCount ? codes[facility] : "";
}

SupplementarySettings::SupplementarySettings(ServicesLibrary& library) : library_(library)
{
}

void SupplementarySettings::reset()
{
    stop();
    forwarding_ = {};
    barring_ = {};
    callerShown_ = false;
    waitingOn_ = false;
    // After a reset, every reason and facility is due to be read again and nothing is pending for
    // writing.
    forwardingReadMask_ = AllReasons;
    barringReadMask_ = AllFacilities;
    forwardingWriteMask_ = 0;
    barringWriteMask_ = 0;
    forwardingResult_ = true;
    barringResult_ = true;
    loaded_ = false;
}

void SupplementarySettings::stop()
{
    run_ = std::make_shared<int>(0);
    library_.dropAnswers();
    applying_ = false;
}

// ---------------------------------------------------------------- reads

void SupplementarySettings::readForwarding(Failures done)
{
    readReasonFrom(0, 0, std::move(done));
}

// Every code but 0 counts as a failure: a card that did not answer in time
// has not told the state either.
void SupplementarySettings::readReasonFrom(int reason, int failures, Failures done)
{
    // Reasons not in the read mask are skipped, and a successful read clears its bit, so a later
    // readForwarding asks only for the reasons that failed. Example: with mask 0b1011 and reason 1
    // failing, done gets 1 and the mask is left at 0b0010.
    while (reason < ReasonCount && !inMask(forwardingReadMask_, reason))
        ++reason;
    if (reason == ReasonCount) {
        if (done)
            done(failures);
        return;
    }
    // When mayAsk refuses, the chain ends here and done is never called.
    if (!mayAsk())
        return;
    library_.getCallForwarding(
        static_cast<std::uint32_t>(reason),
        inRun<MEC_CALL_FORWARD_INFO>([this, reason, failures, done](MecCode code, MEC_CALL_FORWARD_INFO info) {
            if (code == 0) {
                Forwarding& f = forwarding_[static_cast<std::size_t>(reason)];
                // A reason counts as active only when classx and status are both 1, and only then
                // is its number kept.
                f.active = info.classx == 1 && info.status == 1;
                f.number = f.active ? numberOf(info) : QString();
                f.read = true;
                forwardingReadMask_ &= ~(1 << reason);
            }
            // The next reason is asked from inside this completion, adding one failure for any
            // code but 0.
            readReasonFrom(reason + 1, failures + (code == 0 ? 0 : 1), done);
        }));
}

void SupplementarySettings::readBarring(Failures done)
{
    readFacilityFrom(0, 0, std::move(done));
}

void SupplementarySettings::readFacilityFrom(int facility, int failures, Failures done)
{
    while (facility < FacilityCount && !inMask(barringReadMask_, facility))
        ++facility;
    if (facility == FacilityCount) {
        if (done)
            done(failures);
        return;
    }
    if (!mayAsk())
        return;
    library_.getCallBarring(facilityCode(facility),
                            inRun<std::uint32_t>([this, facility, failures, done](MecCode code, std::uint32_t status) {
                                if (code == 0) {
                                    Barring& b = barring_[static_cast<std::size_t>(facility)];
                                    b.active = status == 1;
                                    b.read = true;
                                    barringReadMask_ &= ~(1 << facility);
                                }
                                readFacilityFrom(facility + 1, failures + (code == 0 ? 0 : 1), done);
                            }));
}

void SupplementarySettings::readCallerPresentation(Told done)
{
    if (!mayAsk())
        return;
    library_.getCallerListMode(inRun<std::uint32_t>([this, done](MecCode code, std::uint32_t mode) {
        if (code == 0)
            callerShown_ = mode == 1;
        if (done)
            done(code == 0);
    }));
}

void SupplementarySettings::readCallWaiting(Told done)
{
    if (!mayAsk())
        return;
    library_.getCallWaiting(inRun<std::uint32_t>([this, done](MecCode code, std::uint32_t state) {
        if (code == 0)
            waitingOn_ = state == 1;
        if (done)
            done(code == 0);
    }));
}

// ---------------------------------------------------------------- checks

bool SupplementarySettings::numbersComplete(const ForwardingRequests& requests)
{
    for (const int reason : {Busy, NotReachable, NoReply, Unconditional}) {
        const ForwardingRequest& r = requests[static_cast<std::size_t>(reason)];
        // Each of the four reasons must be either checked with a number or unchecked without one.
        // Checked with an empty number makes both sides true and fails the check.
        if (r.checked == r.number.isEmpty())
            return false;
    }
    return true;
}

bool SupplementarySettings::numberTooLong(const ForwardingRequests& requests)
{
    for (const ForwardingRequest& r : requests)
        if (r.checked && r.number.size() > MaxSentNumber)
            return true;
    return false;
}

int SupplementarySettings::changedReasons(const ForwardingRequests& requests) const
{
    int mask = 0;
    for (int reason = 0; reason < ReasonCount; ++reason) {
        const ForwardingRequest& r = requests[static_cast<std::size_t>(reason)];
        const Forwarding& f = forwarding_[static_cast<std::size_t>(reason)];
        // A reason counts as changed when its check or its number differs from the stored one,
        // such as a new number on an already active reason.
        if (r.checked != f.active || r.number != f.number)
            mask |= 1 << reason;
    }
    return mask;
}

int SupplementarySettings::changedFacilities(const BarringRequests& requests) const
{
    int mask = 0;
    for (int facility = 0; facility < FacilityCount; ++facility)
        if (requests[static_cast<std::size_t>(facility)] != barring_[static_cast<std::size_t>(facility)].active)
            mask |= 1 << facility;
    return mask;
}

// ---------------------------------------------------------------- applies

bool SupplementarySettings::applyForwarding(const ForwardingRequests& requests, std::function<void()> done)
{
    forwardingWriteMask_ = changedReasons(requests);
    // The read mask is set to the changed reasons, so the re-read after writing asks only for
    // those. With nothing changed, nothing is sent and false is returned.
    forwardingReadMask_ = forwardingWriteMask_;
    if (forwardingWriteMask_ == 0)
        return false;
    applying_ = true;
    forwardingResult_ = true;
    writeReasonFrom(Unconditional, requests, std::move(done));
    return true;
}

// Unconditional, busy, no reply, then not reachable: +CCFC's own order.
void SupplementarySettings::writeReasonFrom(int reason, const ForwardingRequests& requests,
                                            std::function<void()> done)
{
    while (reason < ReasonCount && !inMask(forwardingWriteMask_, reason))
        ++reason;
    if (reason == ReasonCount) {
        // The re-read's failure count is ignored; write failures are kept in forwardingResult_.
        readForwarding([this, done](int) {
            applying_ = false;
            if (done)
                done();
        });
        return;
    }
    if (!mayAsk())
        return;
    const ForwardingRequest& r = requests[static_cast<std::size_t>(reason)];
    MEC_CALL_FORWARD_CMD command;
    std::memset(&command, 0, sizeof command);
    command.reason = static_cast<std::uint32_t>(reason);
    // Checked reasons are registered with their number; unchecked ones are erased with a zeroed
    // number field.
    command.mode = r.checked ? kRegistration : kErasure;
    if (r.checked)
        copyRecordText(command.number, sizeof command.number, r.number.toUtf8().toStdString(), MaxSentNumber);
    // requests is captured by value, so the chain keeps its own copy after applyForwarding
    // returns.
    library_.setCallForwarding(command, inRun([this, reason, requests, done](MecCode code) {
        if (code != 0)
            forwardingResult_ = false;
        forwardingWriteMask_ &= ~(1 << reason);
        writeReasonFrom(reason + 1, requests, done);
    }));
}

bool SupplementarySettings::applyBarring(const BarringRequests& requests, const QString& password,
                                         std::function<void()> done)
{
    barringWriteMask_ = changedFacilities(requests);
    barringReadMask_ = barringWriteMask_;
    if (barringWriteMask_ == 0)
        return false;
    applying_ = true;
    barringResult_ = true;
    // The password is converted once and carried by value through every step of the chain.
    writeFacilityFrom(AO, requests, password.toUtf8().toStdString(), std::move(done));
    return true;
}

void SupplementarySettings::writeFacilityFrom(int facility, const BarringRequests& requests,
                                              const std::string& password, std::function<void()> done)
{
    while (facility < FacilityCount && !inMask(barringWriteMask_, facility))
        ++facility;
    if (facility == FacilityCount) {
        readBarring([this, done](int) {
            applying_ = false;
            if (done)
                done();
        });
        return;
    }
    if (!mayAsk())
        return;
    MEC_CALL_BARRING_CMD command;
    std::memset(&command, 0, sizeof command);
    copyRecordText(command.facility, sizeof command.facility, facilityCode(facility));
    // The requested state goes as mode 1 when on and 0 when off.
    command.mode = requests[static_cast<std::size_t>(facility)] ? 1 : 0;
    copyRecordText(command.password, sizeof command.password, password);
    library_.setCallBarring(command, inRun([this, facility, requests, password, done](MecCode code) {
        if (code != 0)
            barringResult_ = false;
        barringWriteMask_ &= ~(1 << facility);
        writeFacilityFrom(facility + 1, requests, password, done);
    }));
}

void SupplementarySettings::applyCallerPresentation(bool shown, CardDone<> done)
{
    if (!mayAsk())
        return;
    library_.setCallerMode(shown ? 1 : 0, inRun([this, done](MecCode code) {
        // After setting, the mode is read back, and done gets the code of the set, not of the
        // read.
        readCallerPresentation([code, done](bool) {
            if (done)
                done(code);
        });
    }));
}

void SupplementarySettings::applyCallWaiting(bool on, CardDone<> done)
{
    if (!mayAsk())
        return;
    library_.setCallWaiting(on ? 1 : 0, inRun([this, done](MecCode code) {
        readCallWaiting([code, done](bool) {
            if (done)
                done(code);
        });
    }));
}

void SupplementarySettings::sendCallerPresentation(std::uint8_t stored)
{
    // With CallerIdNotApplied nothing is sent. A stored 1 sends mode 1 and any other value sends
    // 0, with an empty completion, so per ServicesLibrary the setting is sent whatever is dropped
    // later.
    if (stored == CallerIdNotApplied)
        return;
    library_.setCallerMode(stored == 1 ? 1 : 0, {});
}
