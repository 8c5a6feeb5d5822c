#pragma once

#include "business/SmsRecord.h"
#include "device/MecApi.h"

#include <algorithm>
#include <cstring>
#include <string>

// Records as the library hands them to the message store.
inline MEC_SMS_RECORD deviceMessage(std::uint16_t index, const char* number, const char* text,
                                    std::uint8_t status = mecsms::StatusRead, std::uint8_t storage = mecsms::Pc)
{
    MEC_SMS_RECORD m{};
    m.index = index;
    std::memcpy(status <= mecsms::StatusUnread ? m.originator : m.destination, number,
                std::min<std::size_t>(std::strlen(number), 39));
    const std::size_t length = std::min(std::strlen(text), sizeof m.text);
    std::memcpy(m.text, text, length);
    m.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(length, 255));
    m.status = status;
    m.storage = storage;
    return m;
}

inline MEC_SMS_RECORD devicePart(std::uint16_t index, const char* number, std::uint16_t reference,
                                 std::uint8_t total, std::uint8_t sequence, const char* text,
                                 std::uint8_t status = mecsms::StatusRead, std::uint8_t storage = mecsms::Pc)
{
    MEC_SMS_RECORD m = deviceMessage(index, number, text, status, storage);
    m.longMessage = 1;
    m.reference = reference;
    m.totalParts = total;
    m.partNumber = sequence;
    return m;
}

// The indexes of a record's used part entries, in table order: "4,7".
inline std::string partIndexes(const SMS_RECORD& r)
{
    std::string out;
    for (const SmsPartEntry& e : r.parts) {
        if (e.present == 0)
            continue;
        if (!out.empty())
            out += ',';
        out += std::to_string(e.index);
    }
    return out;
}
