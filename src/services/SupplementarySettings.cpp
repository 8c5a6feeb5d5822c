#include "services/SupplementarySettings.h"

#include "config/AllConfig.h"
#include "platform/RecordText.h"

#include <cstring>

namespace {

constexpr std::uint32_t kRegistration = 3;
constexpr std::uint32_t kErasure = 4;

bool inMask(int mask, int index)
{
    return (mask & (1 << index)) != 0;
}

QString numberOf(const MEC_CALL_FORWARD_INFO& info)
{
    return QString::fromUtf8(info.number, static_cast<qsizetype>(strnlen(info.number, sizeof info.number)))
        .left(SupplementarySettings::MaxStoredNumber);
}

}  // namespace

const char* SupplementarySettings::facilityCode(int facility)
{
    static constexpr const char* codes[FacilityCount] = {"AO", "OI", "OX", "AI", "IR"};
    return facility >= 0 && facility < FacilityCount ? codes[facility] : "";
}

SupplementarySettings::SupplementarySettings(ServicesLibrary& library) : library_(library)
{
}

void SupplementarySettings::reset()
{
    forwarding_ = {};
    barring_ = {};
    callerShown_ = false;
    waitingOn_ = false;
    forwardingReadMask_ = AllReasons;
    barringReadMask_ = AllFacilities;
    forwardingWriteMask_ = 0;
    barringWriteMask_ = 0;
    forwardingResult_ = true;
    barringResult_ = true;
    applying_ = false;
    loaded_ = false;
}

// Every code but 0 counts as a failure: a card that did not answer in time
// has not told the state either.
int SupplementarySettings::readForwarding()
{
    int failures = 0;
    for (int reason = 0; reason < ReasonCount; ++reason) {
        if (!inMask(forwardingReadMask_, reason))
            continue;
        MEC_CALL_FORWARD_INFO info;
        std::memset(&info, 0, sizeof info);
        if (library_.GetCallForwardSet(static_cast<std::uint32_t>(reason), &info) != 0) {
            ++failures;
            continue;
        }
        Forwarding& f = forwarding_[static_cast<std::size_t>(reason)];
        f.active = info.classx == 1 && info.status == 1;
        f.number = f.active ? numberOf(info) : QString();
        f.read = true;
        forwardingReadMask_ &= ~(1 << reason);
    }
    return failures;
}

int SupplementarySettings::readBarring()
{
    int failures = 0;
    for (int facility = 0; facility < FacilityCount; ++facility) {
        if (!inMask(barringReadMask_, facility))
            continue;
        std::uint32_t status = 0;
        if (library_.GetCallBarringCmd(facilityCode(facility), &status) != 0) {
            ++failures;
            continue;
        }
        Barring& b = barring_[static_cast<std::size_t>(facility)];
        b.active = status == 1;
        b.read = true;
        barringReadMask_ &= ~(1 << facility);
    }
    return failures;
}

bool SupplementarySettings::readCallerPresentation()
{
    std::uint32_t mode = 0;
    if (library_.GetCallerListMode(&mode) != 0)
        return false;
    callerShown_ = mode == 1;
    return true;
}

bool SupplementarySettings::readCallWaiting()
{
    std::uint32_t state = 0;
    if (library_.GetCallWaiting(&state) != 0)
        return false;
    waitingOn_ = state == 1;
    return true;
}

bool SupplementarySettings::numbersComplete(const ForwardingRequests& requests)
{
    for (const int reason : {Busy, NotReachable, NoReply, Unconditional}) {
        const ForwardingRequest& r = requests[static_cast<std::size_t>(reason)];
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

bool SupplementarySettings::applyForwarding(const ForwardingRequests& requests)
{
    forwardingWriteMask_ = changedReasons(requests);
    forwardingReadMask_ = forwardingWriteMask_;
    if (forwardingWriteMask_ == 0)
        return false;
    applying_ = true;
    forwardingResult_ = true;
    for (const int reason : {Unconditional, Busy, NoReply, NotReachable}) {
        if (!inMask(forwardingWriteMask_, reason))
            continue;
        const ForwardingRequest& r = requests[static_cast<std::size_t>(reason)];
        MEC_CALL_FORWARD_CMD command;
        std::memset(&command, 0, sizeof command);
        command.reason = static_cast<std::uint32_t>(reason);
        command.mode = r.checked ? kRegistration : kErasure;
        if (r.checked)
            copyRecordText(command.number, sizeof command.number, r.number.toUtf8().toStdString(), MaxSentNumber);
        MEC_CALL_FORWARD_INFO result;
        if (library_.SetCallForwardCmd(command, &result) != 0)
            forwardingResult_ = false;
        forwardingWriteMask_ &= ~(1 << reason);
    }
    readForwarding();
    applying_ = false;
    return true;
}

bool SupplementarySettings::applyBarring(const BarringRequests& requests, const QString& password)
{
    barringWriteMask_ = changedFacilities(requests);
    barringReadMask_ = barringWriteMask_;
    if (barringWriteMask_ == 0)
        return false;
    applying_ = true;
    barringResult_ = true;
    const std::string pwd = password.toUtf8().toStdString();
    for (int facility = 0; facility < FacilityCount; ++facility) {
        if (!inMask(barringWriteMask_, facility))
            continue;
        MEC_CALL_BARRING_CMD command;
        std::memset(&command, 0, sizeof command);
        copyRecordText(command.facility, sizeof command.facility, facilityCode(facility));
        command.mode = requests[static_cast<std::size_t>(facility)] ? 1 : 0;
        copyRecordText(command.password, sizeof command.password, pwd);
        std::uint32_t status = 0;
        if (library_.SetCallBarringCmd(command, &status) != 0)
            barringResult_ = false;
        barringWriteMask_ &= ~(1 << facility);
    }
    readBarring();
    applying_ = false;
    return true;
}

MecCode SupplementarySettings::applyCallerPresentation(bool shown)
{
    const MecCode code = library_.CallerModeSetCmd(shown ? 1 : 0);
    readCallerPresentation();
    return code;
}

MecCode SupplementarySettings::applyCallWaiting(bool on)
{
    const MecCode code = library_.SetCallWaiting(on ? 1 : 0);
    readCallWaiting();
    return code;
}

MecCode SupplementarySettings::sendCallerPresentation(std::uint8_t stored)
{
    if (stored == CallerIdNotApplied)
        return 0;
    return library_.CallerModeSetCmd(stored == 1 ? 1 : 0);
}
