#pragma once

// Cutting a content too long for one message into concatenated parts
// (TS 23.040 9.2.3.24.1). Used where a whole text arrives at once, e.g. the
// virtual card's incoming long messages; the application cuts its own
// texts by its own limits.

#include "device/pdu/PduError.h"
#include "device/pdu/Sms.h"

#include <cstdint>
#include <vector>

namespace pdu {

struct Segmented {
    Error error = Error::None;
    std::vector<Sms> parts;
    bool ok() const { return error == Error::None; }
};

// The parts of message, all fields copied, each with its slice of the
// content and a concatenation element under reference. A content that fits
// one message comes back as that one message, without a header. An
// extension character or a surrogate pair is never cut in two. TooLong
// beyond 255 parts.
Segmented segment(const Sms& message, std::uint16_t reference, bool wideReference = false);

}  // namespace pdu
