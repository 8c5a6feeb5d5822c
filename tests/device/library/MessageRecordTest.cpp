// Between PDUs and the program's message records, without a card.

#include "PackedField.h"
#include "device/MessageRecord.h"
#include "device/pdu/Pdu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds an unsent record with the text given as raw bytes. memcpy is used rather than a string
// copy, so a code of 0 such as the GSM '@' survives, and textLength carries the byte count.
// strncpy stops one byte short of the field, so the zero left by r{} keeps the destination
// terminated.
MEC_SMS_RECORD outgoing(const char* to, std::string_view codes, std::uint8_t coding = mecsms::CodingGsm7)
{
    MEC_SMS_RECORD r{};
    r.recordSize = sizeof r;
    r.status = mecsms::StatusUnsent;
    r.coding = coding;
    std::strncpy(r.destination, to, sizeof r.destination - 1);
    std::memcpy(r.text, codes.data(), codes.size());
    r.textLength = static_cast<std::uint8_t>(codes.size());
    return r;
}

// Message settings as the library takes them: a centre number, validity as a character, and a
// report flag. Everything else stays zero.
MecSmsConfig config(const char* centre, char validity, std::uint8_t report)
{
    MecSmsConfig c{};
    std::strncpy(c.smsCenter, centre, sizeof c.smsCenter - 1);
    c.validity = validity;
    c.report = report;
    return c;
}

// statusOf takes both the card's stat and the PDU type. A status report, or an out-of-range stat
// such as 7, gives StatusOther. StatusOther has no stat of its own, so statOf maps it to -1.
TEST(MessageRecord, StatusesBothWays)
{
    struct Case {
        int stat;
        pdu::MessageType type;
        std::uint8_t status;
    } cases[] = {
        {0, pdu::MessageType::Deliver, mecsms::StatusUnread},
        {1, pdu::MessageType::Deliver, mecsms::StatusRead},
        {2, pdu::MessageType::Submit, mecsms::StatusUnsent},
        {3, pdu::MessageType::Submit, mecsms::StatusSent},
        {1, pdu::MessageType::StatusReport, mecsms::StatusOther},
        {7, pdu::MessageType::Deliver, mecsms::StatusOther},
    };
    // Only the four ordinary statuses go back to their stat. StatusOther comes from more than one
    // stat, so it is checked on its own below.
    for (const Case& c : cases) {
        EXPECT_EQ(messages::statusOf(c.stat, c.type), c.status) << c.stat;
        if (c.status != mecsms::StatusOther) {
            EXPECT_EQ(messages::statOf(c.status), c.stat);
        }
    }
    EXPECT_EQ(messages::statOf(mecsms::StatusOther), -1);
}

// The PDU is part 2 of 3, with reference 300. That reference does not fit in one byte, so the wide
// form is set.
TEST(MessageRecord, ReceivedPartKeepsItsFieldsAndReadsAsUtf8)
{
    pdu::Sms sms;
    sms.type = pdu::MessageType::Deliver;
    sms.address = pdu::Address::fromText("+8613912345678");
    sms.serviceCentreTime = {2024, 5, 2, 8, 15, 42, 32};
    sms.setText("尊敬的客户");
    sms.userData.concatenation = pdu::Concatenation{.reference = 300, .total = 3, .sequence = 2, .wideReference = true};

    // The status, storage and index come from the caller, not from the PDU.
    const MEC_SMS_RECORD r = messages::recordOf(sms, mecsms::StatusUnread, mecsms::Sim, 17);
    EXPECT_EQ(r.index, 17);
    EXPECT_EQ(valueOf(r.longMessage), 1u);
    EXPECT_EQ(r.reference, 300);
    EXPECT_EQ(r.totalParts, 3);
    EXPECT_EQ(r.partNumber, 2);
    EXPECT_STREQ(r.originator, "+8613912345678");
    EXPECT_STREQ(r.destination, "");
    // The PDU text needs UCS2, yet the record's bytes still equal the UTF-8 source. The record
    // therefore holds UTF-8 plus a coding marker.
    EXPECT_EQ(r.coding, mecsms::CodingUcs2);
    // Element 0 is the year, and element 5 is 42, the sixth field of the service-centre time.
    EXPECT_EQ(r.receivedTime[0], 2024);
    EXPECT_EQ(r.receivedTime[5], 42);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.text), r.textLength), "尊敬的客户");
}

TEST(MessageRecord, SendingTakesTheSettingsAndKeepsEveryGsmCode)
{
    // '@' is GSM code 0: the length, not a NUL, ends the text.
    const std::string codes("\x00" "a\x1b\x65", 4);
    // Part 2 of 2 with reference 7 must reach the PDU's concatenation header.
    MEC_SMS_RECORD r = outgoing("+8613800000000", codes);
    r.longMessage = 1;
    r.reference = 7;
    r.totalParts = 2;
    r.partNumber = 2;

    struct Case {
        char validity;
        std::uint8_t octet;
    } cases[] = {{'0', 143}, {'1', 167}, {'2', 173}, {'3', 255}};
    for (const Case& c : cases) {
        std::string why;
        // When the build fails, why receives the reason, and the assertion prints it.
        const auto sms = messages::smsToSend(r, config("+8613010112500", c.validity, 1), &why);
        ASSERT_TRUE(sms) << why;
        EXPECT_EQ(sms->validity.relative, c.octet);
        EXPECT_TRUE(sms->statusReport);
        EXPECT_EQ(sms->serviceCentre.text(), "+8613010112500");
        EXPECT_EQ(sms->address.text(), "+8613800000000");
        // The four codes come back as three characters, because the escape code and the code after
        // it make one character.
        EXPECT_EQ(sms->text(), "@a€");
        ASSERT_TRUE(sms->userData.concatenation);
        EXPECT_EQ(sms->userData.concatenation->sequence, 2);
        // The built Sms must also pass the encoder, not just exist.
        EXPECT_TRUE(pdu::encode(*sms).ok());
    }
    // With an empty centre and report 0, the service centre stays empty and no report is
    // requested. Passing nullptr for why is accepted.
    const auto plain = messages::smsToSend(r, config("", '1', 0), nullptr);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->serviceCentre.empty());
    EXPECT_FALSE(plain->statusReport);
}

TEST(MessageRecord, RefusesWhatCannotGoOut)
{
    struct Case {
        const char* name;
        MEC_SMS_RECORD record;
        MecSmsConfig settings;
    } cases[] = {
        {"letters in the number", outgoing("123;+CFUN=0", "a"), config("", '0', 0)},
        {"no number", outgoing("", "a"), config("", '0', 0)},
        {"21 digits", outgoing("123456789012345678901", "a"), config("", '0', 0)},
        {"a bare plus", outgoing("+", "a"), config("", '0', 0)},
        {"centre with letters", outgoing("10086", "a"), config("+86\"x", '0', 0)},
        {"code above 127", outgoing("10086", "\x80"), config("", '0', 0)},
        {"unknown coding", outgoing("10086", "a", 3), config("", '0', 0)},
        {"161 codes", outgoing("10086", std::string(161, 'a')), config("", '0', 0)},
    };
    // Every refusal must also fill why. The cases cover separators in a number, an empty number,
    // 21 digits, a bare plus, a quote in the centre, byte 0x80, coding 3 and 161 codes.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(messages::smsToSend(c.record, c.settings, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // A part number greater than the total (3 of 2) is refused too.
    MEC_SMS_RECORD part = outgoing("10086", "a");
    part.longMessage = 1;
    part.totalParts = 2;
    part.partNumber = 3;
    EXPECT_FALSE(messages::smsToSend(part, config("", '0', 0), nullptr));
}

// smsToSave chooses the PDU type from the status. An unread record becomes a Deliver, with the
// originator as address and receivedTime as the service-centre time. An unsent record becomes a
// Submit. StatusOther cannot be filed at all.
TEST(MessageRecord, FilingChoosesTheKindByStatus)
{
    // outgoing() sets StatusUnsent, so the status is overwritten here to make this a received
    // record.
    MEC_SMS_RECORD received = outgoing("", "hi");
    received.status = mecsms::StatusUnread;
    std::strcpy(received.originator, "10010");
    received.receivedTime[0] = 2024;
    received.receivedTime[1] = 5;
    received.receivedTime[2] = 1;
    const auto deliver = messages::smsToSave(received, nullptr);
    ASSERT_TRUE(deliver);
    EXPECT_EQ(deliver->type, pdu::MessageType::Deliver);
    EXPECT_EQ(deliver->address.text(), "10010");
    EXPECT_EQ(deliver->serviceCentreTime.year, 2024);

    // A draft may have no recipient yet.
    const auto draft = messages::smsToSave(outgoing("", "hi"), nullptr);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->type, pdu::MessageType::Submit);

    MEC_SMS_RECORD other = outgoing("", "hi");
    other.status = mecsms::StatusOther;
    EXPECT_FALSE(messages::smsToSave(other, nullptr));
}

// withGsmCodes turns UTF-8 text into the codes the card takes. The four characters "@ €{" become
// six bytes, because € and { each need an escape plus a code. Reading the result back with
// recordTextUtf8 restores the UTF-8, so the two conversions invert each other here.
TEST(MessageRecord, ReadTextGoesBackToGsmCodesForTheCard)
{
    MEC_SMS_RECORD r = outgoing("10086", "");
    const std::string text = "@ €{";
    std::memcpy(r.text, text.data(), text.size());
    r.textLength = static_cast<std::uint8_t>(text.size());
    const MEC_SMS_RECORD card = messages::withGsmCodes(r);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(card.text), card.textLength),
              std::string("\x00\x20\x1b\x65\x1b\x28", 6));
    EXPECT_EQ(messages::recordTextUtf8(card, true), text);
}

}  // namespace
