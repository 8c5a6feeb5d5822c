#include "device/virtualcard/MessageFactory.h"

#include "device/pdu/Pdu.h"
#include "device/pdu/PduError.h"
#include "device/pdu/Segmenter.h"

#include <ctime>

namespace virtualcard {

std::vector<StoredMessage> buildMessages(const ReadableMessage& message, int stat, int reference,
                                         std::string* error)
{
    pdu::Sms sms;
    sms.type = message.type;
    sms.serviceCentre = pdu::Address::fromText(message.serviceCentre);
    sms.address = pdu::Address::fromText(message.address);
    if (message.messageClass)
        sms.coding.messageClass = static_cast<std::uint8_t>(*message.messageClass);
    sms.serviceCentreTime = message.time;
    sms.setText(message.text);
    const pdu::Segmented segmented = pdu::segment(sms, static_cast<std::uint16_t>(reference & 0xFF));
    if (!segmented.ok()) {
        if (error)
            *error = pdu::errorText(segmented.error);
        return {};
    }
    std::vector<StoredMessage> out;
    for (const pdu::Sms& part : segmented.parts) {
        const pdu::Encoded encoded = pdu::encode(part);
        if (!encoded.ok()) {
            if (error)
                *error = pdu::errorText(encoded.error);
            return {};
        }
        StoredMessage stored;
        stored.stat = stat;
        stored.pdu = encoded.bytes;
        stored.tpduLength = encoded.tpduLength;
        out.push_back(std::move(stored));
    }
    return out;
}

}  // namespace virtualcard
