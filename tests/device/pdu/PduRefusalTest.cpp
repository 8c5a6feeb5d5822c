// Bad input: every refusal is an error value, never a crash or a read past
// the data (the address sanitizer build and the fuzzer watch the latter).
// What is refused is what cannot be read: bad hex, data cut short, lengths
// that disagree with the data or exceed what the field can hold. Fields a
// receiver repairs are in PduLenientTest.

#include "device/pdu/Pdu.h"

#include "PduTestSupport.h"

using namespace pdu;
using pdu::test::bytes;

namespace {

const char* const wellFormed[] = {
    "07 91 1326040000F0  04  0B 91 1346610089F6  00  00  20806291731408  0C C8F71D14969741F977FD07",
    "00  11  00  0B 91 6407281553F8  00  08  AA  04 4F60597D",
    "00  44  03 81 21F3  00  00  99218231239500  10  0B 05 04 0B8423F0 00 03 7A 02 02  20D3",
    "00  06  D6  0B 91 1326880736F4  11101171955140  11101171957140  00",
    "00  BD  7F  03 81 21F3  00  00  42209232959580  00",
};

TEST(PduRefusal, EveryTruncationIsRefused)
{
    for (const char* hex : wellFormed) {
        SCOPED_TRACE(hex);
        const auto pdu = bytes(hex);
        ASSERT_TRUE(decode(pdu).ok());
        for (std::size_t length = 0; length < pdu.size(); ++length) {
            // A copy of exactly this length, so that any read beyond it is
            // a heap overflow the sanitizers see.
            const std::vector<std::uint8_t> cut(pdu.begin(), pdu.begin() + static_cast<std::ptrdiff_t>(length));
            const Decoded d = decode(cut);
            EXPECT_EQ(d.error, Error::Truncated) << "length " << length;
            EXPECT_LE(d.offset, length);
        }
    }
}

TEST(PduRefusal, TrailingOctetsAreRefused)
{
    for (const char* hex : wellFormed) {
        SCOPED_TRACE(hex);
        auto pdu = bytes(hex);
        // Two, since a single 00 after a status report is a valid empty
        // parameter indicator.
        pdu.insert(pdu.end(), {0x00, 0x00});
        EXPECT_EQ(decode(pdu).error, Error::LengthMismatch);
    }
}

struct BadCase {
    const char* name;
    const char* hex;
    Error error;
    std::size_t offset;  // where the decoder stopped
};

const BadCase badCases[] = {
    {"service centre of 12 octets", "0C 91 11111111111111111111 11", Error::BadValue, 1},
    // Read as a deliver, which needs more than this.
    {"reserved message type 3 cut short", "00 03 00", Error::Truncated, 3},
    {"address of 21 digits", "00 04 15 91 1111111111111111111111 00 00 99218231239500 00", Error::BadValue,
     4},
    {"161 septets", "00 04 03 81 21F3 00 00 99218231239500 A1", Error::BadValue, 16},
    {"141 octets of UCS-2", "00 04 03 81 21F3 00 08 99218231239500 8D", Error::BadValue, 16},
    {"user data shorter than its length", "00 04 03 81 21F3 00 04 99218231239500 03 4142", Error::Truncated, 16},
    {"header longer than the user data", "00 44 03 81 21F3 00 04 99218231239500 03 05 0003", Error::LengthMismatch,
     19},
    {"header that leaves no room in 7-bit", "00 44 03 81 21F3 00 00 99218231239500 02 05 00", Error::LengthMismatch,
     18},
    {"element running past the header", "00 44 03 81 21F3 00 04 99218231239500 05 04 00 03 01 02",
     Error::LengthMismatch, 21},
    {"element without its length", "00 44 03 81 21F3 00 04 99218231239500 02 01 00", Error::LengthMismatch,
     18},
    {"status report parameters past the end", "00 06 01 03 81 21F3 11101171955140 11101171957140 00 03 00",
     Error::Truncated, 24},
    {"status report with octets after its parameters",
     "00 06 01 03 81 21F3 11101171955140 11101171957140 00 01 00 00", Error::LengthMismatch, 24},
    {"status report indicator extension that never ends",
     "00 06 01 03 81 21F3 11101171955140 11101171957140 00 80 80", Error::Truncated, 24},
    {"status report protocol id indicated, not there",
     "00 06 01 03 81 21F3 11101171955140 11101171957140 00 01", Error::Truncated, 23},
    {"record filler followed by something else", "00 04 03 81 21F3 00 00 99218231239500 00 FF 00",
     Error::LengthMismatch, 16},
};

TEST(PduRefusal, ImpossibleFieldsAndLengths)
{
    for (const auto& c : badCases) {
        SCOPED_TRACE(c.name);
        const auto pdu = bytes(c.hex);
        const Decoded d = decode(pdu);
        EXPECT_EQ(d.error, c.error) << errorText(d.error);
        EXPECT_EQ(d.offset, c.offset);
        EXPECT_EQ(d.sms, Sms{});  // nothing half-decoded comes out
    }
}

TEST(PduRefusal, BadHex)
{
    for (const char* hex : {"", "0", "00 04", "0G", "000"}) {
        SCOPED_TRACE(hex);
        const Decoded d = decodeHex(hex);
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.error, std::string(hex).empty() ? Error::Truncated : Error::BadHex);
    }
}

TEST(PduRefusal, UnusableConcatenationIsKeptUninterpreted)
{
    // Part 0 of 2: a receiver ignores the element; the message still reads.
    const Decoded d = decode(bytes("00 44 03 81 21F3 00 04 99218231239500 07 05 00 03 09 02 00 41"));
    ASSERT_TRUE(d.ok());
    EXPECT_FALSE(d.sms.userData.concatenation.has_value());
    ASSERT_EQ(d.sms.userData.otherElements.size(), 1u);
    EXPECT_EQ(d.sms.userData.otherElements[0].data, (std::vector<std::uint8_t>{0x09, 0x02, 0x00}));
    EXPECT_EQ(d.sms.userData.content, std::vector<std::uint8_t>{0x41});
}

}  // namespace
