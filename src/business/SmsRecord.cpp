#include "business/SmsRecord.h"

#include "device/MecApi.h"
#include "platform/RecordText.h"

#include <cstdio>
#include <cstring>
#include <string>

bool isValidSmsStorage(std::uint8_t storage)
{
    return storage == mecsms::Sim || storage == mecsms::CardMemory || storage == mecsms::Pc;
}

std::uint8_t smsFolderOf(std::uint8_t status)
{
    switch (status) {
    case mecsms::StatusRead:
    case mecsms::StatusUnread:
        return smsfolder::Inbox;
    case mecsms::StatusSent:
        return smsfolder::Sent;
    case mecsms::StatusUnsent:
        return smsfolder::Draft;
    case mecsms::StatusOther:
        return smsfolder::Other;
    default:
        return smsfolder::None;
    }
}

int usedParts(const SMS_RECORD& record)
{
    int used = 0;
    for (const SmsPartEntry& e : record.parts)
        used += e.present != 0 ? 1 : 0;
    return used;
}

bool isJoined(const SMS_RECORD& record)
{
    return record.longMessage != 0 && usedParts(record) > 0;
}

bool holdsIndex(const SMS_RECORD& record, std::uint16_t index)
{
    for (const SmsPartEntry& e : record.parts) {
        if (e.present != 0 && e.index == index)
            return true;
    }
    return false;
}

void formatSmsDate(char (&date)[24], const std::uint16_t (&t)[6])
{
    // Twenty characters for a sound time; odd fields are cut at the field.
    char text[64];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d  %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]);
    copyRecordText(date, sizeof date, text);
}

bool parseSmsDate(std::string_view date, std::uint16_t (&time)[6])
{
    std::memset(time, 0, sizeof time);
    const std::string text(date.substr(0, 40));
    unsigned v[6] = {};
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u  %2u:%2u:%2u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        time[i] = static_cast<std::uint16_t>(v[i]);
    return true;
}

void appendSmsText(SMS_RECORD& record, std::string_view text)
{
    const std::size_t used = strnlen(record.text, sizeof record.text - 1);
    const std::size_t room = sizeof record.text - 1 - used;
    const std::size_t n = utf8PrefixLength(text, room);
    std::memcpy(record.text + used, text.data(), n);
    record.text[used + n] = '\0';
}

namespace {

template <std::size_t N>
std::string_view fieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

} // namespace

SMS_RECORD smsRecordFromDevice(const MEC_SMS_RECORD& device)
{
    SMS_RECORD r{};
    r.size = sizeof(SMS_RECORD);
    r.index = device.index;
    r.longMessage = device.longMessage;
    r.reference = device.reference;
    r.totalParts = device.totalParts;
    r.partNumber = device.partNumber;
    copyRecordText(r.extraAddress, sizeof r.extraAddress, fieldText(device.extraAddress));
    r.storage = device.storage;
    r.status = device.status;
    // As many bytes as the length byte says, or up to the NUL past 255.
    const std::string_view text(reinterpret_cast<const char*>(device.text), mecSmsTextBytes(device));
    copyRecordText(r.text, sizeof r.text, text.substr(0, text.find('\0')), SmsTextLimit);
    r.folder = smsFolderOf(device.status);
    switch (r.folder) {
    case smsfolder::Inbox:
        copyRecordText(r.number, sizeof r.number, fieldText(device.originator), SmsNumberLimit);
        formatSmsDate(r.date, device.receivedTime);
        break;
    case smsfolder::Sent:
    case smsfolder::Draft:
        copyRecordText(r.number, sizeof r.number, fieldText(device.destination), SmsNumberLimit);
        if (device.storedTime[0] != 0)
            formatSmsDate(r.date, device.storedTime);
        break;
    default:
        break;
    }
    return r;
}
