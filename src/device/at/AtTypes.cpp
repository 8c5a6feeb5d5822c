/*
 * Helpers for the result types: finding an answer line by its prefix, and naming an outcome for
 * messages.
 */
#include "device/at/AtTypes.h"

#include "device/at/AtFields.h"

namespace at {

// Returns the first line that starts with prefix, compared ignoring case. The result points into
// lines and is nullptr when no line matches.
const std::string* AtResult::line(std::string_view prefix) const
{
    for (const auto& l : lines)
        if (hasPrefix(l, prefix))
            return &l;
    return nullptr;
}

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok: return "OK";
    case Outcome::Connect: return "CONNECT";
    case Outcome::Error: return "ERROR";
    case Outcome::CmeError: return "+CME ERROR";
    case Outcome::CmsError: return "+CMS ERROR";
    case Outcome::NoCarrier: return "NO CARRIER";
    case Outcome::Busy: return "BUSY";
    case Outcome::NoAnswer: return "NO ANSWER";
    case Outcome::NoDialtone: return "NO DIALTONE";
    case Outcome::Timeout: return "timeout";
    case Outcome::TooLong: return "answer too long";
    case Outcome::ChannelLost: return "channel lost";
    case Outcome::Refused: return "refused";
    case Outcome::Cancelled: return "cancelled";
    }
    // Reached only for a value outside the enumerators, since the switch returns for each listed
    // one.
    return "?";
}

}  // namespace at
