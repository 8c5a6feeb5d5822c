#pragma once

#include "device/pdu/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdu::test {

// Hex in test tables may carry blanks between fields for reading.
inline std::vector<std::uint8_t> bytes(std::string_view spacedHex)
{
    std::string hex;
    for (const char c : spacedHex) {
        if (c != ' ')
            hex.push_back(c);
    }
    const auto decoded = fromHex(hex);
    EXPECT_TRUE(decoded.has_value()) << "bad hex in a test table: " << spacedHex;
    return decoded.value_or(std::vector<std::uint8_t>{});
}

inline std::string compact(std::string_view spacedHex)
{
    return toHex(bytes(spacedHex));
}

}  // namespace pdu::test

#include "device/pdu/Pdu.h"
#include "device/pdu/Sms.h"

#include <functional>
#include <ostream>

namespace pdu {

// Readable failure output for the codec's types.
inline void PrintTo(const Address& a, std::ostream* os)
{
    *os << "{type " << int(a.type) << ", plan " << int(a.plan) << ", \"" << a.value << "\"}";
}

inline void PrintTo(const Timestamp& t, std::ostream* os)
{
    *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second
        << " zone " << t.zoneQuarters;
}

inline void PrintTo(const Concatenation& c, std::ostream* os)
{
    *os << "{ref " << c.reference << ", " << int(c.sequence) << "/" << int(c.total)
        << (c.wideReference ? ", 16-bit}" : ", 8-bit}");
}

inline void PrintTo(const DataCoding& d, std::ostream* os)
{
    *os << "{octet " << int(d.toOctet()) << "}";
}

namespace test {

// Field by field, so that a failure names the field.
inline void expectSameMessage(const Sms& actual, const Sms& expected)
{
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.serviceCentre, expected.serviceCentre);
    EXPECT_EQ(actual.moreMessagesToSend, expected.moreMessagesToSend);
    EXPECT_EQ(actual.replyPath, expected.replyPath);
    EXPECT_EQ(actual.statusReport, expected.statusReport);
    EXPECT_EQ(actual.rejectDuplicates, expected.rejectDuplicates);
    EXPECT_EQ(actual.messageReference, expected.messageReference);
    EXPECT_EQ(actual.address, expected.address);
    EXPECT_EQ(actual.protocolId, expected.protocolId);
    EXPECT_EQ(actual.coding, expected.coding);
    EXPECT_EQ(actual.serviceCentreTime, expected.serviceCentreTime);
    EXPECT_EQ(actual.validity.format, expected.validity.format);
    EXPECT_EQ(actual.validity, expected.validity);
    EXPECT_EQ(actual.dischargeTime, expected.dischargeTime);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.userData.concatenation, expected.userData.concatenation);
    EXPECT_EQ(actual.userData.otherElements, expected.userData.otherElements);
    EXPECT_EQ(actual.text(), expected.text());
    EXPECT_EQ(actual.userData.content, expected.userData.content);
}

// One row of a table of PDUs to decode: what the decoded message holds,
// as changes from a default Sms.
struct DecodeCase {
    const char* name;
    const char* hex;          // blanks between fields
    bool reencodesUnchanged;  // false where decoding normalised something
    std::function<void(Sms&)> expect;
};

// The PDU decodes to the expected message field by field, and that message
// encodes again: to the same octets where nothing was normalised on the way
// in, and always to the same message.
inline void expectDecodes(const DecodeCase& c)
{
    SCOPED_TRACE(c.name);
    const auto pdu = bytes(c.hex);
    const Decoded decoded = decode(pdu);
    ASSERT_TRUE(decoded.ok()) << errorText(decoded.error) << " at " << decoded.offset;
    Sms expected;
    c.expect(expected);
    expectSameMessage(decoded.sms, expected);

    const Encoded encoded = encode(decoded.sms);
    ASSERT_TRUE(encoded.ok()) << errorText(encoded.error);
    if (c.reencodesUnchanged) {
        EXPECT_EQ(encoded.hex(), toHex(pdu));
    }
    const Decoded again = decode(encoded.bytes);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.sms, decoded.sms);
}

inline Address international(const char* digits)
{
    return Address{NumberType::International, 1, digits};
}

inline Address unknownNumber(const char* digits)
{
    return Address{NumberType::Unknown, 1, digits};
}

}  // namespace test
}  // namespace pdu
