#pragma once

// Parsers of the call, audio and supplementary-service codes: +CLIP, +CCWA,
// +CRING, +CLCC, +CLVL, +CMUT, +CUSD. Pure; outputs written only on success.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

// +CLIP: <number>,<type>[,<subaddr>,<satype>[,<alpha>[,<CLI validity>]]]
// The number is quoted on most cards and bare on some; a bare number needs
// a type of address after it (128..255), which the answer to +CLIP? ("0,1")
// never has. "+CLIP:" alone, an empty number, or a validity of 1 (withheld)
// or 2 (not available) give an empty number. Fields beyond these are
// ignored.
struct CallerId {
    std::string number;
    int type = 129;        // absent: 145 for a number with '+', else 129
    std::string alpha;
    int validity = -1;     // 0 valid, 1 withheld, 2 not available
    bool operator==(const CallerId&) const = default;
};
bool parseClip(std::string_view line, CallerId& out);

// The unsolicited +CCWA: <number>,<type>,<class>[,<alpha>[,<CLI validity>]]
// with the tolerances of +CLIP; a missing class is voice (1). The answer to
// +CCWA=1,2 ("1,1") is refused: its second field is no type of address.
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

// Whether a ring announces a voice call: RING (the card does not say), or
// +CRING: <type> with a voice-first type ("VOICE", "ALT VOICE/ASYNC", ...).
// Data, fax and packet rings ("+CRING: REL ASYNC", "+CRING: GPRS ...") are
// not for the telephone.
bool isVoiceRing(std::string_view line);

// +CLCC: <id>,<dir>,<stat>,<mode>,<mpty>[,<number>,<type>[,<alpha>[,<priority>[,<CLI validity>]]]]
// Numbers quoted or bare, number fields missing or empty, further fields
// ignored.
struct CurrentCall {
    int id = 0;
    int dir = 0;           // 0 outgoing, 1 incoming
    int stat = 0;          // 0 active, 1 held, 2 dialling, 3 alerting, 4 incoming, 5 waiting
    int mode = 0;          // 0 voice, 1 data, 2 fax, 9 unknown
    int mpty = 0;
    std::string number;
    int type = -1;
    std::string alpha;
    bool operator==(const CurrentCall&) const = default;
};
// No calls (a bare OK) is a success with an empty list. One line that
// cannot be read fails the whole list: a call left out would look ended.
bool parseClcc(std::span<const std::string> lines, std::vector<CurrentCall>& out);

// +CLVL: <level>
bool parseClvlQuery(std::string_view line, int& level);
// +CLVL: (<min>-<max>) or a list of levels "(0,1,2,3)": the lowest and the
// highest level the card takes.
struct LevelRange {
    int min = 0;
    int max = 0;
    bool operator==(const LevelRange&) const = default;
};
bool parseClvlTest(std::string_view line, LevelRange& out);

// +CMUT: <n>   0 not muted, 1 muted
bool parseCmutQuery(std::string_view line, bool& muted);

// +CUSD: <m>[,<str>[,<dcs>]]
struct Ussd {
    int m = 0;             // 0 done, 1 more action, 2 terminated by network, ...
    std::string str;       // as sent (hex for UCS2 / packed dcs)
    int dcs = -1;
    bool operator==(const Ussd&) const = default;
};
bool parseCusd(std::string_view line, Ussd& out);

}  // namespace at
