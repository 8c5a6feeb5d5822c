#include "device/pdu/AddressField.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Pdu.h"
#include "device/pdu/TimestampField.h"
#include "device/pdu/UserDataField.h"

namespace pdu {

namespace {

// First-octet bits (TS 23.040 9.2.3).
constexpr std::uint8_t NoMoreMessages = 0x04;  // TP-MMS in deliver and status report
constexpr std::uint8_t RejectDuplicates = 0x04;
constexpr std::uint8_t StatusReportBit = 0x20;
constexpr std::uint8_t HeaderIndicator = 0x40;
constexpr std::uint8_t ReplyPathBit = 0x80;

// Parameter indicator of a status report (9.2.3.27).
constexpr std::uint8_t HasProtocolId = 0x01;
constexpr std::uint8_t HasCoding = 0x02;
constexpr std::uint8_t HasUserData = 0x04;
constexpr std::uint8_t MoreIndicators = 0x80;

// Each step stops at the first error; the reader keeps the position.
class Steps {
public:
    explicit Steps(Reader& reader) : reader_(reader) {}

    template <typename Step>
    Steps& then(Step step)
    {
        if (error_ == Error::None)
            error_ = step();
        return *this;
    }

    Steps& octet(std::uint8_t& out)
    {
        return then([&] { return reader_.read(out) ? Error::None : Error::Truncated; });
    }

    Error error() const { return error_; }

private:
    Reader& reader_;
    Error error_ = Error::None;
};

Error readDeliver(Reader& reader, std::uint8_t first, Sms& sms)
{
    sms.type = MessageType::Deliver;
    sms.moreMessagesToSend = (first & NoMoreMessages) == 0;
    sms.statusReport = (first & StatusReportBit) != 0;
    sms.replyPath = (first & ReplyPathBit) != 0;
    std::uint8_t coding = 0;
    return Steps(reader)
        .then([&] { return readAddress(reader, sms.address); })
        .octet(sms.protocolId)
        .octet(coding)
        .then([&] { sms.coding = DataCoding::fromOctet(coding); return readTimestamp(reader, sms.serviceCentreTime); })
        .then([&] { return readUserData(reader, sms.coding, (first & HeaderIndicator) != 0, sms.userData); })
        .error();
}

Error readValidity(Reader& reader, Validity& validity)
{
    switch (validity.format) {
    case ValidityFormat::None: return Error::None;
    case ValidityFormat::Relative:
        return reader.read(validity.relative) ? Error::None : Error::Truncated;
    case ValidityFormat::Absolute: return readTimestamp(reader, validity.absolute);
    case ValidityFormat::Enhanced: {
        std::span<const std::uint8_t> octets;
        if (!reader.read(validity.enhanced.size(), octets))
            return Error::Truncated;
        std::copy(octets.begin(), octets.end(), validity.enhanced.begin());
        return Error::None;
    }
    }
    return Error::BadValue;
}

Error readSubmit(Reader& reader, std::uint8_t first, Sms& sms)
{
    sms.type = MessageType::Submit;
    sms.rejectDuplicates = (first & RejectDuplicates) != 0;
    sms.statusReport = (first & StatusReportBit) != 0;
    sms.replyPath = (first & ReplyPathBit) != 0;
    sms.validity.format = static_cast<ValidityFormat>((first >> 3) & 0x03);
    std::uint8_t coding = 0;
    return Steps(reader)
        .octet(sms.messageReference)
        .then([&] { return readAddress(reader, sms.address); })
        .octet(sms.protocolId)
        .octet(coding)
        .then([&] { sms.coding = DataCoding::fromOctet(coding); return readValidity(reader, sms.validity); })
        .then([&] { return readUserData(reader, sms.coding, (first & HeaderIndicator) != 0, sms.userData); })
        .error();
}

Error readReportParameters(Reader& reader, std::uint8_t first, Sms& sms)
{
    // Everything after the status is optional; SIM record filler there is
    // no parameter indicator.
    if (reader.onlyFillerLeft())
        return Error::None;
    std::uint8_t indicator = 0;
    reader.read(indicator);
    // Extension octets name nothing this codec knows; their bits are
    // reserved, so they are read past.
    for (std::uint8_t extension = indicator; extension & MoreIndicators;) {
        if (!reader.read(extension))
            return Error::Truncated;
    }
    std::uint8_t coding = 0;
    Steps steps(reader);
    if (indicator & HasProtocolId)
        steps.octet(sms.protocolId);
    if (indicator & HasCoding)
        steps.octet(coding).then([&] { sms.coding = DataCoding::fromOctet(coding); return Error::None; });
    if (indicator & HasUserData)
        steps.then([&] { return readUserData(reader, sms.coding, (first & HeaderIndicator) != 0, sms.userData); });
    else
        steps.then([&] { return reader.onlyFillerLeft() ? Error::None : Error::LengthMismatch; });
    return steps.error();
}

Error readStatusReport(Reader& reader, std::uint8_t first, Sms& sms)
{
    sms.type = MessageType::StatusReport;
    sms.moreMessagesToSend = (first & NoMoreMessages) == 0;
    sms.statusReport = (first & StatusReportBit) != 0;
    return Steps(reader)
        .octet(sms.messageReference)
        .then([&] { return readAddress(reader, sms.address); })
        .then([&] { return readTimestamp(reader, sms.serviceCentreTime); })
        .then([&] { return readTimestamp(reader, sms.dischargeTime); })
        .octet(sms.status)
        .then([&] { return readReportParameters(reader, first, sms); })
        .error();
}

Error readTpdu(Reader& reader, Sms& sms)
{
    std::uint8_t first = 0;
    if (!reader.read(first))
        return Error::Truncated;
    switch (first & 0x03) {
    case 1: return readSubmit(reader, first, sms);
    case 2: return readStatusReport(reader, first, sms);
    // TS 23.040 has a mobile read the reserved type 3 as an SMS-DELIVER
    // (the card keeps the PDU as it came).
    default: return readDeliver(reader, first, sms);
    }
}

Decoded finish(Error error, const Reader& reader, Sms&& sms)
{
    Decoded result;
    result.error = error;
    if (error == Error::None)
        result.sms = std::move(sms);
    else
        result.offset = reader.offset();
    return result;
}

}  // namespace

Decoded decode(std::span<const std::uint8_t> pdu)
{
    Reader reader(pdu);
    Sms sms;
    Error error = readServiceCentre(reader, sms.serviceCentre);
    if (error == Error::None)
        error = readTpdu(reader, sms);
    return finish(error, reader, std::move(sms));
}

Decoded decodeTpdu(std::span<const std::uint8_t> tpdu)
{
    Reader reader(tpdu);
    Sms sms;
    const Error error = readTpdu(reader, sms);
    return finish(error, reader, std::move(sms));
}

Decoded decodeHex(std::string_view hex)
{
    const auto bytes = fromHex(hex);
    if (!bytes) {
        Decoded result;
        result.error = Error::BadHex;
        return result;
    }
    return decode(*bytes);
}

}  // namespace pdu
