#pragma once

// Parsers of the network answers: registration (+CREG, +CGREG, +CEREG),
// operator selection (+COPS), radio access (+WS46). Pure; outputs written
// only on success.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

// Where a registration line came from: the answer to "+CREG?" leads with
// <n>, the unsolicited code does not. Some modems send <n> in the
// unsolicited code as well; quoted <lac> fields settle that case.
enum class CregSource { Query, Unsolicited };

// +CREG: [<n>,]<stat>[,<lac>,<ci>[,<act>]]   (also +CGREG:, +CEREG:)
struct Creg {
    int n = -1;            // -1 when the line had none
    int stat = 0;          // 0 not registered .. 5 roaming (up to 11 in newer releases)
    bool hasLocation = false;
    std::uint32_t lac = 0;
    std::uint32_t ci = 0;
    int act = -1;          // -1 when absent
    bool operator==(const Creg&) const = default;
};
bool parseCreg(std::string_view line, CregSource source, Creg& out);

// +COPS: <mode>[,<format>,<oper>[,<act>]]
struct Cops {
    int mode = 0;
    int format = -1;       // -1 when no operator is selected
    std::string oper;
    int act = -1;
    bool operator==(const Cops&) const = default;
};
bool parseCopsQuery(std::string_view line, Cops& out);

// +COPS: (<stat>,long,short,numeric[,<act>]),...,,(modes),(formats)
struct CopsEntry {
    int stat = 0;          // 0 unknown, 1 available, 2 current, 3 forbidden
    std::string longName;
    std::string shortName;
    std::string numeric;
    int act = -1;
    bool operator==(const CopsEntry&) const = default;
};
// An empty list (no network found: "+COPS: ,,(0-4),(0-2)") is a success.
bool parseCopsTest(std::string_view line, std::vector<CopsEntry>& out);

// <n>   12 GSM, 22 UTRAN, 25 both (and the newer values). TS 27.007 gives
// the answer bare; many cards put "+WS46: " in front. Both are read.
bool parseWs46(std::string_view line, int& n);
// (12,22,25), bare or after "+WS46: ".
bool parseWs46Test(std::string_view line, std::vector<int>& values);

// ^SYSCFG: <mode>,<order>,<band>,<roam>,<domain>   a maker's system
// configuration; <band> is a hex mask, <roam> 0 home only, 1 roaming
// allowed, 2 unchanged.
struct Syscfg {
    int mode = 0;
    int order = 0;
    std::string band;
    int roam = 0;
    int domain = 0;
    bool operator==(const Syscfg&) const = default;
};
bool parseSyscfg(std::string_view line, Syscfg& out);

}  // namespace at
