// Phonebook operations: the SIM ("SM", storage 0) and the card memory
// ("ME", 1) through +CPBS/+CPBR/+CPBW (TS 27.007 8.11-8.14), names in
// UCS2 hex under +CSCS="UCS2" for as long as a command needs it; the PC (2)
// through the library's database. The field sizes of every storage.

#include "device/at/AtArgs.h"
#include "device/at/ParsePhonebook.h"
#include "device/CardContacts.h"
#include "device/CardMessages.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/MessageCommands.h"
#include "device/MessageRecord.h"
#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/Query.h"
#include "platform/RecordText.h"

#include <cstring>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

bool isCard(std::uint8_t storage)
{
    return storage == 0 || storage == 1;
}

const char* bookName(std::uint8_t storage)
{
    return storage == 0 ? "SM" : "ME";
}

MecCode runOk(const std::string& text, at::Millis timeout = at::kSimTimeout)
{
    return queryOk(lib(), {.text = text, .timeout = timeout});
}

// UCS2 for the names while the phonebook is used; the plain set again
// afterwards, since other strings (the service centre) follow +CSCS too.
class Ucs2Names {
public:
    Ucs2Names() : code_(runOk("AT+CSCS=\"UCS2\"", at::kDefaultTimeout)) {}
    ~Ucs2Names()
    {
        if (code_ == mec::Ok)
            runOk("AT+CSCS=\"GSM\"", at::kDefaultTimeout);
    }
    MecCode code() const { return code_; }

private:
    MecCode code_;
};

std::string ucs2Hex(const std::string& utf8)
{
    return pdu::toHex(pdu::utf8ToUcs2(utf8));
}

// A name as the card gives it under UCS2; a card that ignored the set
// gives it as it is.
std::string nameText(const std::string& text)
{
    if (text.size() % 4 == 0 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos)
        if (const auto bytes = pdu::fromHex(text))
            return pdu::ucs2ToUtf8(*bytes);
    return text;
}


MecCode selectBook(std::uint8_t storage)
{
    AbsentStorages& absent = lib().contacts().absent();
    if (absent.absent(storage))
        return mec::NotSupported;
    const at::AtCommand command{.text = std::string("AT+CPBS=\"") + bookName(storage) + "\"",
                                .timeout = at::kSimTimeout};
    const at::AtResult result = lib().run(command);
    if (result.ok())
        return mec::Ok;
    if (!refusesStorage(result))
        return lib().failureCode(command, result);
    absent.note(storage, std::string("phonebook ") + bookName(storage), command.text, result);
    return mec::NotSupported;
}

MecCode readRange(std::uint8_t storage, CardContacts::Range& out)
{
    at::PhonebookRange range;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CPBR=?", .prefixes = {"+CPBR:"}, .timeout = at::kSimTimeout},
                                       range, at::parseCpbrTest))
        return code;
    out = {range.first, range.last, std::max(range.numberLength, 0), std::max(range.textLength, 0)};
    lib().contacts().setRange(storage, out);
    return mec::Ok;
}

MEC_CONTACT_RECORD contactOf(const at::PhonebookEntry& entry, std::uint8_t storage)
{
    MEC_CONTACT_RECORD r{};
    r.index = static_cast<std::uint32_t>(entry.index);
    r.storage = storage;
    copyRecordText(r.name, sizeof r.name, nameText(entry.text));
    std::string number = messages::numberFromCard(entry.number);
    if (entry.type == 145 && !number.empty() && number.front() != '+')
        number.insert(number.begin(), '+');
    copyRecordText(r.numbers[0].number, sizeof r.numbers[0].number, number);
    return r;
}

std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

// A number a phonebook entry can hold: digits, * # and the pause and wait
// marks, one '+' in front.
bool isEntryNumber(const std::string& number, int maxDigits)
{
    int digits = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '+' && i == 0)
            continue;
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || c == 'p' || c == 'P' || c == 'w' || c == 'W'
              || c == ','))
            return false;
        ++digits;
    }
    return maxDigits <= 0 || digits <= maxDigits;
}

MecCode loadCard(std::uint8_t storage)
{
    auto guard = lib().contacts().commandLock();
    if (const MecCode code = selectBook(storage))
        return code;
    CardContacts::Range range;
    if (const MecCode code = readRange(storage, range))
        return code;
    std::vector<MEC_CONTACT_RECORD> records;
    if (range.last >= range.first) {
        Ucs2Names names;
        if (names.code())
            return names.code();
        // A full SIM phonebook of 250 entries is one answer.
        const at::AtCommand command{.text = "AT+CPBR=" + std::to_string(range.first) + "," + std::to_string(range.last),
                                    .prefixes = {"+CPBR:"}, .timeout = at::kNetworkTimeout};
        const at::AtResult result = lib().run(command);
        // 22: nothing in the range.
        const bool none = result.outcome == at::Outcome::CmeError && result.code == 22;
        if (!result.ok() && !none)
            return lib().failureCode(command, result);
        std::vector<at::PhonebookEntry> entries;
        if (!none && !at::parseCpbr(result.lines, entries)) {
            logUnreadableAnswer(command, result);
            return mec::Failed;
        }
        for (const at::PhonebookEntry& e : entries)
            if (e.index >= range.first && e.index <= range.last)
                records.push_back(contactOf(e, storage));
    }
    lib().contacts().setLoaded(storage, std::move(records), range);
    return mec::Ok;
}

MecCode writeCard(std::uint32_t index, const MEC_CONTACT_RECORD& record)
{
    const std::string number = fieldText(record.numbers[0].number, sizeof record.numbers[0].number);
    const std::string name = fieldText(record.name, sizeof record.name);
    const auto range = lib().contacts().range(record.storage);
    if (!isEntryNumber(number, range ? range->numberLength : 0) || (number.empty() && name.empty()))
        return mec::BadArgument;
    const char* type = !number.empty() && number.front() == '+' ? "145" : "129";
    Ucs2Names names;
    if (names.code())
        return names.code();
    return runOk("AT+CPBW=" + std::to_string(index) + "," + at::quotedArg(number) + "," + type + ",\""
                 + ucs2Hex(name) + "\"");
}

}  // namespace

MecCode MEC_GetContactCount(std::uint8_t storage, std::uint32_t* count)
{
    if (!count)
        return mec::BadArgument;
    if (storage == mecsms::Pc)
        return lib().pcContacts().count(*count);
    if (!isCard(storage))
        return mec::BadArgument;
    if (lib().contacts().loaded(storage)) {
        *count = lib().contacts().count(storage);
        return mec::Ok;
    }
    auto guard = lib().contacts().commandLock();
    if (const MecCode code = selectBook(storage))
        return code;
    at::PhonebookStorage book;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CPBS?", .prefixes = {"+CPBS:"}}, book, at::parseCpbsQuery))
        return code;
    *count = book.used < 0 ? 0 : static_cast<std::uint32_t>(book.used);
    return mec::Ok;
}

MecCode MEC_LoadContacts(std::uint8_t storage)
{
    if (storage == mecsms::Pc)
        return mec::Ok;
    return isCard(storage) ? loadCard(storage) : mec::BadArgument;
}

MecCode MEC_GetFirstContact(MEC_CONTACT_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    if (record->storage == mecsms::Pc)
        return lib().pcContacts().first(record);
    return lib().contacts().first(record->storage, record);
}

MecCode MEC_GetNextContact(MEC_CONTACT_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    if (record->storage == mecsms::Pc)
        return lib().pcContacts().next(record);
    return lib().contacts().next(record->storage, record);
}

MecCode MEC_NewContact(MEC_CONTACT_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    if (record->storage == mecsms::Pc)
        return lib().pcContacts().add(*record);
    if (!isCard(record->storage))
        return mec::BadArgument;
    auto guard = lib().contacts().commandLock();
    // The library chooses the place, so it knows it whatever the card
    // answers: the first free index of the phonebook as read.
    if (!lib().contacts().loaded(record->storage))
        if (const MecCode code = loadCard(record->storage))
            return code;
    if (const MecCode code = selectBook(record->storage))
        return code;
    const int index = lib().contacts().firstFree(record->storage);
    if (index == 0)
        return mec::StorageFull;
    if (const MecCode code = writeCard(static_cast<std::uint32_t>(index), *record))
        return code;
    record->index = static_cast<std::uint32_t>(index);
    lib().contacts().written(*record);
    return mec::Ok;
}

MecCode MEC_SetContact(std::uint32_t index, MEC_CONTACT_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    if (record->storage == mecsms::Pc)
        return lib().pcContacts().update(index, *record);
    if (!isCard(record->storage) || index == 0)
        return mec::BadArgument;
    auto guard = lib().contacts().commandLock();
    if (const MecCode code = selectBook(record->storage))
        return code;
    if (const MecCode code = writeCard(index, *record))
        return code;
    MEC_CONTACT_RECORD stored = *record;
    stored.index = index;
    lib().contacts().written(stored);
    return mec::Ok;
}

MecCode MEC_DeleteContact(std::uint32_t index, std::uint8_t storage)
{
    if (storage == mecsms::Pc)
        return lib().pcContacts().remove(index);
    if (!isCard(storage) || index == 0)
        return mec::BadArgument;
    auto guard = lib().contacts().commandLock();
    if (const MecCode code = selectBook(storage))
        return code;
    if (const MecCode code = runOk("AT+CPBW=" + std::to_string(index)))
        return code;
    lib().contacts().removed(storage, index);
    return mec::Ok;
}

// The card memory has no groups here: 27.007 gives a phonebook entry no
// group, and the commands some makers add for it differ from card to card.
// Its group list is empty, and making one is not supported.
MecCode MEC_LoadGroup(std::uint8_t storage)
{
    if (storage == mecsms::Pc || storage == 1)
        return mec::Ok;
    return mec::BadArgument;
}

MecCode MEC_GetFirstGroup(MEC_GROUP_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return record->storage == mecsms::Pc ? lib().pcContacts().firstGroup(record) : mec::NoRecord;
}

MecCode MEC_GetNextGroup(MEC_GROUP_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return record->storage == mecsms::Pc ? lib().pcContacts().nextGroup(record) : mec::NoRecord;
}

MecCode MEC_SaveGroup(MEC_GROUP_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return record->storage == mecsms::Pc ? lib().pcContacts().saveGroup(*record) : mec::NotSupported;
}

MecCode MEC_SetGroup(MEC_GROUP_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return record->storage == mecsms::Pc ? lib().pcContacts().renameGroup(*record) : mec::NotSupported;
}

MecCode MEC_DeleteGroup(std::uint32_t groupId, std::uint8_t storage)
{
    return storage == mecsms::Pc ? lib().pcContacts().removeGroup(groupId) : mec::NotSupported;
}

namespace {

constexpr std::uint8_t Gsm7 = 1;
constexpr std::uint8_t Octets = 2;
constexpr std::uint8_t Ucs2 = 4;
// One message carries 140 octets of text: 160 septets, 70 UCS-2 characters.
constexpr std::uint32_t MessageBits = 140 * 8;

void messageSizes(MEC_FIELD_SIZES& s, std::uint32_t capacity)
{
    s.messageCount = capacity;
    s.messageBits = MessageBits;
    s.messageFlags = Gsm7 | Ucs2;
}

void pcSizes(MEC_FIELD_SIZES& s)
{
    // The database takes what the record holds: every field to its width.
    s.numberBits = 49 * 8;
    s.numberFlags = Octets;
    s.nameBits = 127 * 8;
    s.nameFlags = Octets | Ucs2;
    s.emailBits = 129 * 8;
    s.emailFlags = Octets;
    s.secondTextBits = s.thirdTextBits = s.webBits = s.noteBits = 127 * 8;
    s.secondTextFlags = s.thirdTextFlags = s.webFlags = s.noteFlags = Octets;
    s.capacity = 65535;
    s.numberSlots = 5;
    messageSizes(s, 65535);
}

}  // namespace

MecCode MEC_GetFieldSizes(MEC_FIELD_SIZES* sizes)
{
    if (!sizes || sizes->recordSize != sizeof(MEC_FIELD_SIZES))
        return mec::BadArgument;
    const std::uint8_t storage = sizes->storage;
    MEC_FIELD_SIZES s{};
    s.recordSize = sizeof s;
    s.storage = storage;
    std::strncpy(s.numberCharacters, "0123456789+*#", sizeof s.numberCharacters - 1);
    if (storage == mecsms::Pc) {
        pcSizes(s);
        *sizes = s;
        return mec::Ok;
    }
    if (!isCard(storage))
        return mec::BadArgument;
    CardContacts::Range range;
    {
        auto guard = lib().contacts().commandLock();
        // A phonebook the card does not have holds nothing: no sizes.
        const MecCode code = selectBook(storage);
        if (code != mec::Ok && !(code == mec::NotSupported && lib().contacts().absent().absent(storage)))
            return code;
        if (code == mec::Ok)
            if (const MecCode rangeCode = readRange(storage, range))
                return rangeCode;
    }
    // A name is a SIM alpha identifier of textLength bytes: one GSM code a
    // byte, or UCS-2.
    s.numberBits = static_cast<std::uint16_t>(range.numberLength * 7);
    s.numberFlags = Gsm7;
    s.nameBits = static_cast<std::uint16_t>(range.textLength * 7);
    s.nameFlags = Gsm7 | Ucs2;
    s.capacity = range.last >= range.first ? static_cast<std::uint32_t>(range.last - range.first + 1) : 0;
    s.numberSlots = 1;
    // The message capacity of the same storage, from +CPMS.
    auto guard = lib().messages().commandLock();
    if (lib().messages().capacity(storage) == 0)
        lib().messages().selectionUnknown();
    messageSizes(s, messages::selectStorage(storage) == mec::Ok
                        ? static_cast<std::uint32_t>(lib().messages().capacity(storage))
                        : 0);
    *sizes = s;
    return mec::Ok;
}

MecCode MEC_BackUpDBToFile(const char* path)
{
    if (!path || !*path)
        return mec::BadArgument;
    return lib().database().backupTo(path);
}

MecCode MEC_LoadDBFromFile(const char* path)
{
    if (!path || !*path)
        return mec::BadArgument;
    return lib().database().restoreFrom(path);
}
