// This codec against Gammu's, both ways: what one encodes the other decodes
// to the same fields.

#include "device/pdu/Pdu.h"
#include "device/pdu/Segmenter.h"

#include "GammuBridge.h"
#include "PduTestSupport.h"

#include <gammu.h>

#include <functional>
#include <string>

using namespace pdu;
using gammu_bridge::GammuView;

namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

Sms submit(const char* number, const std::string& text)
{
    Sms s;
    s.type = MessageType::Submit;
    s.serviceCentre = Address::fromText("+491722270333");
    s.address = Address::fromText(number);
    s.messageReference = 0x21;
    s.validity = Validity::relativeMinutes(24 * 60);
    s.setText(text);
    return s;
}

Sms deliver(const char* number, const std::string& text)
{
    Sms s;
    s.serviceCentre = Address::fromText("+8613800100500");
    s.address = Address::fromText(number);
    s.serviceCentreTime = {2024, 2, 29, 23, 59, 58, 32};
    s.setText(text);
    return s;
}

// Part `sequence` of `text` cut by our segmenter.
Sms partOf(Sms whole, std::uint16_t reference, bool wide, std::size_t sequence)
{
    Segmented s = segment(whole, reference, wide);
    EXPECT_TRUE(s.ok());
    EXPECT_LT(sequence - 1, s.parts.size());
    return sequence - 1 < s.parts.size() ? s.parts[sequence - 1] : whole;
}

const std::string gsmExtended = "Price 5\u20AC {approx} [a|b] ~x^ \\ end";
const std::string gsmAccents = "Gr\u00FC\u00DFe, \u00C5ngstr\u00F6m! \u00BFQu\u00E9 tal? \u00C7a va. \u00D8re \u00E6 \u00C9 \u00F1 \u00E0";
const std::string ucs2Accents = "Cr\u00E8me br\u00FBl\u00E9e, \u00F4tel, \u00E2me";
const std::string chinese = "\u4F60\u597D\uFF0C\u4E16\u754C\uFF01\u77ED\u4FE1\u6D4B\u8BD5";
const std::string long7 = repeat("The quick brown fox jumps over the lazy dog. ", 9);  // 405 septets
const std::string longUcs2 = repeat("\u77ED\u4FE1", 80);                               // 160 characters

struct CrossCase {
    const char* name;
    std::function<Sms()> make;
};

const CrossCase crossCases[] = {
    {"GSM text with extension characters, report requested",
     [] {
         Sms s = submit("+4917212345", gsmExtended);
         s.statusReport = true;
         return s;
     }},
    {"accented letters of the default alphabet", [] { return deliver("+33612345678", gsmAccents); }},
    {"accented letters outside it, as UCS-2", [] { return deliver("+33612345678", ucs2Accents); }},
    {"Chinese text to a number without country code", [] { return submit("013800138000", chinese); }},
    {"160 septets in one message", [] { return submit("+4917212345", repeat("0123456789", 16)); }},
    {"161 septets, first part", [] { return partOf(submit("+4917212345", repeat("x", 161)), 0x5A, false, 1); }},
    {"161 septets, second part", [] { return partOf(submit("+4917212345", repeat("x", 161)), 0x5A, false, 2); }},
    {"70 UCS-2 characters in one message", [] { return submit("+8613912345678", repeat("\u4E2D", 70)); }},
    {"71 UCS-2 characters, first part",
     [] { return partOf(submit("+8613912345678", repeat("\u4E2D", 71)), 0xC3, false, 1); }},
    {"71 UCS-2 characters, second part",
     [] { return partOf(submit("+8613912345678", repeat("\u4E2D", 71)), 0xC3, false, 2); }},
    {"three parts, 16-bit reference, part 1", [] { return partOf(deliver("+4917212345", long7), 0x1234, true, 1); }},
    {"three parts, 16-bit reference, part 2", [] { return partOf(deliver("+4917212345", long7), 0x1234, true, 2); }},
    {"three parts, 16-bit reference, part 3", [] { return partOf(deliver("+4917212345", long7), 0x1234, true, 3); }},
    {"three UCS-2 parts, part 3", [] { return partOf(submit("+4917212345", longUcs2), 0x77, false, 3); }},
    {"class 0 flash message",
     [] {
         Sms s = deliver("+4917212345", "Flash: balance low");
         s.coding.messageClass = 0;
         return s;
     }},
    {"class 0 flash message in UCS-2",
     [] {
         Sms s = deliver("+4917212345", chinese);
         s.coding.messageClass = 0;
         return s;
     }},
    {"alphanumeric sender", [] { return deliver("Datacard", "Welcome"); }},
    {"8-bit data", [] {
         Sms s = deliver("+4917212345", "");
         s.coding.alphabet = Alphabet::Data8;
         s.userData.content = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x1B};
         return s;
     }},
    {"status report, delivered",
     [] {
         Sms s;
         s.type = MessageType::StatusReport;
         s.messageReference = 0x21;
         s.address = Address::fromText("+4917212345");
         s.serviceCentreTime = {2024, 3, 1, 8, 0, 0, 4};
         s.dischargeTime = {2024, 3, 1, 8, 0, 5, 4};
         s.status = 0x00;
         return s;
     }},
    {"status report, still trying",
     [] {
         Sms s;
         s.type = MessageType::StatusReport;
         s.messageReference = 0xFE;
         s.address = Address::fromText("013800138000");
         s.serviceCentreTime = {2023, 12, 31, 23, 59, 59, -20};
         s.dischargeTime = {2024, 1, 1, 0, 0, 1, -20};
         s.status = 0x20;
         return s;
     }},
};

int gammuType(MessageType t)
{
    switch (t) {
    case MessageType::Deliver: return SMS_Deliver;
    case MessageType::StatusReport: return SMS_Status_Report;
    case MessageType::Submit: return SMS_Submit;
    }
    return 0;
}

int gammuCoding(Alphabet a)
{
    switch (a) {
    case Alphabet::Gsm7: return SMS_Coding_Default_No_Compression;
    case Alphabet::Ucs2: return SMS_Coding_Unicode_No_Compression;
    case Alphabet::Data8: return SMS_Coding_8bit;
    }
    return 0;
}

void expectGammuSees(const GammuView& g, const Sms& s)
{
    EXPECT_EQ(g.type, gammuType(s.type));
    EXPECT_EQ(g.number, s.address.text());
    EXPECT_EQ(g.serviceCentre, s.serviceCentre.text());
    if (s.type == MessageType::StatusReport) {
        EXPECT_EQ(g.messageReference, s.messageReference);
        EXPECT_EQ(g.deliveryStatus, s.status);
        EXPECT_EQ(g.time, s.serviceCentreTime);
        EXPECT_EQ(g.secondTime, s.dischargeTime);
        return;
    }
    EXPECT_EQ(g.coding, gammuCoding(s.coding.alphabet));
    EXPECT_EQ(g.messageClass, s.coding.messageClass ? int(*s.coding.messageClass) : -1);
    if (s.coding.alphabet == Alphabet::Data8) {
        EXPECT_EQ(g.data, s.userData.content);
    } else {
        EXPECT_EQ(g.text, s.text());
    }
    if (s.type == MessageType::Deliver) {
        EXPECT_EQ(g.time, s.serviceCentreTime);
    } else {
        EXPECT_EQ(g.messageReference, s.messageReference);
    }
    EXPECT_EQ(g.replyPath, s.replyPath);
    if (const auto& c = s.userData.concatenation) {
        EXPECT_EQ(g.udhType, c->wideReference ? UDH_ConcatenatedMessages16bit : UDH_ConcatenatedMessages);
        EXPECT_EQ(c->wideReference ? g.reference16 : g.reference8, c->reference);
        EXPECT_EQ(g.part, c->sequence);
        EXPECT_EQ(g.total, c->total);
    } else {
        EXPECT_EQ(g.udhType, UDH_NoUDH);
    }
}

TEST(GammuCrossCheck, OursEncodedGammuDecodes)
{
    for (const auto& c : crossCases) {
        SCOPED_TRACE(c.name);
        const Sms message = c.make();
        const Encoded e = encode(message);
        ASSERT_TRUE(e.ok()) << errorText(e.error);
        const GammuView g = gammu_bridge::decodeWithGammu(e.bytes);
        ASSERT_TRUE(g.ok()) << "Gammu error " << g.error << " on " << e.hex();
        expectGammuSees(g, message);
    }
}

TEST(GammuCrossCheck, GammuEncodedOursDecodes)
{
    for (const auto& c : crossCases) {
        const Sms message = c.make();
        if (message.type == MessageType::StatusReport)
            continue;  // Gammu has no encoder for reports
        SCOPED_TRACE(c.name);
        const auto pdu = gammu_bridge::encodeWithGammu(message);
        ASSERT_TRUE(pdu.has_value());
        const Decoded d = decode(*pdu);
        ASSERT_TRUE(d.ok()) << errorText(d.error) << " at " << d.offset << " in " << toHex(*pdu);
        Sms expected = message;
        if (expected.type == MessageType::Deliver) {
            // Gammu's deliver frame leaves TP-MMS at 0, which the standard
            // reads as "more messages waiting", and writes every time zone
            // as 00.
            expected.moreMessagesToSend = true;
            expected.serviceCentreTime.zoneQuarters = 0;
        }
        pdu::test::expectSameMessage(d.sms, expected);
        // Apart from that, the octets are the ones we would have sent; only
        // a classed default-alphabet text differs, Gammu coding it in group
        // 1111 (F0..F3) where we use the general group (10..13), the same
        // meaning in TS 23.038.
        if (!(message.coding.messageClass && message.coding.alphabet == Alphabet::Gsm7)) {
            EXPECT_EQ(toHex(*pdu), encode(expected).hex());
        }
    }
}

struct SplitCase {
    const char* name;
    std::string text;
    bool unicode;
};

const SplitCase splitCases[] = {
    {"three 7-bit parts", long7, false},
    {"7-bit parts with extension characters", repeat("{[x]}", 40), false},
    {"three UCS-2 parts", longUcs2, true},
};

TEST(GammuCrossCheck, GammuSplitsOursJoins)
{
    for (const auto& c : splitCases) {
        SCOPED_TRACE(c.name);
        const auto pdus = gammu_bridge::splitAndEncodeWithGammu(c.text, c.unicode, "+4917212345");
        ASSERT_GE(pdus.size(), 2u);
        std::vector<std::uint8_t> joined;
        std::vector<std::size_t> theirSizes;
        std::optional<Concatenation> first;
        for (std::size_t i = 0; i < pdus.size(); ++i) {
            const Decoded d = decode(pdus[i]);
            ASSERT_TRUE(d.ok()) << errorText(d.error) << " in " << toHex(pdus[i]);
            const auto& concat = d.sms.userData.concatenation;
            ASSERT_TRUE(concat.has_value());
            if (!first)
                first = concat;
            EXPECT_EQ(concat->reference, first->reference);
            EXPECT_EQ(concat->total, pdus.size());
            EXPECT_EQ(concat->sequence, i + 1);
            EXPECT_EQ(d.sms.coding.alphabet, c.unicode ? Alphabet::Ucs2 : Alphabet::Gsm7);
            theirSizes.push_back(d.sms.userData.content.size());
            joined.insert(joined.end(), d.sms.userData.content.begin(), d.sms.userData.content.end());
        }
        Sms whole;
        whole.type = MessageType::Submit;
        whole.setText(c.text);
        EXPECT_EQ(joined, whole.userData.content);

        // Our segmenter cuts where Gammu does.
        const Segmented ours = segment(whole, first->reference, first->wideReference);
        ASSERT_TRUE(ours.ok());
        std::vector<std::size_t> ourSizes;
        for (const Sms& part : ours.parts)
            ourSizes.push_back(part.userData.content.size());
        EXPECT_EQ(ourSizes, theirSizes);
    }
}

}  // namespace

namespace {

// Where Gammu 1.42 reads a PDU otherwise than we do. Each case is checked
// for what TS 23.038/23.040 say; Gammu's reading is in the comment.
struct Disagreement {
    const char* name;
    const char* hex;
    Error error;             // ours
    const char* expectedText;  // ours, when decoded
    const char* expectedNumber;
    bool gammuRefuses = false;
};

const Disagreement disagreements[] = {
    // TS 23.038: an extension code the table lacks shows the main table's
    // character. Gammu puts U+00B9 in front of it.
    {"unknown extension code", "00 04 03 81 21F3 00 00 99218231239500 04 C10D4208", Error::None,
     "A\u00F2B", "123"},
    // 0x1B 0x1B shows a space until a further table exists. Gammu: two U+00B9.
    {"escape of an escape", "00 04 03 81 21F3 00 00 99218231239500 04 C1CD4608", Error::None, "A B", "123"},
    // Reserved coding groups are read as the default alphabet. Gammu reads
    // them as 8-bit data.
    {"reserved coding group 1000", "00 04 03 81 21F3 00 8F 99218231239500 02 C834", Error::None, "Hi", "123"},
    // The semi-octets A to E are *, #, a, b, c (TS 23.040 9.1.2.3). Gammu
    // drops them from the number.
    {"star and hash in a number", "00 04 06 81 21BAC3 00 00 99218231239500 00", Error::None, "", "12*#3a"},
    // An odd digit count ends in the filler; what stands there is not a
    // digit. Gammu reads it as a twelfth digit.
    {"filler that is not F", "00 04 0B 91 512121022121 00 00 99218231239500 00", Error::None, "",
     "+15121220121"},
    // Bit 7 of a report's parameter indicator announces a further indicator
    // octet (TS 23.040 9.2.3.27); the user data follows that. Gammu reads
    // the extension octet as the user data length and stops there.
    {"report parameter indicator with an extension",
     "00 06 D6 0B 91 1326880736F4 11101171955140 11101171957140 00 84 00 02 C834", Error::None, "Hi",
     "+31628870634"},
    // A non-decimal digit in a time stamp reads as 0 and the message is
    // kept (TS 23.040 9.2.3.11). Gammu takes the nibble's value.
    {"hex digit in the time stamp", "00 04 03 81 21F3 00 00 992182312A9500 00", Error::None, "", "123"},
    // Bit 7 of a type of address clear: type and plan come from bits 6..0,
    // as ModemManager and Android read them. Gammu refuses the number
    // ("numbering plan not supported").
    {"type of address without its bit 7", "00 04 0B 11 1346610089F6 00 00 99218231239500 02 C834", Error::None,
     "Hi", "+31641600986", true},
    // TS 23.040 9.2.3.1 has a mobile read the reserved TP-MTI 3 as a
    // deliver. Gammu aborts on it.
    {"reserved message type 3", "00 07 03 81 21F3 00 00 99218231239500 02 C834", Error::None, "Hi", "123",
     true},
    // The user data ends where its length says; Gammu ignores what follows.
    {"octets after the user data", "00 04 03 81 21F3 00 00 99218231239500 00 00", Error::LengthMismatch, "", ""},
};

TEST(GammuCrossCheck, WhereGammuDiffersTheStandardDecides)
{
    for (const auto& c : disagreements) {
        SCOPED_TRACE(c.name);
        const auto pdu = pdu::test::bytes(c.hex);
        const Decoded d = decode(pdu);
        EXPECT_EQ(d.error, c.error) << errorText(d.error);
        if (d.ok()) {
            EXPECT_EQ(d.sms.text(), c.expectedText);
            EXPECT_EQ(d.sms.address.text(), c.expectedNumber);
        }
        // Gammu reads every one of them without a crash, whatever it makes
        // of it.
        const GammuView g = gammu_bridge::decodeWithGammu(pdu);
        if (c.gammuRefuses) {
            EXPECT_FALSE(g.ok());
        }
    }
}

}  // namespace
