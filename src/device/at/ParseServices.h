#pragma once

// Parsers of the supplementary-service answers (TS 27.007 7.4, 7.7, 7.11,
// 7.12): call forwarding (+CCFC), call barring (+CLCK on a barring
// facility), call waiting (+CCWA) and the presentation of our own number
// (+CLIR), and the command texts that set them. Pure; outputs written only
// on success.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

// A service answers one line per class of service; eight classes exist. A
// card that sends more is not believed.
inline constexpr std::size_t kMaxServiceClassLines = 16;

// The voice class of <class> (TS 27.007 7.11): bit 1.
inline constexpr int kVoiceClass = 1;

// +CCFC: <status>,<class>[,<number>,<type>[,<subaddr>,<satype>[,<time>]]]
// A missing class (some cards leave it out) counts as every class (7).
struct ForwardingLine {
    int status = 0;
    int classx = 7;
    std::string number;
    int type = -1;
    int time = -1;
    bool operator==(const ForwardingLine&) const = default;
};
// No line at all is a success with an empty list (nothing forwarded).
bool parseCcfcQuery(std::span<const std::string> lines, std::vector<ForwardingLine>& out);

// What the lines say about voice calls: forwarded when a line with status 1
// covers the voice class; the number of that line.
struct VoiceForwarding {
    bool active = false;
    std::string number;
    bool operator==(const VoiceForwarding&) const = default;
};
VoiceForwarding voiceForwarding(std::span<const ForwardingLine> lines);

// +CLCK: <status>[,<class>] per class (a barring facility), or +CCWA:
// <status>,<class> (call waiting): whether the service is on for voice. A
// line without a class covers every class. nullopt when a line cannot be
// read. +CCWA lines that announce a waiting call (a quoted number first)
// are not part of the answer and are skipped.
std::optional<bool> parseClassStatusForVoice(std::span<const std::string> lines, std::string_view prefix);

// +CLIR: <n>,<m>. Whether our number is shown to the called party: n 2
// (suppressed) shows it, n 1 (invoked) hides it; n 0 follows the
// subscription m: 0 not provisioned and 4 temporary allowed show it, 1
// permanent and 3 temporary restricted hide it, 2 unknown shows it. In the
// permanent mode (m 1) the network hides the number whatever n says.
bool parseClirQuery(std::string_view line, bool& shown);

// A forwarding number as the library sends it: 1 to 26 characters, digits
// with an optional '+' first.
inline constexpr std::size_t kMaxForwardingNumber = 26;
bool isForwardingNumber(std::string_view number);

// AT+CCFC=<reason>,<mode>,"<number>",<type>,<class>[,,,<time>] for a
// registration (mode 3; type 145 for a number with '+', else 129), or
// AT+CCFC=<reason>,4,,,<class> for an erasure. nullopt for a reason beyond
// 0..5, another mode, a registration without a valid number, or a time
// outside 5..30 s (TS 22.082: the no-reply timer).
std::optional<std::string> forwardingCommand(int reason, int mode, std::string_view number, int classx,
                                             std::optional<int> time = std::nullopt);

// The call-barring facilities a user may set (TS 22.088), and their
// password: 4 to 8 digits.
bool isBarringFacility(std::string_view facility);
bool isBarringPassword(std::string_view password);

}  // namespace at
