// Fields a receiver repairs instead of losing the message: a broken time
// stamp, a type of address without its bit 7, an end mark inside a number,
// the reserved message type, a header indicator over no user data, SIM
// record filler after the PDU. Each row is a PDU the decoder used to refuse
// or to read to a date that does not exist.

#include "device/pdu/Pdu.h"

#include "PduTestSupport.h"

using namespace pdu;
using pdu::test::DecodeCase;
using pdu::test::international;
using pdu::test::unknownNumber;

namespace {

// The deliver most rows start from: from "123", stamped 1999-12-28
// 13:32:59 UTC, no user data.
void plainDeliver(Sms& s)
{
    s.address = unknownNumber("123");
    s.serviceCentreTime = {1999, 12, 28, 13, 32, 59, 0};
}

const DecodeCase stampCases[] = {
    // TS 23.040 9.2.3.11: a non-decimal digit reads as 0, the field is kept.
    {"semi-octet A in the minutes", "00 04 03 81 21F3 00 00 992182312A9500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.minute = 2;
     }},
    {"zone with a units semi-octet of A", "00 04 03 81 21F3 00 00 992182312395A0 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.zoneQuarters = 0;
     }},
    {"zone west of UTC with a units semi-octet of C", "00 04 03 81 21F3 00 00 992182312395C9 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.zoneQuarters = -10;
     }},
    {"every semi-octet of the stamp F", "00 04 03 81 21F3 00 00 FFFFFFFFFFFFFF 00", false,
     [](Sms& s) {
         plainDeliver(s);
         // Year 00, month and day 00 clamped to 1; the zone keeps its sign
         // bit and the tens its three bits give, 7.
         s.serviceCentreTime = {2000, 1, 1, 0, 0, 0, -70};
     }},
    // Out of range once decimal: clamped field by field.
    {"month 13", "00 04 03 81 21F3 00 00 99318231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.month = 12;
     }},
    {"month 00", "00 04 03 81 21F3 00 00 99008231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.month = 1;
     }},
    {"day 00", "00 04 03 81 21F3 00 00 99210031239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.day = 1;
     }},
    {"31 April", "00 04 03 81 21F3 00 00 99401331239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.month = 4;
         s.serviceCentreTime.day = 30;
     }},
    {"29 February of a common year", "00 04 03 81 21F3 00 00 32209231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.year = 2023;
         s.serviceCentreTime.month = 2;
         s.serviceCentreTime.day = 28;
     }},
    {"30 February of a leap year", "00 04 03 81 21F3 00 00 42200331239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.year = 2024;
         s.serviceCentreTime.month = 2;
         s.serviceCentreTime.day = 29;
     }},
    {"hour 24", "00 04 03 81 21F3 00 00 99218242239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.hour = 23;
     }},
    {"hour 25, minute 60, second 99", "00 04 03 81 21F3 00 00 99218252069900 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentreTime.hour = 23;
         s.serviceCentreTime.minute = 59;
         s.serviceCentreTime.second = 59;
     }},
    {"absolute validity of month 13", "00 19 00 03 81 21F3 00 00 42311332959580 00", false,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.address = unknownNumber("123");
         s.validity.format = ValidityFormat::Absolute;
         s.validity.absolute = {2024, 12, 31, 23, 59, 59, 8};
     }},
    {"status report with a broken stamp and discharge time",
     "00 06 D6 0B 91 1326880736F4 1110A171955140 11101171957A4A 00", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = international("31628870634");
         s.serviceCentreTime = {2011, 1, 10, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 7, -24};
     }},
};

TEST(PduLenient, BrokenTimeStampsAreRepaired)
{
    for (const auto& c : stampCases)
        pdu::test::expectDecodes(c);
}

const DecodeCase addressCases[] = {
    // Bit 7 of the type octet clear: type and plan from bits 6..0.
    {"originator type 0x01", "00 04 03 01 21F3 00 00 99218231239500 00", false, plainDeliver},
    {"originator type 0x11", "00 04 0B 11 1346610089F6 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.address = international("31641600986");
     }},
    {"alphanumeric originator type 0x50", "00 04 0D 50 D4F29C1E93CD00 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.address = Address{NumberType::Alphanumeric, 0, "Test123"};
     }},
    {"recipient of a status report type 0x21", "00 06 D6 04 21 0123 11101171955140 11101171957140 00", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = Address{NumberType::National, 1, "1032"};
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
     }},
    {"destination of a submit type 0x11", "00 01 05 0B 11 6407281553F8 00 00 00", false,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.messageReference = 5;
         s.address = international("46708251358");
     }},
    {"service centre type 0x11", "02 11 21  04 03 81 21F3 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentre = international("12");
     }},
    // An end mark inside the digits ends the number there.
    {"end mark inside the originator's number", "00 04 04 81 F121 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.address.value = "1";
     }},
    {"end mark inside the centre's number", "03 91 F121  04 03 81 21F3 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentre = international("1");
     }},
    // Type 5 is reserved in a centre's address, which is BCD whatever the
    // type says.
    {"service centre typed alphanumeric", "02 D0 41  04 03 81 21F3 00 00 99218231239500 00", false,
     [](Sms& s) {
         plainDeliver(s);
         s.serviceCentre = Address{NumberType::Unknown, 0, "14"};
     }},
};

TEST(PduLenient, OddAddressesAreRead)
{
    for (const auto& c : addressCases)
        pdu::test::expectDecodes(c);
}

const DecodeCase layoutCases[] = {
    // TS 23.040 9.2.3.1: a mobile reads the reserved type as a deliver.
    {"reserved message type 3", "00 07 03 81 21F3 00 00 99218231239500 02 C834", false,
     [](Sms& s) {
         plainDeliver(s);
         s.setText("Hi");
     }},
    {"header indicated over no user data", "00 44 03 81 21F3 00 00 99218231239500 00", false, plainDeliver},
    {"status report user data, header indicated, empty",
     "00 46 D6 03 81 21F3 11101171955140 11101171957140 00 04 00", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = unknownNumber("123");
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
     }},
    // A SIM record is filled up with 0xFF after the PDU, and some cards hand
    // the filler out with it.
    {"deliver followed by record filler", "00 04 03 81 21F3 00 00 99218231239500 02 C834 FFFFFF", false,
     [](Sms& s) {
         plainDeliver(s);
         s.setText("Hi");
     }},
    {"status report followed by record filler",
     "00 06 D6 03 81 21F3 11101171955140 11101171957140 00 FFFF", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = unknownNumber("123");
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
     }},
    {"status report parameters followed by record filler",
     "00 06 D6 03 81 21F3 11101171955140 11101171957140 00 01 41 FF", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0xD6;
         s.address = unknownNumber("123");
         s.serviceCentreTime = {2011, 1, 11, 17, 59, 15, 4};
         s.dischargeTime = {2011, 1, 11, 17, 59, 17, 4};
         s.protocolId = 0x41;
     }},
};

TEST(PduLenient, ReservedTypeEmptyHeaderAndFillerAreRead)
{
    for (const auto& c : layoutCases)
        pdu::test::expectDecodes(c);
}

}  // namespace
