/*
 * Reads the SIM answers: the PIN state, the retry counts, the lock status lines and the restricted
 * SIM access result. kPinNames maps each PinState to its text and serves both directions:
 * pinStateText looks up by state, and parseCpinQuery looks up by text through equalsNoCase. The
 * two list parsers skip lines without their prefix but fail on a malformed one, and they also fail
 * when no line matched.
 */
#include "device/at/ParseSim.h"

#include "device/at/AtFields.h"

#include <cctype>

namespace at {
namespace {

struct PinName {
    PinState state;
    const char* text;
};

constexpr PinName kPinNames[] = {
    {PinState::Ready, "READY"},
    {PinState::SimPin, "SIM PIN"},
    {PinState::SimPuk, "SIM PUK"},
    {PinState::PhSimPin, "PH-SIM PIN"},
    {PinState::PhFsimPin, "PH-FSIM PIN"},
    {PinState::PhFsimPuk, "PH-FSIM PUK"},
    {PinState::SimPin2, "SIM PIN2"},
    {PinState::SimPuk2, "SIM PUK2"},
    {PinState::PhNetPin, "PH-NET PIN"},
    {PinState::PhNetPuk, "PH-NET PUK"},
    {PinState::PhNetSubPin, "PH-NETSUB PIN"},
    {PinState::PhNetSubPuk, "PH-NETSUB PUK"},
    {PinState::PhSpPin, "PH-SP PIN"},
    {PinState::PhSpPuk, "PH-SP PUK"},
    {PinState::PhCorpPin, "PH-CORP PIN"},
    {PinState::PhCorpPuk, "PH-CORP PUK"},
};

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

}  // namespace

const char* pinStateText(PinState state)
{
    for (const auto& n : kPinNames)
        if (n.state == state)
            return n.text;
    // kPinNames holds every PinState enumerator, so the empty text comes back only for a value
    // outside the enum.
    return "";
}

bool parseCpinQuery(std::string_view line, PinState& out)
{
    const auto f = fieldsAfter(line, "+CPIN:");
    std::string code;
    // Quoted by some modems: +CPIN: "READY"
    if (!f || f->size() != 1 || !(*f)[0].toText(code))
        return false;
    for (const auto& n : kPinNames) {
        if (equalsNoCase(code, n.text)) {
            out = n.state;
            return true;
        }
    }
    return false;
}

bool parseCpinr(std::span<const std::string> lines, std::vector<PinRetries>& out)
{
    std::vector<PinRetries> result;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CPINR:");
        // A line without the +CPINR: prefix is skipped, not failed; only a line that has the
        // prefix must be well formed.
        if (!f)
            continue;
        PinRetries r;
        if (f->size() < 2 || f->size() > 3 || !(*f)[0].toText(r.code) || r.code.empty())
            return false;
        if (!intAt(*f, 1, r.retries) || r.retries < 0 || !optionalInt(*f, 2, -1, r.defaultRetries))
            return false;
        result.push_back(std::move(r));
    }
    // An answer with no +CPINR line at all is a failure, unlike the empty phonebook list.
    if (result.empty())
        return false;
    out = std::move(result);
    return true;
}

bool parseClckQuery(std::span<const std::string> lines, std::vector<LockStatus>& out)
{
    std::vector<LockStatus> result;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CLCK:");
        if (!f)
            continue;
        LockStatus s;
        if (f->empty() || f->size() > 2 || !intAt(*f, 0, s.status) || s.status < 0 || s.status > 1)
            return false;
        if (!optionalInt(*f, 1, -1, s.classx))
            return false;
        result.push_back(s);
    }
    if (result.empty())
        return false;
    out = std::move(result);
    return true;
}

bool parseCrsm(std::string_view line, Crsm& out)
{
    const auto f = fieldsAfter(line, "+CRSM:");
    Crsm r;
    if (!f || f->size() < 2 || f->size() > 3 || !intAt(*f, 0, r.sw1) || !intAt(*f, 1, r.sw2))
        return false;
    if (r.sw1 < 0 || r.sw1 > 255 || r.sw2 < 0 || r.sw2 > 255)
        return false;
    // An empty third field leaves response empty, the same as a two-field answer.
    if (f->size() == 3 && !(*f)[2].empty()) {
        if (!(*f)[2].toText(r.response) || r.response.size() % 2 != 0)
            return false;
        // The hex is upper-cased in place, so "9f0a" is stored as "9F0A"; an odd length such as
        // "9F0" has already failed.
        for (char& c : r.response) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    out = std::move(r);
    return true;
}

}  // namespace at
