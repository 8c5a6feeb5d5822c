#pragma once

// Parsers of the general and status answers (TS 27.007 chapters 5 and 8).
// Each takes the information line(s) as the engine hands them out (prefix
// included), writes its output only when it returns true, and does no I/O.

#include <span>
#include <string>
#include <string_view>

namespace at {

// +CSQ: <rssi>,<ber>   rssi 0..31 or 99 (unknown), ber 0..7 or 99
struct Csq {
    int rssi = 99;
    int ber = 99;
    bool operator==(const Csq&) const = default;
};
bool parseCsq(std::string_view line, Csq& out);

// +CBC: <bcs>,<bcl>   bcs 0..3, bcl 0..100
struct Cbc {
    int bcs = 0;
    int bcl = 0;
    bool operator==(const Cbc&) const = default;
};
bool parseCbc(std::string_view line, Cbc& out);

// +CFUN: <fun>[,<...>]
bool parseCfunQuery(std::string_view line, int& fun);

// +CSCS: "<chset>"
bool parseCscs(std::string_view line, std::string& charset);

// The answer of a command whose line has no prefix: +CGMI, +CGMM, +CGMR,
// +CGSN, +CIMI. Takes the first non-empty line; tolerates the modems that
// prefix it anyway ("+CGMR: ...", "+CGSN: ...") and that quote it.
bool parseIdentification(std::span<const std::string> lines, std::string_view prefix, std::string& out);
// IMEI (+CGSN) after the same tolerances, as the card gave it: cards give
// 14 to 16 digits, a hexadecimal MEID, or "0" when they have none.
bool parseCgsn(std::span<const std::string> lines, std::string& imei);
// IMSI (+CIMI): 6 to 15 digits.
bool parseCimi(std::span<const std::string> lines, std::string& imsi);

}  // namespace at
