// Decoding PDUs as cards hand them out, field by field, and encoding the
// result again to the same octets.

#include "device/pdu/Pdu.h"

#include "PduTestSupport.h"

using namespace pdu;
using pdu::test::bytes;
using pdu::test::DecodeCase;
using pdu::test::international;

namespace {

const char* loremPart1 =
    "Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt ut "
    "labore et dolore magna aliqua.Ut enim ad minim veniam, quis";

const DecodeCase decodeCases[] = {
    {"deliver, international originator",
     "07 91 1326040000F0  04  0B 91 1346610089F6  00  00  20806291731408  0C C8F71D14969741F977FD07", false,
     [](Sms& s) {
         s.serviceCentre = international("31624000000");
         s.address = international("31641600986");
         // Zone octet 08: the sign bit with zero quarters.
         s.serviceCentreTime = {2002, 8, 26, 19, 37, 41, 0};
         s.setText("How are you?");
     }},
    {"deliver, alphanumeric originator, status report indication",
     "07 91 448720003023  24  0D D0 E474D81C0EBB01  00  00  11101131521400  0B E474D81C0EBB5DE3771B", true,
     [](Sms& s) {
         s.serviceCentre = international("447802000332");
         s.statusReport = true;
         s.address = Address{NumberType::Alphanumeric, 0, "diafaan"};
         s.serviceCentreTime = {2011, 1, 11, 13, 25, 41, 0};
         s.setText("diafaan.com");
     }},
    {"deliver, flash UCS-2 from a national number, zone west of UTC",
     "00  04  0A A1 1032547698  00  18  2130113102542A  0A 4F60597DFF0C4E16754C", true,
     [](Sms& s) {
         s.address = Address{NumberType::National, 1, "0123456789"};
         s.coding.messageClass = 0;
         s.serviceCentreTime = {2012, 3, 11, 13, 20, 45, -22};
         s.setText("\u4F60\u597D\uFF0C\u4E16\u754C");
     }},
    {"deliver, 8-bit data, 16-bit concatenation reference, more messages waiting",
     "00  40  03 81 21F3  7F  04  99218231239500  0A  06 08 04 1234 02 01  010203", true,
     [](Sms& s) {
         s.moreMessagesToSend = true;
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.protocolId = 0x7F;
         s.coding.alphabet = Alphabet::Data8;
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.userData.concatenation = Concatenation{0x1234, 2, 1, true};
         s.userData.content = {0x01, 0x02, 0x03};
     }},
    // Encoding puts the concatenation first, hence another octet order.
    {"deliver, port element before the concatenation, text after two fill bits",
     "00  44  03 81 21F3  00  00  99218231239500  10  0B 05 04 0B8423F0 00 03 7A 02 02  20D3", false,
     [](Sms& s) {
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.userData.concatenation = Concatenation{0x7A, 2, 2, false};
         s.userData.otherElements = {{0x05, {0x0B, 0x84, 0x23, 0xF0}}};
         s.setText("Hi");
     }},
    {"deliver, voice mail waiting, discard group",
     "00  04  03 81 21F3  00  C8  99218231239500  00", true,
     [](Sms& s) {
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.coding.waiting = WaitingIndication{true, true, 0};
     }},
    {"deliver, fax waiting cleared, store group in UCS-2",
     "00  04  03 81 21F3  00  E1  99218231239500  02 20AC", true,
     [](Sms& s) {
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.coding.waiting = WaitingIndication{false, false, 1};
         s.coding.alphabet = Alphabet::Ucs2;
         s.userData.content = {0x20, 0xAC};
     }},
    {"deliver, reserved coding group reads as the default alphabet",
     "00  04  03 81 21F3  00  8F  99218231239500  02 C834", false,
     [](Sms& s) {
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.setText("Hi");
     }},
    {"deliver, compressed text is kept as octets",
     "00  04  03 81 21F3  00  20  99218231239500  02 ABCD", true,
     [](Sms& s) {
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
         s.coding.compressed = true;
         s.userData.content = {0xAB, 0xCD};
     }},
    {"submit, relative validity of four days",
     "00  11  00  0B 91 6407281553F8  00  00  AA  0A E8329BFD4697D9EC37", true,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.address = international("46708251358");
         s.validity.format = ValidityFormat::Relative;
         s.validity.relative = 0xAA;
         s.setText("hellohello");
     }},
    {"submit, first of three parts, one fill bit after the header",
     "00  41  00  0B 91 5121551532F4  00  00  A0  050003000301  "
     "986F79B90D4AC3E7F53688FC66BFE5A0799A0E0AB7CB741668FC76CFCB637A995E9783C2E4343C3D4F8FD3EE33A8CC4E"
     "D359A079990C22BF41E5747DDE7E9341F4721BFE9683D2EE719A9C26D7DD74509D0E6287C56F791954A683C86FF65B5E"
     "06B5C36777181466A7E3F5B0AB4A0795DDE936284C06B5D3EE741B642FBBD3E1360B14AFA7E7", true,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.address = international("15125551234");
         s.userData.concatenation = Concatenation{0, 3, 1, false};
         s.setText(loremPart1);
     }},
    {"submit, absolute validity, report requested, duplicates rejected, reply path",
     "00  BD  7F  03 81 21F3  00  00  42209232959580  00", true,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.rejectDuplicates = true;
         s.statusReport = true;
         s.replyPath = true;
         s.messageReference = 0x7F;
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.validity.format = ValidityFormat::Absolute;
         s.validity.absolute = {2024, 2, 29, 23, 59, 59, 8};
     }},
    // Without digits the type octet says nothing, so its missing bit 7 is
    // let pass here.
    {"submit saved without a recipient",
     "00  01  00  00 00  00  00  00", false,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.address.plan = 0;
     }},
    {"submit, enhanced validity kept as it came",
     "00  09  01  03 81 21F3  00  00  01020304050607  00", true,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.messageReference = 1;
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.validity.format = ValidityFormat::Enhanced;
         s.validity.enhanced = {1, 2, 3, 4, 5, 6, 7};
     }},
    {"status report, mandatory fields only",
     "00  06  D6  0B 91 1326880736F4  11101171955140  11101171957140  00", true,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = international("31628870634");
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
     }},
    {"status report with protocol id, coding and user data",
     "00  26  2A  03 81 21F3  11101171955140  11101171957140  46  07 41 08 04 004F006B", true,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.statusReport = true;
         s.messageReference = 0x2A;
         s.address = Address{NumberType::Unknown, 1, "123"};
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
         s.status = 0x46;
         s.protocolId = 0x41;
         s.coding.alphabet = Alphabet::Ucs2;
         s.userData.content = {0x00, 0x4F, 0x00, 0x6B};
     }},
};

TEST(PduDecode, RealPdusFieldByField)
{
    for (const auto& c : decodeCases)
        pdu::test::expectDecodes(c);
}

TEST(PduDecode, HexAndBareTpduGiveTheSameMessage)
{
    const auto pdu = bytes(decodeCases[1].hex);
    const Decoded fromBytes = decode(pdu);
    const Decoded fromHex = decodeHex(toHex(pdu));
    ASSERT_TRUE(fromBytes.ok());
    ASSERT_TRUE(fromHex.ok());
    EXPECT_EQ(fromHex.sms, fromBytes.sms);

    // The service-centre address is eight octets long in this PDU.
    const Decoded bare = decodeTpdu(std::span(pdu).subspan(8));
    ASSERT_TRUE(bare.ok());
    Sms withoutCentre = fromBytes.sms;
    withoutCentre.serviceCentre = Address{};
    EXPECT_EQ(bare.sms, withoutCentre);
}

TEST(PduDecode, AddressText)
{
    const Decoded deliver = decode(bytes(decodeCases[0].hex));
    ASSERT_TRUE(deliver.ok());
    EXPECT_EQ(deliver.sms.address.text(), "+31641600986");
    EXPECT_EQ(deliver.sms.serviceCentre.text(), "+31624000000");
    EXPECT_FALSE(deliver.sms.isFlash());
    const Decoded flash = decode(bytes(decodeCases[2].hex));
    ASSERT_TRUE(flash.ok());
    EXPECT_EQ(flash.sms.address.text(), "0123456789");
    EXPECT_TRUE(flash.sms.isFlash());
}

}  // namespace
