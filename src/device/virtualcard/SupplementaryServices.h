#pragma once

// What the network keeps for the subscriber's supplementary services: call
// forwarding per reason and class, call barring per facility and class
// with its password, call waiting per class, and the number presentation
// (CLIR). Pure state; the AT side is ServiceSupplementary.cpp.

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace virtualcard {

// Classes of service are bits of <class> (TS 27.007 7.11): 1 voice, 2 data,
// 4 fax, 8 SMS, 16 .. 128 data circuits and packets.
inline constexpr int AllServiceClasses = 255;

struct Forwarding {
    std::string number;   // with '+' when international
    int type = 129;       // 145 international
    int time = 20;        // no-reply time in seconds (reason 2)
};

struct SupplementaryServices {
    // Forwarding reasons the network stores one by one: 0 unconditional,
    // 1 busy, 2 no reply, 3 not reachable (4 and 5 name groups of them).
    static constexpr int StoredReasons = 4;
    static constexpr std::size_t MaxNumber = 40;

    std::map<std::pair<int, int>, Forwarding> forwarding;  // (reason, class bit) -> where to
    std::map<std::string, int> barring;                    // facility -> barred classes
    std::string barringPassword = "0000";
    int waitingClasses = 1;     // classes with call waiting on
    int clir = 0;               // +CLIR <n>: 0 by subscription, 1 withheld, 2 shown
    int clirProvisioning = 0;   // +CLIR <m>: 0 not provisioned, 1 permanent, 2 unknown, 3/4 temporary
};

// The facilities the network keeps a state for (TS 22.088): all outgoing,
// outgoing international, outgoing international but home, all incoming,
// incoming when roaming. "AB", "AG" and "AC" name groups of them.
inline constexpr std::array<std::string_view, 5> StoredBarringFacilities = {"AO", "OI", "OX", "AI", "IR"};

inline bool isStoredBarringFacility(std::string_view facility)
{
    return std::find(StoredBarringFacilities.begin(), StoredBarringFacilities.end(), facility)
           != StoredBarringFacilities.end();
}

inline bool isDigitsText(std::string_view text, std::size_t min, std::size_t max)
{
    return text.size() >= min && text.size() <= max
           && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A forwarding number: digits with an optional '+' first, at most 40.
inline bool isForwardingNumberText(std::string_view number)
{
    std::size_t max = SupplementaryServices::MaxNumber;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        --max;
    }
    return isDigitsText(number, 1, max);
}

}  // namespace virtualcard
