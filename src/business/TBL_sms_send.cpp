// Saving and sending: a text is coded in the GSM 7-bit alphabet when it
// can be, else as UCS-2, measured in its kind's units and cut into parts
// of the per-part limit when one message cannot hold it.

#include "business/BusinessLog.h"
#include "business/SmsTextParts.h"
#include "business/TBL_sms.h"
#include "config/AllConfigFile.h"
#include "device/MecCodes.h"
#include "platform/RecordText.h"
#include "sms/GsmText.h"
#include "sms/RecipientList.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t DeviceTextSize = sizeof(MEC_SMS_RECORD::text);

// bytes come from cutSmsText: GSM codes (at most 160) or UTF-8 of at most
// 320 bytes cut on a character boundary. A UTF-8 text of 255 bytes or more
// says 255 and ends at its NUL or at the end of the field.
void setDeviceText(MEC_SMS_RECORD& m, std::string_view bytes)
{
    const std::size_t n = utf8PrefixLength(bytes, DeviceTextSize);
    std::memcpy(m.text, bytes.data(), n);
    m.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

void nowTime(std::uint16_t (&time)[6])
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const int v[6] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    for (int i = 0; i < 6; ++i)
        time[i] = static_cast<std::uint16_t>(v[i]);
}

// Part `part` of a cut text as the library takes it: its coding, its text,
// and the long-message fields when the text needs several parts.
MEC_SMS_RECORD devicePart(std::uint8_t storage, const SmsTextParts& cut, std::uint16_t reference, int part)
{
    MEC_SMS_RECORD m{};
    m.recordSize = sizeof m;
    m.storage = storage;
    m.coding = cut.sevenBit ? mecsms::CodingGsm7 : mecsms::CodingUcs2;
    if (cut.isLong) {
        m.longMessage = 1;
        m.reference = reference;
        m.totalParts = static_cast<std::uint8_t>(cut.parts.size());
        m.partNumber = static_cast<std::uint8_t>(part + 1);
    }
    setDeviceText(m, cut.parts[static_cast<std::size_t>(part)]);
    return m;
}

template <std::size_t N>
std::string_view fieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

} // namespace

std::uint16_t TBL_sms::StoreMessage(const SMS_RECORD& record)
{
    StoredText prepared;
    if (const std::uint16_t result = PrepareStore(record, prepared); result != smsresult::Ok)
        return result;
    const std::uint16_t result = WriteStored(prepared);
    FinishStore();
    return result;
}

std::uint16_t TBL_sms::PrepareStore(const SMS_RECORD& record, StoredText& out) const
{
    const std::uint8_t storage = record.storage;
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    // 7-bit text goes to the SIM and the card memory as GSM codes; the PC
    // keeps it as it reads.
    const bool gsmOnDevice = storage != mecsms::Pc;
    out.record = record;
    if (const std::uint16_t result = cutSmsText(fieldText(record.text), kindLimits(), gsmOnDevice, out.cut);
        result != smsresult::Ok)
        return result;
    out.codes = out.cut.sevenBit && gsmOnDevice;

    // The date given, or now (and the entry shows now).
    if (record.date[0] != '\0') {
        parseSmsDate(fieldText(record.date), out.time);
        copyRecordText(out.date, sizeof out.date, fieldText(record.date));
    } else {
        nowTime(out.time);
        formatSmsDate(out.date, out.time);
    }

    const int parts = static_cast<int>(out.cut.parts.size());
    if (const std::uint16_t full = CheckCapacity(storage, parts); full != smsresult::Ok)
        return full;
    AllConfigFile& config = settings();
    out.reference = !out.cut.isLong ? 0
        : record.status == mecsms::StatusUnsent ? static_cast<std::uint16_t>(config.peekMessageReference())
                                                : static_cast<std::uint16_t>(config.nextMessageReference());
    return smsresult::Ok;
}

std::uint16_t TBL_sms::PrepareStoreFor(const SMS_RECORD& record, std::string_view number, StoredText& out) const
{
    std::vector<std::string> numbers;
    const int parsed = RecipientList::parse(number, numberCharacters_, numbers);
    if (parsed != RecipientList::Ok)
        return static_cast<std::uint16_t>(parsed);
    SMS_RECORD copy = record;
    copyRecordText(copy.number, sizeof copy.number, numbers.empty() ? std::string() : numbers.front(),
                   SmsNumberLimit);
    return PrepareStore(copy, out);
}

namespace {

bool sameAddress(const char (&a)[40], const char (&b)[40])
{
    return fieldText(a) == fieldText(b);
}

// Whether the store gave back what it was given.
bool sameMessage(const MEC_SMS_RECORD& saved, const MEC_SMS_RECORD& back)
{
    const std::size_t bytes = mecSmsTextBytes(saved);
    return saved.longMessage == back.longMessage && saved.reference == back.reference
           && saved.totalParts == back.totalParts && saved.partNumber == back.partNumber
           && sameAddress(saved.destination, back.destination) && sameAddress(saved.originator, back.originator)
           && sameAddress(saved.extraAddress, back.extraAddress) && saved.coding == back.coding
           && std::equal(std::begin(saved.storedTime), std::end(saved.storedTime), std::begin(back.storedTime))
           && std::equal(std::begin(saved.receivedTime), std::end(saved.receivedTime), std::begin(back.receivedTime))
           && bytes == mecSmsTextBytes(back) && std::memcmp(saved.text, back.text, bytes) == 0
           && saved.status == back.status;
}

// A move deletes the SIM's copy on the strength of the PC's, so the PC's
// must be there as written: a file of someone else's making can take a
// row and lose or change it, and the library would still have said Ok.
std::uint16_t readBackFromPc(const MEC_SMS_RECORD& saved)
{
    MEC_SMS_RECORD back{};
    back.storage = mecsms::Pc;
    const std::uint16_t code = MEC_GetMessage(saved.index, &back);
    if (code == mec::Ok && sameMessage(saved, back))
        return mec::Ok;
    qCWarning(smsLog) << "the PC store did not give back message" << saved.index << "as saved (code" << code
                      << "); it counts as not saved";
    return code == mec::Ok || code == mec::NoRecord ? mec::PcStoreWriteFailed : code;
}

} // namespace

std::uint16_t TBL_sms::WriteStored(const StoredText& prepared, std::vector<std::uint16_t>* saved)
{
    const SMS_RECORD& record = prepared.record;
    const std::uint8_t storage = record.storage;
    const bool inbox = record.folder == smsfolder::Inbox;
    const int parts = static_cast<int>(prepared.cut.parts.size());
    std::uint16_t result = mec::Ok;
    for (int i = 0; i < parts; ++i) {
        MEC_SMS_RECORD m = devicePart(storage, prepared.cut, prepared.reference, i);
        m.index = record.index;
        m.status = record.status;
        copyRecordText(m.extraAddress, sizeof m.extraAddress, fieldText(record.extraAddress));
        copyRecordText(inbox ? m.originator : m.destination, sizeof m.destination, fieldText(record.number), 39);
        std::memcpy(inbox ? m.receivedTime : m.storedTime, prepared.time, sizeof prepared.time);

        result = MEC_SaveMessage(&m);
        if (result == mec::Ok && saved)
            saved->push_back(m.index);
        if (result == mec::Ok && storage == mecsms::Pc)
            result = readBackFromPc(m);
        if (result != mec::Ok)
            break;
        SMS_RECORD part{};
        part.size = sizeof part;
        part.index = m.index;
        part.longMessage = m.longMessage;
        part.reference = m.reference;
        part.totalParts = m.totalParts;
        part.partNumber = m.partNumber;
        // The entry shows what the library keeps.
        const std::string text = prepared.codes ? GsmText::fromGsmCodesUtf8(m.text, m.textLength)
                                                : std::string(reinterpret_cast<const char*>(m.text), mecSmsTextBytes(m));
        copyRecordText(part.text, sizeof part.text, text, SmsTextLimit);
        copyRecordText(part.number, sizeof part.number, fieldText(record.number), SmsNumberLimit);
        const bool outgoing = record.status == mecsms::StatusSent || record.status == mecsms::StatusUnsent;
        if (!outgoing || m.storedTime[0] != 0)
            std::memcpy(part.date, prepared.date, sizeof part.date);
        part.storage = storage;
        part.status = record.status;
        part.folder = record.folder;
        copyRecordText(part.extraAddress, sizeof part.extraAddress, fieldText(record.extraAddress));
        std::lock_guard guard(lock_);
        storeLocked(part);
    }
    std::lock_guard guard(lock_);
    if (prepared.cut.isLong || record.longMessage != 0)
        mergeLocked(storage);
    recountLocked(storage);
    return result;
}

// Every message saved, whole or in parts, moves the counter on, so the
// next long message gets a reference of its own.
void TBL_sms::FinishStore()
{
    settings().advanceMessageReference();
}

std::uint16_t TBL_sms::StoreForRecipients(const SMS_RECORD& record, std::string_view recipients)
{
    const std::string own(fieldText(record.number));
    std::vector<std::string> numbers;
    const int parsed = RecipientList::parse(recipients.empty() ? std::string_view(own) : recipients,
                                            numberCharacters_, numbers);
    if (parsed != RecipientList::Ok)
        return static_cast<std::uint16_t>(parsed);
    if (numbers.empty())
        numbers.emplace_back();
    for (const std::string& number : numbers) {
        SMS_RECORD copy = record;
        copyRecordText(copy.number, sizeof copy.number, number, SmsNumberLimit);
        if (const std::uint16_t result = StoreMessage(copy); result != smsresult::Ok)
            return result;
    }
    return smsresult::Ok;
}

MEC_SMS_RECORD TBL_sms::OutgoingText::part(int index) const
{
    MEC_SMS_RECORD m = devicePart(storage, cut, reference, index);
    copyRecordText(m.destination, sizeof m.destination, number, 39);
    nowTime(m.storedTime);
    return m;
}

std::uint16_t TBL_sms::PrepareSend(std::string_view text, std::string_view number, std::uint8_t storage,
                                   OutgoingText& out) const
{
    if (number.empty())
        return smsresult::NoRecipient;
    std::vector<std::string> numbers;
    const int parsed = RecipientList::parse(number, numberCharacters_, numbers);
    if (parsed != RecipientList::Ok)
        return static_cast<std::uint16_t>(parsed);
    if (numbers.size() != 1)
        return static_cast<std::uint16_t>(RecipientList::InvalidNumber);
    if (const std::uint16_t result = cutSmsText(text, kindLimits(), true, out.cut); result != smsresult::Ok)
        return result;
    out.storage = storage;
    out.number = numbers.front();
    out.reference = static_cast<std::uint16_t>(settings().nextMessageReference());
    return smsresult::Ok;
}

void TBL_sms::FinishSend()
{
    settings().advanceMessageReference();
}
