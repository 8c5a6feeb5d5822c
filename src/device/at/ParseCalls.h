#pragma once

// Parsers of the call and supplementary-service codes: +CLIP, +CCWA, +CLCC,
// +CUSD. Pure; outputs written only on success.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

// +CLIP: <number>,<type>[,<subaddr>,<satype>[,<alpha>[,<CLI validity>]]]
struct CallerId {
    std::string number;
    int type = 129;
    std::string alpha;
    int validity = -1;     // 0 valid, 1 withheld, 2 not available
    bool operator==(const CallerId&) const = default;
};
bool parseClip(std::string_view line, CallerId& out);

// The unsolicited +CCWA: <number>,<type>,<class>[,<alpha>[,<CLI validity>]]
struct WaitingCall {
    std::string number;
    int type = 129;
    int classx = 1;
    std::string alpha;
    int validity = -1;
    bool operator==(const WaitingCall&) const = default;
};
bool parseCcwa(std::string_view line, WaitingCall& out);
// The answer to +CCWA=1,2: +CCWA: <status>,<class> per class
struct ServiceClassStatus {
    int status = 0;
    int classx = 0;
    bool operator==(const ServiceClassStatus&) const = default;
};
bool parseCcwaQuery(std::span<const std::string> lines, std::vector<ServiceClassStatus>& out);

// +CLCC: <id>,<dir>,<stat>,<mode>,<mpty>[,<number>,<type>[,<alpha>]]
struct CurrentCall {
    int id = 0;
    int dir = 0;           // 0 outgoing, 1 incoming
    int stat = 0;          // 0 active, 1 held, 2 dialling, 3 alerting, 4 incoming, 5 waiting
    int mode = 0;          // 0 voice, 1 data, 2 fax
    int mpty = 0;
    std::string number;
    int type = -1;
    std::string alpha;
    bool operator==(const CurrentCall&) const = default;
};
// No calls (a bare OK) is a success with an empty list.
bool parseClcc(std::span<const std::string> lines, std::vector<CurrentCall>& out);

// +CUSD: <m>[,<str>[,<dcs>]]
struct Ussd {
    int m = 0;             // 0 done, 1 more action, 2 terminated by network, ...
    std::string str;       // as sent (hex for UCS2 / packed dcs)
    int dcs = -1;
    bool operator==(const Ussd&) const = default;
};
bool parseCusd(std::string_view line, Ussd& out);

}  // namespace at
