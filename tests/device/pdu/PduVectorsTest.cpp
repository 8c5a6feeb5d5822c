// PDUs published with the tests of other SMS codecs, decoded field by field.
// Only the hex and the values those tests state are taken; each row names
// where it comes from.

#include "device/pdu/Pdu.h"

#include "PduTestSupport.h"

#include <string>

using namespace pdu;
using pdu::test::DecodeCase;
using pdu::test::international;
using pdu::test::unknownNumber;

namespace {

// Gammu, tests/at-sms/32.dump: a status report as a card read it out of a
// 175-octet SIM record, the rest of the record 0xFF filler.
const std::string gammuPaddedReport =
    "07 91 246020099990  02  AB  09 81 06845688F8  90708051737580  90708051830180  00" +
    std::string(2 * (175 - 32), 'F');

const DecodeCase publishedCases[] = {
    // ModemManager, src/tests/test-sms-part-3gpp.c, test_pdu2.
    {"deliver, alphanumeric sender, UCS-2",
     "07 91 97300711 11F1  04  14 D0 4937BD2C7797E9D3E614  00  08  11309291024061  08 0442043504410442", true,
     [](Sms& s) {
         s.serviceCentre = international("79037011111");
         s.address = Address{NumberType::Alphanumeric, 0, "InternetSMS"};
         s.serviceCentreTime = {2011, 3, 29, 19, 20, 4, 16};
         s.setText("\u0442\u0435\u0441\u0442");
     }},
    // python-messaging, messaging/test/test_sms.py, test_decoding_ucs2_pdu.
    {"deliver, UCS-2",
     "07 91 4306073011F0  04  0B 91 4316709807F2  00  08  80604290224080  08 4E2D5174901A8BAF", true,
     [](Sms& s) {
         s.serviceCentre = international("34607003110");
         s.address = international("34610789702");
         s.serviceCentreTime = {2008, 6, 24, 9, 22, 4, 8};
         s.setText("\u4E2D\u5174\u901A\u8BAF");
     }},
    // ModemManager, src/tests/test-sms-part-3gpp.c, test_pdu_multipart,
    // the second part. Its sender set the fill bit after the header, which
    // we write as 0.
    {"deliver, second of two concatenated parts",
     "07 91 2160130320F6  44  0B 91 6171056429F5  00  00  21405291651569  32 0500034C0202"
     "E9E8301D44479741F0B09C3E0785E56590BCCC0ED3CB6410FD0D7ABBCBA0B0FB4D4797E52E10",
     false,
     [](Sms& s) {
         s.serviceCentre = international("12063130026");
         s.address = international("16175046925");
         s.serviceCentreTime = {2012, 4, 25, 19, 56, 51, -16};
         s.userData.concatenation = Concatenation{0x4C, 2, 2, false};
         s.setText("that the parts are related to one another. ");
     }},
    // ModemManager, src/tests/test-sms-part-3gpp.c, test_pdu_not_stored.
    {"status report",
     "07 91 4356060013F1  06  5A  09 81 36397339F7  21901170046380  21901170046380  30", true,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.serviceCentre = international("34656000311");
         s.messageReference = 0x5A;
         s.address = unknownNumber("639337937");
         s.serviceCentreTime = {2012, 9, 11, 7, 40, 36, 8};
         s.dischargeTime = {2012, 9, 11, 7, 40, 36, 8};
         s.status = 0x30;
     }},
    // python-gsmmodem (babca), test/test_modem.py,
    // test_receiveSmsPduMode_zeroLengthSmscAndNonBCDTimeZoneValue. The zone
    // octet C2 holds the digit C: read as 0 it gives +20 quarters. That test
    // and Gammu read +32 (+8 h) from it; the standard's reading is ours.
    {"status report, non-decimal digit in the zone",
     "00  06  23  0E 91 26983575169498  610103409544C2  61010340954482  00", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.messageReference = 0x23;
         s.address = international("62895357614989");
         s.serviceCentreTime = {2016, 10, 30, 4, 59, 44, 20};
         s.dischargeTime = {2016, 10, 30, 4, 59, 44, 28};
     }},
    // SMSLib in FrontlineSMS, test org/smslib/CStatusReportMessageTest.java,
    // testConstruction3: zone E1, and a 17-digit recipient.
    {"status report, non-decimal zone digit, permanent error",
     "07 91 527422050000  06  09  11 81 8967454365878967F5  112112213012E1  11211221301221  40", false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.serviceCentre = international("254722500000");
         s.messageReference = 9;
         s.address = unknownNumber("98765434567898765");
         s.serviceCentreTime = {2011, 12, 21, 12, 3, 21, 10};
         s.dischargeTime = {2011, 12, 21, 12, 3, 21, 12};
         s.status = 0x40;
     }},
    {"status report in its SIM record filler", gammuPaddedReport.c_str(), false,
     [](Sms& s) {
         s.type = MessageType::StatusReport;
         s.serviceCentre = international("420602909909");
         s.moreMessagesToSend = true;
         s.messageReference = 0xAB;
         s.address = unknownNumber("604865888");
         s.serviceCentreTime = {2009, 7, 8, 15, 37, 57, 8};
         s.dischargeTime = {2009, 7, 8, 15, 38, 10, 8};
     }},
    // Gammu, tests/at-sms/20.dump: a stored submit whose header indicator is
    // set over no user data at all.
    {"submit, header indicated, no user data", "05 81 63465010  D5  B0  0C 81 634606533320  00  00  00  00",
     false,
     [](Sms& s) {
         s.type = MessageType::Submit;
         s.serviceCentre = unknownNumber("36640501");
         s.replyPath = true;
         s.rejectDuplicates = true;
         s.messageReference = 0xB0;
         s.address = unknownNumber("366460353302");
         s.validity.format = ValidityFormat::Relative;
     }},
    // No published PDU with a type of address lacking bit 7 was found: this
    // is ModemManager's test_pdu3 (src/tests/test-sms-part-3gpp.c) with the
    // centre's and the sender's type octets changed from 91 to 11.
    {"deliver, both types of address without bit 7",
     "07 11 2143658709F1  04  0B 11 8100551512F2  00  00  11101021436500  0A E8329BFD4697D9EC37", false,
     [](Sms& s) {
         s.serviceCentre = international("12345678901");
         s.address = international("18005551212");
         s.serviceCentreTime = {2011, 1, 1, 12, 34, 56, 0};
         s.setText("hellohello");
     }},
};

TEST(PduVectors, PublishedPdusDecodeFieldByField)
{
    for (const auto& c : publishedCases)
        pdu::test::expectDecodes(c);
}

}  // namespace
