#pragma once

// Parsers of the SIM and lock answers: +CPIN, +CPINR, +CLCK, +CRSM. Pure;
// outputs written only on success.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

enum class PinState {
    Ready,
    SimPin,
    SimPuk,
    PhSimPin,
    PhFsimPin,
    PhFsimPuk,
    SimPin2,
    SimPuk2,
    PhNetPin,
    PhNetPuk,
    PhNetSubPin,
    PhNetSubPuk,
    PhSpPin,
    PhSpPuk,
    PhCorpPin,
    PhCorpPuk,
};

// +CPIN: <code>   READY, SIM PIN, SIM PUK, PH-NET PIN, SIM PIN2, ...
bool parseCpinQuery(std::string_view line, PinState& out);
// The code's text as +CPIN and +CPINR write it ("SIM PIN").
const char* pinStateText(PinState state);

// +CPINR: <code>,<retries>[,<default retries>]   one line per code
struct PinRetries {
    std::string code;      // "SIM PIN", "SIM PUK", ...
    int retries = -1;
    int defaultRetries = -1;
    bool operator==(const PinRetries&) const = default;
};
bool parseCpinr(std::span<const std::string> lines, std::vector<PinRetries>& out);

// +CLCK: <status>[,<class>]   one line per class for the barring facilities
struct LockStatus {
    int status = 0;        // 0 not active, 1 active
    int classx = -1;       // -1 when absent
    bool operator==(const LockStatus&) const = default;
};
bool parseClckQuery(std::span<const std::string> lines, std::vector<LockStatus>& out);

// +CRSM: <sw1>,<sw2>[,<response>]   response hex, quoted or not
struct Crsm {
    int sw1 = 0;
    int sw2 = 0;
    std::string response;  // upper-case hex digits
    bool operator==(const Crsm&) const = default;
};
bool parseCrsm(std::string_view line, Crsm& out);

}  // namespace at
