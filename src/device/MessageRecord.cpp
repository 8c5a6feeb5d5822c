#include "device/MessageRecord.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "platform/RecordText.h"

#include <cstdio>
#include <cstring>

namespace messages {

namespace {

constexpr std::size_t MaxTextBytes = sizeof(MEC_SMS_RECORD::text);
constexpr std::size_t MaxTextLength = 255;

void setTime(std::uint16_t* out, const pdu::Timestamp& t)
{
    const int values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<std::uint16_t>(values[i]);
}

// A record's time, or now when its year is 0; the zone is the computer's.
pdu::Timestamp timestampOf(const std::uint16_t* in)
{
    pdu::Timestamp t = pdu::Timestamp::now();
    if (in[0] == 0)
        return t;
    t.year = in[0];
    t.month = in[1];
    t.day = in[2];
    t.hour = in[3];
    t.minute = in[4];
    t.second = in[5];
    return t;
}

std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

// The user data of a record: its text in the record's coding, and the
// concatenation fields when it is one part of a long message.
bool fillUserData(const MEC_SMS_RECORD& record, bool gsmCodes, pdu::Sms& sms, std::string* why)
{
    const std::size_t length = record.textLength;
    if (record.coding == mecsms::CodingGsm7) {
        sms.coding.alphabet = pdu::Alphabet::Gsm7;
        if (gsmCodes) {
            sms.userData.content.assign(record.text, record.text + length);
            for (const std::uint8_t code : sms.userData.content)
                if (code > 0x7F) {
                    if (why)
                        *why = "a 7-bit text holds a code above 127";
                    return false;
                }
        } else {
            auto codes = pdu::utf8ToGsm(
                std::string_view(reinterpret_cast<const char*>(record.text), mecSmsTextBytes(record)));
            if (!codes) {
                if (why)
                    *why = "a 7-bit text holds a character without a GSM code";
                return false;
            }
            sms.userData.content = std::move(*codes);
        }
        if (sms.userData.content.size() > 160) {
            if (why)
                *why = "a 7-bit text longer than 160 codes";
            return false;
        }
    } else if (record.coding == mecsms::CodingUcs2) {
        sms.coding.alphabet = pdu::Alphabet::Ucs2;
        sms.userData.content = pdu::utf8ToUcs2(
            std::string_view(reinterpret_cast<const char*>(record.text), mecSmsTextBytes(record)));
        if (sms.userData.content.size() > 140) {
            if (why)
                *why = "a UCS-2 text longer than 70 characters";
            return false;
        }
    } else {
        if (why)
            *why = "unknown text coding " + std::to_string(record.coding);
        return false;
    }
    if (record.longMessage != 0) {
        if (record.totalParts == 0 || record.partNumber == 0 || record.partNumber > record.totalParts) {
            if (why)
                *why = "part " + std::to_string(record.partNumber) + " of " + std::to_string(record.totalParts);
            return false;
        }
        pdu::Concatenation c;
        c.reference = record.reference;
        c.wideReference = record.reference > 0xFF;
        c.total = record.totalParts;
        c.sequence = record.partNumber;
        sms.userData.concatenation = c;
        // The header takes room from the text: 6 or 7 octets.
        const std::size_t room = c.wideReference ? 133 : 134;
        const std::size_t octets = sms.coding.alphabet == pdu::Alphabet::Gsm7
            ? (sms.userData.content.size() * 7 + 7) / 8
            : sms.userData.content.size();
        if (octets > room) {
            if (why)
                *why = "a part's text does not fit beside its header";
            return false;
        }
    }
    return true;
}

bool addressOf(const char* field, std::size_t size, pdu::Address& out, bool mustDial, std::string* why)
{
    const std::string number = fieldText(field, size);
    if (mustDial ? !isDiallableNumber(number) : (!number.empty() && !isDiallableNumber(number))) {
        if (why)
            *why = "not a number: \"" + number + "\"";
        return false;
    }
    out = pdu::Address::fromText(number);
    return true;
}

}  // namespace

std::uint8_t statusOf(int stat, pdu::MessageType type)
{
    if (type == pdu::MessageType::StatusReport)
        return mecsms::StatusOther;
    switch (stat) {
    case 0: return mecsms::StatusUnread;
    case 1: return mecsms::StatusRead;
    case 2: return mecsms::StatusUnsent;
    case 3: return mecsms::StatusSent;
    default: return mecsms::StatusOther;
    }
}

int statOf(std::uint8_t status)
{
    switch (status) {
    case mecsms::StatusUnread: return 0;
    case mecsms::StatusRead: return 1;
    case mecsms::StatusUnsent: return 2;
    case mecsms::StatusSent: return 3;
    default: return -1;
    }
}

MEC_SMS_RECORD recordOf(const pdu::Sms& sms, std::uint8_t status, std::uint8_t storage, std::uint16_t index)
{
    MEC_SMS_RECORD r{};
    r.index = index;
    r.status = status;
    r.storage = storage;
    if (const auto& c = sms.userData.concatenation; c && c->total > 0) {
        r.longMessage = 1;
        r.reference = c->reference;
        r.totalParts = c->total;
        r.partNumber = c->sequence;
    }
    const std::string number = sms.address.text();
    switch (sms.type) {
    case pdu::MessageType::Deliver:
        copyRecordText(r.originator, sizeof r.originator, number);
        setTime(r.receivedTime, sms.serviceCentreTime);
        break;
    case pdu::MessageType::Submit:
        copyRecordText(r.destination, sizeof r.destination, number);
        break;
    case pdu::MessageType::StatusReport:
        copyRecordText(r.originator, sizeof r.originator, number);
        setTime(r.receivedTime, sms.dischargeTime);
        break;
    }
    r.coding = sms.coding.alphabet == pdu::Alphabet::Gsm7 ? mecsms::CodingGsm7 : mecsms::CodingUcs2;
    const std::string text = sms.text();
    const std::size_t n = utf8PrefixLength(text, MaxTextBytes);
    std::memcpy(r.text, text.data(), n);
    r.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
    return r;
}

std::optional<pdu::Sms> smsToSave(const MEC_SMS_RECORD& record, std::string* why)
{
    pdu::Sms sms;
    const bool received = record.status == mecsms::StatusRead || record.status == mecsms::StatusUnread;
    if (received) {
        sms.type = pdu::MessageType::Deliver;
        if (!addressOf(record.originator, sizeof record.originator, sms.address, false, why))
            return std::nullopt;
        sms.serviceCentreTime = timestampOf(record.receivedTime);
    } else if (record.status == mecsms::StatusSent || record.status == mecsms::StatusUnsent) {
        sms.type = pdu::MessageType::Submit;
        if (!addressOf(record.destination, sizeof record.destination, sms.address, false, why))
            return std::nullopt;
    } else {
        if (why)
            *why = "status " + std::to_string(record.status) + " cannot be filed";
        return std::nullopt;
    }
    if (!fillUserData(record, true, sms, why))
        return std::nullopt;
    return sms;
}

std::optional<pdu::Sms> smsToSend(const MEC_SMS_RECORD& record, const MecSmsConfig& config, std::string* why)
{
    pdu::Sms sms;
    sms.type = pdu::MessageType::Submit;
    if (!addressOf(record.destination, sizeof record.destination, sms.address, true, why))
        return std::nullopt;
    const std::string centre = fieldText(config.smsCenter, sizeof config.smsCenter);
    if (!centre.empty()) {
        if (!isDiallableNumber(centre)) {
            if (why)
                *why = "the service centre is not a number: \"" + centre + "\"";
            return std::nullopt;
        }
        sms.serviceCentre = pdu::Address::fromText(centre);
    }
    sms.validity = validityOf(config.validity);
    sms.statusReport = config.report == 1;
    if (!fillUserData(record, true, sms, why))
        return std::nullopt;
    return sms;
}

MEC_SMS_RECORD withGsmCodes(const MEC_SMS_RECORD& record)
{
    MEC_SMS_RECORD out = record;
    if (record.coding != mecsms::CodingGsm7)
        return out;
    const auto codes = pdu::utf8ToGsm(recordTextUtf8(record, false));
    if (!codes || codes->size() > MaxTextLength)
        return out;
    std::memset(out.text, 0, MaxTextBytes);
    std::memcpy(out.text, codes->data(), codes->size());
    out.textLength = static_cast<std::uint8_t>(codes->size());
    return out;
}

std::string recordTextUtf8(const MEC_SMS_RECORD& record, bool gsmCodes)
{
    const std::size_t length = record.textLength;
    if (gsmCodes && record.coding == mecsms::CodingGsm7)
        return pdu::gsmToUtf8(std::span<const std::uint8_t>(record.text, length));
    const std::string_view text(reinterpret_cast<const char*>(record.text), mecSmsTextBytes(record));
    return std::string(text.substr(0, utf8PrefixLength(text, text.size())));
}

pdu::Validity validityOf(char digit)
{
    pdu::Validity v;
    v.format = pdu::ValidityFormat::Relative;
    switch (digit) {
    case '0': v.relative = 143; break;  // 12 hours
    case '1': v.relative = 167; break;  // 1 day
    case '2': v.relative = 173; break;  // 1 week
    default: v.relative = 255; break;   // 63 weeks
    }
    return v;
}

bool isDiallableNumber(std::string_view number)
{
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    if (number.empty() || number.size() > 20)
        return false;
    for (const char c : number)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#'))
            return false;
    return true;
}

std::string numberFromCard(const std::string& text)
{
    if (text.size() >= 4 && text.size() % 4 == 0
        && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
        if (const auto bytes = pdu::fromHex(text)) {
            const std::string decoded = pdu::ucs2ToUtf8(*bytes);
            if (isDiallableNumber(decoded))
                return decoded;
        }
    }
    return text;
}

std::string timeText(const pdu::Timestamp& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace messages
