#pragma once

// The short message as the wire codec sees it: one struct for the three
// message kinds the card exchanges with us (SMS-DELIVER, SMS-SUBMIT,
// SMS-STATUS-REPORT, 3GPP TS 23.040). Fields that do not belong to a kind are
// ignored when encoding it and left at their defaults when decoding it.
// Plain C++, no Qt: the device library and the virtual card both use it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdu {

// TP-MTI as seen from the mobile side, which is how stored messages and
// +CMGS/+CMGW payloads are read. The reserved MTI 3 is read as a deliver,
// as TS 23.040 tells a mobile to.
enum class MessageType : std::uint8_t { Deliver = 0, Submit = 1, StatusReport = 2 };

// Type of number (bits 6..4 of the type-of-address octet).
enum class NumberType : std::uint8_t {
    Unknown = 0,
    International = 1,
    National = 2,
    NetworkSpecific = 3,
    Subscriber = 4,
    Alphanumeric = 5,
    Abbreviated = 6,
    Reserved = 7,
};

struct Address {
    NumberType type = NumberType::Unknown;
    std::uint8_t plan = 1;  // numbering plan, 1 = ISDN/E.164; 0 for alphanumeric
    // Digits (0-9 * # a b c) without a leading '+', or UTF-8 text when the
    // type is alphanumeric.
    std::string value;

    // "+49171..." gives an international number, digits alone an unknown
    // type, anything with other characters an alphanumeric address.
    static Address fromText(std::string_view text);
    // The number as people write it: '+' in front of an international one.
    std::string text() const;
    bool empty() const { return value.empty(); }
    bool operator==(const Address&) const = default;
};

// Service-centre time stamp: local time of the centre plus its offset from
// UTC. Two-digit years are read as 1990..2089.
struct Timestamp {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneQuarters = 0;  // offset from UTC in quarters of an hour, -79..79

    // The computer's local time and zone now.
    static Timestamp now();
    bool operator==(const Timestamp&) const = default;
};

enum class Alphabet : std::uint8_t { Gsm7 = 0, Data8 = 1, Ucs2 = 2 };

// What the message-waiting coding groups say (TS 23.038 groups 1100..1110).
struct WaitingIndication {
    bool discard = false;   // group 1100: show the indication, drop the message
    bool active = false;    // indication set (true) or cleared (false)
    std::uint8_t kind = 0;  // 0 voice mail, 1 fax, 2 e-mail, 3 other
    bool operator==(const WaitingIndication&) const = default;
};

// TP-DCS. Every octet value decodes to something usable: reserved groups are
// read as the default alphabet, as TS 23.038 tells a receiver to do.
struct DataCoding {
    Alphabet alphabet = Alphabet::Gsm7;
    std::optional<std::uint8_t> messageClass;  // 0 (flash) .. 3
    bool compressed = false;
    bool autoDelete = false;
    std::optional<WaitingIndication> waiting;

    static DataCoding fromOctet(std::uint8_t octet);
    // The general coding group unless a waiting indication is set.
    std::uint8_t toOctet() const;
    bool operator==(const DataCoding&) const = default;
};

// TP-VPF and TP-VP of an SMS-SUBMIT.
enum class ValidityFormat : std::uint8_t { None = 0, Enhanced = 1, Relative = 2, Absolute = 3 };

struct Validity {
    ValidityFormat format = ValidityFormat::None;
    std::uint8_t relative = 0;              // the TP-VP octet when relative
    Timestamp absolute;                     // when absolute
    std::array<std::uint8_t, 7> enhanced{}; // kept as received

    // Relative validity from a duration, rounded up to the next step the
    // octet can express (5 min .. 63 weeks), and back.
    static Validity relativeMinutes(long minutes);
    long relativeToMinutes() const;
    bool operator==(const Validity&) const = default;
};

// Concatenated short message (information element 0x00 with an 8-bit or
// 0x08 with a 16-bit reference).
struct Concatenation {
    std::uint16_t reference = 0;
    std::uint8_t total = 0;
    std::uint8_t sequence = 0;  // 1-based
    bool wideReference = false;
    bool operator==(const Concatenation&) const = default;
};

// An information element of the user data header that the codec does not
// interpret; kept so that a message re-encodes as it came.
struct InformationElement {
    std::uint8_t id = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const InformationElement&) const = default;
};

struct UserData {
    std::optional<Concatenation> concatenation;
    std::vector<InformationElement> otherElements;
    // Gsm7: unpacked GSM codes, one per byte, an extension character as
    // 0x1B and its code; Data8: the octets; Ucs2: the big-endian UTF-16
    // octets as they travel.
    std::vector<std::uint8_t> content;

    bool hasHeader() const { return concatenation.has_value() || !otherElements.empty(); }
    bool operator==(const UserData&) const = default;
};

struct Sms {
    MessageType type = MessageType::Deliver;
    Address serviceCentre;  // empty: length octet 0, the card uses its own

    // First-octet flags. statusReport is TP-SRI in a deliver, TP-SRR in a
    // submit and TP-SRQ in a status report.
    bool moreMessagesToSend = false;  // deliver, status report
    bool replyPath = false;           // deliver, submit
    bool statusReport = false;
    bool rejectDuplicates = false;    // submit

    std::uint8_t messageReference = 0;  // submit, status report
    // Originator (deliver), destination (submit) or recipient (status report).
    Address address;
    std::uint8_t protocolId = 0;
    DataCoding coding;
    Timestamp serviceCentreTime;  // deliver, status report
    Validity validity;            // submit
    Timestamp dischargeTime;      // status report
    std::uint8_t status = 0;      // status report, TP-ST (0 = delivered)
    UserData userData;

    // The content as UTF-8 (empty for 8-bit data), and the reverse: the text
    // goes in as the default alphabet when every character has a code,
    // else as UCS-2.
    std::string text() const;
    void setText(std::string_view utf8);

    bool isFlash() const { return coding.messageClass == std::uint8_t{0}; }
    bool operator==(const Sms&) const = default;
};

}  // namespace pdu
