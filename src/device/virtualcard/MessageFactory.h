#pragma once

// Turns readable messages (a scenario's preloaded ones, a control socket's
// "sms" command) into the PDUs the card stores and hands out: text longer
// than one message becomes a concatenated series, in the default alphabet
// when every character has a code, else in UCS-2.

#include "device/pdu/Sms.h"
#include "device/virtualcard/CardState.h"

#include <optional>
#include <string>
#include <vector>

namespace virtualcard {

struct ReadableMessage {
    pdu::MessageType type = pdu::MessageType::Deliver;
    std::string address;         // sender of a deliver, destination of a submit
    std::string text;            // UTF-8
    std::string serviceCentre;
    pdu::Timestamp time;         // deliver only
    std::optional<int> messageClass;
};

// One stored message per part; empty when the text cannot be encoded (an
// address that does not fit, say). reference numbers the concatenation.
std::vector<StoredMessage> buildMessages(const ReadableMessage& message, int stat, int reference,
                                         std::string* error = nullptr);


}  // namespace virtualcard
