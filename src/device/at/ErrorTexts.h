#pragma once

// The verbose texts of +CME ERROR (TS 27.007 9.2) and +CMS ERROR (TS 27.005
// 3.2.5) with their numbers. One table for both ends of the line: the engine
// turns a text back into its number, the virtual card writes the text under
// +CMEE=2. Plain C++, no Qt.

#include <cstddef>

namespace at {

struct ErrorText {
    int code;
    const char* text;
};

// TS 27.007 9.2.1 (general) and 9.2.2 (GPRS).
inline constexpr ErrorText kCmeErrorTexts[] = {
    {0, "phone failure"},
    {1, "no connection to phone"},
    {2, "phone-adaptor link reserved"},
    {3, "operation not allowed"},
    {4, "operation not supported"},
    {5, "PH-SIM PIN required"},
    {6, "PH-FSIM PIN required"},
    {7, "PH-FSIM PUK required"},
    {10, "SIM not inserted"},
    {11, "SIM PIN required"},
    {12, "SIM PUK required"},
    {13, "SIM failure"},
    {14, "SIM busy"},
    {15, "SIM wrong"},
    {16, "incorrect password"},
    {17, "SIM PIN2 required"},
    {18, "SIM PUK2 required"},
    {20, "memory full"},
    {21, "invalid index"},
    {22, "not found"},
    {23, "memory failure"},
    {24, "text string too long"},
    {25, "invalid characters in text string"},
    {26, "dial string too long"},
    {27, "invalid characters in dial string"},
    {30, "no network service"},
    {31, "network timeout"},
    {32, "network not allowed - emergency calls only"},
    {40, "network personalization PIN required"},
    {41, "network personalization PUK required"},
    {42, "network subset personalization PIN required"},
    {43, "network subset personalization PUK required"},
    {44, "service provider personalization PIN required"},
    {45, "service provider personalization PUK required"},
    {46, "corporate personalization PIN required"},
    {47, "corporate personalization PUK required"},
    {48, "hidden key required"},
    {49, "EAP method not supported"},
    {50, "Incorrect parameters"},
    {100, "unknown"},
    {103, "Illegal MS"},
    {106, "Illegal ME"},
    {107, "GPRS services not allowed"},
    {111, "PLMN not allowed"},
    {112, "Location area not allowed"},
    {113, "Roaming not allowed in this location area"},
    {132, "service option not supported"},
    {133, "requested service option not subscribed"},
    {134, "service option temporarily out of order"},
    {148, "unspecified GPRS error"},
    {149, "PDP authentication failure"},
    {150, "invalid mobile class"},
};

// TS 27.005 3.2.5.
inline constexpr ErrorText kCmsErrorTexts[] = {
    {300, "ME failure"},
    {301, "SMS service of ME reserved"},
    {302, "operation not allowed"},
    {303, "operation not supported"},
    {304, "invalid PDU mode parameter"},
    {305, "invalid text mode parameter"},
    {310, "SIM not inserted"},
    {311, "SIM PIN required"},
    {312, "PH-SIM PIN required"},
    {313, "SIM failure"},
    {314, "SIM busy"},
    {315, "SIM wrong"},
    {316, "SIM PUK required"},
    {317, "SIM PIN2 required"},
    {318, "SIM PUK2 required"},
    {320, "memory failure"},
    {321, "invalid memory index"},
    {322, "memory full"},
    {330, "SMSC address unknown"},
    {331, "no network service"},
    {332, "network timeout"},
    {340, "no +CNMA acknowledgement expected"},
    {500, "unknown error"},
};

// The text of code in table; nullptr for a number without one.
template <std::size_t N>
constexpr const char* errorText(const ErrorText (&table)[N], int code)
{
    for (const ErrorText& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// Ascending numbers: no number has two texts.
template <std::size_t N>
constexpr bool ascendingCodes(const ErrorText (&table)[N])
{
    for (std::size_t i = 1; i < N; ++i) {
        if (table[i - 1].code >= table[i].code)
            return false;
    }
    return true;
}
static_assert(ascendingCodes(kCmeErrorTexts) && ascendingCodes(kCmsErrorTexts));

}  // namespace at
