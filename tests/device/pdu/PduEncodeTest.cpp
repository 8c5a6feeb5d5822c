// Encoding messages as the device library and the virtual card build them.

#include "device/pdu/Pdu.h"

#include "PduTestSupport.h"

#include <string>

using namespace pdu;
using pdu::test::compact;

namespace {

Sms submitTo(const char* number, const char* text)
{
    Sms s;
    s.type = MessageType::Submit;
    s.address = Address::fromText(number);
    s.setText(text);
    return s;
}

TEST(PduEncode, SubmitAsSentToTheCard)
{
    Sms s = submitTo("+46708251358", "hellohello");
    s.serviceCentre = Address::fromText("+31624000000");
    s.validity = Validity::relativeMinutes(4 * 24 * 60);
    s.statusReport = true;
    s.messageReference = 0x2A;
    const Encoded e = encode(s);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.hex(), compact("07 91 1326040000F0  31  2A  0B 91 6407281553F8  00  00  AA  0A E8329BFD4697D9EC37"));
    // AT+CMGS counts the octets after the service-centre address.
    EXPECT_EQ(e.tpduLength, e.bytes.size() - 8);
}

TEST(PduEncode, DeliverWithTimeZoneAndAlphanumericSender)
{
    Sms s;
    s.address = Address::fromText("diafaan");
    s.serviceCentreTime = {2011, 1, 11, 13, 25, 41, -4};
    s.setText("diafaan.com");
    const Encoded e = encode(s);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.hex(), compact("00  04  0D D0 E474D81C0EBB01  00  00  11101131521448  0B E474D81C0EBB5DE3771B"));
    EXPECT_EQ(e.tpduLength, e.bytes.size() - 1);
}

TEST(PduEncode, StatusReport)
{
    Sms s;
    s.type = MessageType::StatusReport;
    s.messageReference = 0xD6;
    s.address = Address::fromText("+31628870634");
    s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
    s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
    s.status = 0x00;
    const Encoded e = encode(s);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.hex(), compact("00  06  D6  0B 91 1326880736F4  11101171955140  11101171957140  00"));
}

struct ValidityCase {
    long minutes;
    std::uint8_t octet;
    long backInMinutes;  // rounded up to what the octet can say
};

const ValidityCase validityCases[] = {
    {0, 0, 5},
    {5, 0, 5},
    {6, 1, 10},
    {12 * 60, 143, 12 * 60},
    {12 * 60 + 1, 144, 12 * 60 + 30},
    {24 * 60, 167, 24 * 60},
    {24 * 60 + 1, 168, 2 * 24 * 60},
    {4 * 24 * 60, 170, 4 * 24 * 60},
    {30 * 24 * 60, 196, 30 * 24 * 60},
    {30 * 24 * 60 + 1, 197, 5 * 7 * 24 * 60},
    {63 * 7 * 24 * 60, 255, 63 * 7 * 24 * 60},
    {100 * 7 * 24 * 60, 255, 63 * 7 * 24 * 60},
};

TEST(PduEncode, RelativeValiditySteps)
{
    for (const auto& c : validityCases) {
        SCOPED_TRACE(c.minutes);
        const Validity v = Validity::relativeMinutes(c.minutes);
        EXPECT_EQ(v.format, ValidityFormat::Relative);
        EXPECT_EQ(v.relative, c.octet);
        EXPECT_EQ(v.relativeToMinutes(), c.backInMinutes);
    }
}

struct LimitCase {
    const char* name;
    Alphabet alphabet;
    std::size_t units;  // septets, octets or UCS-2 characters
    bool withConcat;
    bool fits;
};

// TP-UD holds 140 octets: 160 septets, 140 data octets or 70 UCS-2
// characters; a concatenation header takes 6 octets, i.e. 7 septets.
const LimitCase limitCases[] = {
    {"160 septets", Alphabet::Gsm7, 160, false, true},
    {"161 septets", Alphabet::Gsm7, 161, false, false},
    {"153 septets after a header", Alphabet::Gsm7, 153, true, true},
    {"154 septets after a header", Alphabet::Gsm7, 154, true, false},
    {"140 octets", Alphabet::Data8, 140, false, true},
    {"141 octets", Alphabet::Data8, 141, false, false},
    {"70 characters", Alphabet::Ucs2, 70, false, true},
    {"71 characters", Alphabet::Ucs2, 71, false, false},
    {"67 characters after a header", Alphabet::Ucs2, 67, true, true},
    {"68 characters after a header", Alphabet::Ucs2, 68, true, false},
};

TEST(PduEncode, UserDataLimits)
{
    for (const auto& c : limitCases) {
        SCOPED_TRACE(c.name);
        Sms s = submitTo("123", "");
        s.coding.alphabet = c.alphabet;
        const std::size_t octetsPerUnit = c.alphabet == Alphabet::Ucs2 ? 2 : 1;
        s.userData.content.assign(c.units * octetsPerUnit, c.alphabet == Alphabet::Ucs2 ? 0x4E : 0x41);
        if (c.withConcat)
            s.userData.concatenation = Concatenation{7, 2, 1, false};
        const Encoded e = encode(s);
        EXPECT_EQ(e.ok(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(e.error, Error::TooLong);
            EXPECT_TRUE(e.bytes.empty());
            continue;
        }
        const Decoded d = decode(e.bytes);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d.sms.userData.content, s.userData.content);
        EXPECT_EQ(d.sms.userData.concatenation, s.userData.concatenation);
    }
}

struct RefusedMessage {
    const char* name;
    void (*change)(Sms&);
    Error error;
};

const RefusedMessage refusedMessages[] = {
    {"21 digits", [](Sms& s) { s.address = Address::fromText("123456789012345678901"); }, Error::TooLong},
    {"letter in a number", [](Sms& s) { s.address.value = "12x"; }, Error::BadValue},
    {"sender name of 12 characters", [](Sms& s) { s.address = Address::fromText("Twelve chars"); }, Error::TooLong},
    {"sender name outside the alphabet", [](Sms& s) { s.address = Address::fromText("\u4F60"); }, Error::BadValue},
    {"alphanumeric service centre", [](Sms& s) { s.serviceCentre = Address::fromText("centre"); }, Error::BadValue},
    {"message class 4", [](Sms& s) { s.coding.messageClass = 4; }, Error::BadValue},
    {"waiting indication on 8-bit data",
     [](Sms& s) {
         s.coding.alphabet = Alphabet::Data8;
         s.coding.waiting = WaitingIndication{};
     },
     Error::BadValue},
    {"code above 127 in 7-bit content", [](Sms& s) { s.userData.content = {0x41, 0x80}; }, Error::BadValue},
    {"part 0 of a concatenation", [](Sms& s) { s.userData.concatenation = Concatenation{1, 2, 0, false}; },
     Error::BadValue},
    {"part 3 of 2", [](Sms& s) { s.userData.concatenation = Concatenation{1, 2, 3, false}; }, Error::BadValue},
    {"16-bit reference in an 8-bit element",
     [](Sms& s) { s.userData.concatenation = Concatenation{0x100, 2, 1, false}; }, Error::BadValue},
    {"header element over 255 octets",
     [](Sms& s) { s.userData.otherElements = {{0x70, std::vector<std::uint8_t>(256, 0)}}; }, Error::TooLong},
    {"month 13 in a deliver",
     [](Sms& s) {
         s.type = MessageType::Deliver;
         s.serviceCentreTime.month = 13;
     },
     Error::BadValue},
    {"year 2090 in a deliver",
     [](Sms& s) {
         s.type = MessageType::Deliver;
         s.serviceCentreTime.year = 2090;
     },
     Error::BadValue},
    {"zone of 80 quarters",
     [](Sms& s) {
         s.validity.format = ValidityFormat::Absolute;
         s.validity.absolute.zoneQuarters = 80;
     },
     Error::BadValue},
    {"unknown message type", [](Sms& s) { s.type = static_cast<MessageType>(3); }, Error::BadValue},
};

TEST(PduEncode, RefusesWhatCannotBeSent)
{
    for (const auto& c : refusedMessages) {
        SCOPED_TRACE(c.name);
        Sms s = submitTo("123", "text");
        ASSERT_TRUE(encode(s).ok());
        c.change(s);
        const Encoded e = encode(s);
        EXPECT_EQ(e.error, c.error) << errorText(e.error);
        EXPECT_TRUE(e.bytes.empty());
    }
}

TEST(PduEncode, SetTextChoosesTheAlphabet)
{
    Sms s;
    s.setText("Euro \u20AC and [brackets]");
    EXPECT_EQ(s.coding.alphabet, Alphabet::Gsm7);
    EXPECT_EQ(s.userData.content.size(), 24u);  // 21 characters, 3 of them escaped
    s.setText("Cr\u00E8me br\u00FBl\u00E9e");  // u with circumflex has no code
    EXPECT_EQ(s.coding.alphabet, Alphabet::Ucs2);
    EXPECT_EQ(s.text(), "Cr\u00E8me br\u00FBl\u00E9e");
    EXPECT_EQ(s.userData.content.size(), 24u);
}

}  // namespace
