#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Sms.h"

#include <ctime>

namespace pdu {

namespace {

bool isDialString(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#'))
            return false;
    }
    return true;
}

long ceilDiv(long a, long b)
{
    return (a + b - 1) / b;
}

}  // namespace

Address Address::fromText(std::string_view text)
{
    Address address;
    if (text.empty())
        return address;
    if (text.front() == '+' && isDialString(text.substr(1))) {
        address.type = NumberType::International;
        address.value = std::string(text.substr(1));
    } else if (isDialString(text)) {
        address.value = std::string(text);
    } else {
        address.type = NumberType::Alphanumeric;
        address.plan = 0;
        address.value = std::string(text);
    }
    return address;
}

std::string Address::text() const
{
    if (type == NumberType::International && !value.empty())
        return "+" + value;
    return value;
}

DataCoding DataCoding::fromOctet(std::uint8_t octet)
{
    DataCoding coding;
    const unsigned group = octet >> 4;
    if (group <= 0x7) {
        coding.autoDelete = (octet & 0x40) != 0;
        coding.compressed = (octet & 0x20) != 0;
        if (octet & 0x10)
            coding.messageClass = static_cast<std::uint8_t>(octet & 0x03);
        const unsigned alphabet = (octet >> 2) & 0x03;
        // The reserved alphabet value reads as the default alphabet.
        if (alphabet == 1)
            coding.alphabet = Alphabet::Data8;
        else if (alphabet == 2)
            coding.alphabet = Alphabet::Ucs2;
    } else if (group >= 0xC && group <= 0xE) {
        coding.alphabet = group == 0xE ? Alphabet::Ucs2 : Alphabet::Gsm7;
        coding.waiting = WaitingIndication{group == 0xC, (octet & 0x08) != 0,
                                           static_cast<std::uint8_t>(octet & 0x03)};
    } else if (group == 0xF) {
        coding.alphabet = (octet & 0x04) ? Alphabet::Data8 : Alphabet::Gsm7;
        coding.messageClass = static_cast<std::uint8_t>(octet & 0x03);
    }
    // Groups 1000..1011 are reserved: default alphabet, nothing else.
    return coding;
}

std::uint8_t DataCoding::toOctet() const
{
    if (waiting) {
        const unsigned group = waiting->discard ? 0xC0 : alphabet == Alphabet::Ucs2 ? 0xE0 : 0xD0;
        return static_cast<std::uint8_t>(group | (waiting->active ? 0x08 : 0) | (waiting->kind & 0x03));
    }
    unsigned octet = static_cast<unsigned>(alphabet) << 2;
    if (autoDelete)
        octet |= 0x40;
    if (compressed)
        octet |= 0x20;
    if (messageClass)
        octet |= 0x10 | (*messageClass & 0x03);
    return static_cast<std::uint8_t>(octet);
}

Validity Validity::relativeMinutes(long minutes)
{
    Validity validity;
    validity.format = ValidityFormat::Relative;
    long octet = 255;
    if (minutes <= 5)
        octet = 0;
    else if (minutes <= 12 * 60)
        octet = ceilDiv(minutes, 5) - 1;
    else if (minutes <= 24 * 60)
        octet = 143 + ceilDiv(minutes - 12 * 60, 30);
    else if (minutes <= 30 * 24 * 60)
        octet = 166 + ceilDiv(minutes, 24 * 60);
    else if (minutes <= 63 * 7 * 24 * 60)
        octet = 192 + ceilDiv(minutes, 7 * 24 * 60);
    validity.relative = static_cast<std::uint8_t>(octet);
    return validity;
}

long Validity::relativeToMinutes() const
{
    const long v = relative;
    if (v <= 143)
        return (v + 1) * 5;
    if (v <= 167)
        return 12 * 60 + (v - 143) * 30;
    if (v <= 196)
        return (v - 166) * 24 * 60;
    return (v - 192) * 7 * 24 * 60;
}

Timestamp Timestamp::now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Timestamp t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.zoneQuarters = static_cast<int>(local.tm_gmtoff / 900);
    return t;
}

std::string Sms::text() const
{
    if (coding.compressed)
        return {};
    switch (coding.alphabet) {
    case Alphabet::Gsm7: return gsmToUtf8(userData.content);
    case Alphabet::Ucs2: return ucs2ToUtf8(userData.content);
    case Alphabet::Data8: break;
    }
    return {};
}

void Sms::setText(std::string_view utf8)
{
    coding.compressed = false;
    if (auto codes = utf8ToGsm(utf8)) {
        coding.alphabet = Alphabet::Gsm7;
        userData.content = std::move(*codes);
    } else {
        coding.alphabet = Alphabet::Ucs2;
        userData.content = utf8ToUcs2(utf8);
    }
}

}  // namespace pdu
