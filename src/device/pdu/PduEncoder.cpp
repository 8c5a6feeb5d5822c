#include "device/pdu/AddressField.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Pdu.h"
#include "device/pdu/TimestampField.h"
#include "device/pdu/UserDataField.h"

namespace pdu {

namespace {

// Combinations TS 23.038 has no octet for; encoding them would send
// something other than what the caller asked for.
bool encodable(const DataCoding& coding)
{
    if (static_cast<unsigned>(coding.alphabet) > 2)
        return false;
    if (coding.messageClass && *coding.messageClass > 3)
        return false;
    if (!coding.waiting)
        return true;
    const WaitingIndication& w = *coding.waiting;
    return w.kind <= 3 && !coding.messageClass && !coding.compressed && !coding.autoDelete &&
           coding.alphabet != Alphabet::Data8 && !(w.discard && coding.alphabet == Alphabet::Ucs2);
}

std::uint8_t bit(bool set, std::uint8_t mask)
{
    return set ? mask : 0;
}

// Each step stops at the first error.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    template <typename Step>
    Writer& then(Step step)
    {
        if (error_ == Error::None)
            error_ = step();
        return *this;
    }

    Writer& octet(std::uint8_t value)
    {
        if (error_ == Error::None)
            out_.push_back(value);
        return *this;
    }

    Error error() const { return error_; }

private:
    std::vector<std::uint8_t>& out_;
    Error error_ = Error::None;
};

Error writeValidity(std::vector<std::uint8_t>& out, const Validity& validity)
{
    switch (validity.format) {
    case ValidityFormat::None: return Error::None;
    case ValidityFormat::Relative: out.push_back(validity.relative); return Error::None;
    case ValidityFormat::Absolute: return writeTimestamp(out, validity.absolute);
    case ValidityFormat::Enhanced:
        out.insert(out.end(), validity.enhanced.begin(), validity.enhanced.end());
        return Error::None;
    }
    return Error::BadValue;
}

Error writeDeliver(std::vector<std::uint8_t>& out, const Sms& sms)
{
    const std::uint8_t first = 0x00 | bit(!sms.moreMessagesToSend, 0x04) | bit(sms.statusReport, 0x20) |
                               bit(sms.userData.hasHeader(), 0x40) | bit(sms.replyPath, 0x80);
    return Writer(out)
        .octet(first)
        .then([&] { return writeAddress(out, sms.address); })
        .octet(sms.protocolId)
        .octet(sms.coding.toOctet())
        .then([&] { return writeTimestamp(out, sms.serviceCentreTime); })
        .then([&] { return writeUserData(out, sms.coding, sms.userData); })
        .error();
}

Error writeSubmit(std::vector<std::uint8_t>& out, const Sms& sms)
{
    const auto format = static_cast<unsigned>(sms.validity.format);
    if (format > 3)
        return Error::BadValue;
    const std::uint8_t first = 0x01 | bit(sms.rejectDuplicates, 0x04) | static_cast<std::uint8_t>(format << 3) |
                               bit(sms.statusReport, 0x20) | bit(sms.userData.hasHeader(), 0x40) |
                               bit(sms.replyPath, 0x80);
    return Writer(out)
        .octet(first)
        .octet(sms.messageReference)
        .then([&] { return writeAddress(out, sms.address); })
        .octet(sms.protocolId)
        .octet(sms.coding.toOctet())
        .then([&] { return writeValidity(out, sms.validity); })
        .then([&] { return writeUserData(out, sms.coding, sms.userData); })
        .error();
}

Error writeStatusReport(std::vector<std::uint8_t>& out, const Sms& sms)
{
    const std::uint8_t first = 0x02 | bit(!sms.moreMessagesToSend, 0x04) | bit(sms.statusReport, 0x20) |
                               bit(sms.userData.hasHeader(), 0x40);
    // The optional parameters go out only when they say something.
    const bool withProtocolId = sms.protocolId != 0;
    const bool withCoding = sms.coding != DataCoding{};
    const bool withUserData = sms.userData.hasHeader() || !sms.userData.content.empty();
    Writer writer(out);
    writer.octet(first)
        .octet(sms.messageReference)
        .then([&] { return writeAddress(out, sms.address); })
        .then([&] { return writeTimestamp(out, sms.serviceCentreTime); })
        .then([&] { return writeTimestamp(out, sms.dischargeTime); })
        .octet(sms.status);
    if (withProtocolId || withCoding || withUserData)
        writer.octet(bit(withProtocolId, 0x01) | bit(withCoding, 0x02) | bit(withUserData, 0x04));
    if (withProtocolId)
        writer.octet(sms.protocolId);
    if (withCoding)
        writer.octet(sms.coding.toOctet());
    if (withUserData)
        writer.then([&] { return writeUserData(out, sms.coding, sms.userData); });
    return writer.error();
}

}  // namespace

std::string Encoded::hex() const
{
    return toHex(bytes);
}

Encoded encode(const Sms& sms)
{
    Encoded result;
    if (!encodable(sms.coding)) {
        result.error = Error::BadValue;
        return result;
    }
    std::vector<std::uint8_t>& out = result.bytes;
    out.reserve(180);
    Error error = writeServiceCentre(out, sms.serviceCentre);
    const std::size_t serviceCentreLength = out.size();
    if (error == Error::None) {
        switch (sms.type) {
        case MessageType::Deliver: error = writeDeliver(out, sms); break;
        case MessageType::Submit: error = writeSubmit(out, sms); break;
        case MessageType::StatusReport: error = writeStatusReport(out, sms); break;
        default: error = Error::BadValue; break;
        }
    }
    if (error != Error::None) {
        result.error = error;
        out.clear();
        return result;
    }
    result.tpduLength = out.size() - serviceCentreLength;
    return result;
}

}  // namespace pdu
