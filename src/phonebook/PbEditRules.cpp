/*
 * Holds the contact editor's checks and conversions, none of which touch the window. planFor turns
 * a storage's single-byte limits into the fields offered and their lengths. gsmLength and
 * isGsmText measure a name as the SIM counts it, and the key and text checks decide what the name,
 * e-mail and number fields take. nameAfterChange and the cut helpers bound a name after an edit,
 * and buildRecord makes the record a save writes.
 */
#include "phonebook/PbEditRules.h"

#include "business/PbFit.h"
#include "platform/RecordText.h"
#include "sms/GsmText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t kEuro = u'\u20AC';

// What the SIM's name and e-mail checks count as one byte a character: the
// text a single-byte code page would hold.
bool singleByteText(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 || c.unicode() == kEuro; });
}

bool isExtensionCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The zero test is needed because strchr also finds the string's terminating NUL, which would
    // make the NUL character count as an extension character.
    return u == kEuro || (u != 0 && u < 0x80 && std::strchr("^{}\\[~]|", static_cast<char>(u)) != nullptr);
}

void copyField(char* field, std::size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    copyRecordText(field, size, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The size comes from the record's array type, so a field can't be passed with a wrong length.
template <std::size_t N>
void copyField(char (&field)[N], const QString& text)
{
    copyField(field, N, text);
}

} // namespace

int PbFieldPlan::lengthOf(int bit) const
{
    switch (bit) {
    case pbfield::Name: return nameLength;
    case pbfield::Email: return emailLength;
    case pbfield::Url: return urlLength;
    case pbfield::Note: return noteLength;
    case pbfield::Group: return 0;
    // Every bit not listed (the five number bits) shares the one number length.
    default: return numberLength;
    }
}

namespace PbEditRules {

PbFieldPlan planFor(std::uint8_t storage, const FieldLimits& singleByte)
{
    using namespace pblimit;
    PbFieldPlan plan;
    // Negative limits become 0, which leaves their fields disabled below.
    plan.nameLength = std::max(singleByte.entry[Name], 0);
    plan.numberLength = std::max(singleByte.entry[Number], 0);
    plan.emailLength = std::max(singleByte.entry[Email], 0);
    plan.urlLength = std::max(singleByte.entry[Web], 0);
    plan.noteLength = std::max(singleByte.entry[Note], 0);
    // At most 5 number slots exist. E.g. a slot limit of 2 with a number length of 20 enables
    // Mobile and Home; a number length of 0 enables none.
    const int slotCount = std::clamp(singleByte.entry[NumberSlots], 0, 5);
    for (int k = 0; k < slotCount; ++k)
        if (plan.numberLength > 0)
            plan.enabledBits |= pbfield::Numbers[static_cast<std::size_t>(k)];
    if (plan.emailLength > 0)
        plan.enabledBits |= pbfield::Email;
    if (plan.urlLength > 0)
        plan.enabledBits |= pbfield::Url;
    if (plan.noteLength > 0)
        plan.enabledBits |= pbfield::Note;
    if (storage != pbstorage::Sim)
        plan.enabledBits |= pbfield::Group;
    // Added last and regardless of the limits, so the name and the mobile stay even when their
    // limits are 0.
    plan.enabledBits |= pbfield::Name | pbfield::Mobile;
    return plan;
}

int gsmLength(const QString& text)
{
    // E.g. "日本" is not single-byte text: 2 * (2 + 1) = 6.
    if (!singleByteText(text))
        return 2 * (static_cast<int>(text.size()) + 1);
    // E.g. "a{€" has 3 characters, two of them extension characters: 3 + 2 = 5.
    return static_cast<int>(text.size() + std::count_if(text.begin(), text.end(), isExtensionCharacter));
}

bool isGsmText(const QString& text)
{
    return GsmText::alphabetTest(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                     static_cast<std::size_t>(text.size())))
           == GsmText::SevenBitText;
}

bool nameKeyAccepted(char32_t code, bool hasSelection, const QString& name, int fieldLength,
                     const FieldLimits& singleByte, const FieldLimits& ucs2)
{
    constexpr char32_t backspace = 8, cut = 24, undo = 26;
    if (code == 0 || code == backspace || code == cut || code == undo || hasSelection)
        return true;
    // A 7-bit name counts one a character, as the card stores it.
    if (isGsmText(name))
        return name.size() < std::min(fieldLength, singleByte.entry[pblimit::Name]);
    // E.g. with a kind-4 name entry of 10, the bound is min(128, 20) = 20, so a key is taken while
    // the name has fewer than 10 characters. From an entry of 64 up, the 128 cap holds names below
    // 64 characters.
    return 2 * name.size() < std::min(128, 2 * ucs2.entry[pblimit::Name]);
}

QString nameAfterChange(const QString& name, std::uint8_t storage, int fieldLength, const FieldLimits& singleByte,
                        const FieldLimits& ucs2)
{
    QString kept = name;
    // A 7-bit name, or one within the field, goes unchanged to the byte bound below.
    if (storage == pbstorage::Sim && gsmLength(name) > fieldLength && !isGsmText(name)) {
        constexpr int work = 50;
        // fitText gets the first 50 bytes of UTF-8, cut at a character's end, with 49, 50 and 50
        // as its remaining bounds.
        const QByteArray first = cutToBytes(name, work).toUtf8();
        kept = QString::fromStdString(fitText(std::string_view(first.constData(), static_cast<std::size_t>(first.size())),
                                              singleByte.entry[pblimit::Name], ucs2.entry[pblimit::Name], work - 1,
                                              work, work));
    }
    // The record holds UTF-8: a name of wide characters is bounded by its
    // bytes before any of them is lost at the save.
    return cutToBytes(kept, NameBytes);
}

QString cutToBytes(const QString& text, int bytes)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    // A negative count is passed as 0.
    const std::size_t keep = utf8PrefixLength(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                              static_cast<std::size_t>(std::max(bytes, 0)));
    return QString::fromUtf8(utf8.constData(), static_cast<qsizetype>(keep));
}

QString cutToLength(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    qsizetype keep = std::max(length, 0);
    // E.g. length 3 with a high surrogate at index 2 keeps 2 units, so the pair isn't split.
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep);
}

bool simEmailAccepted(const QString& email, int fieldLength)
{
    // Both must hold: an e-mail that is not single-byte text is refused whatever its length.
    return singleByteText(email) && gsmLength(email) <= fieldLength;
}

bool numberKeyAccepted(char32_t code, std::string_view allowed)
{
    // Copy, backspace, paste, cut and undo; 0 types nothing.
    if (code == 0 || code == 3 || code == 8 || code == 22 || code == 24 || code == 26)
        return true;
    // Codes of 0x80 and above are refused before the cast, so a wide character can't narrow into
    // an allowed byte.
    return code < 0x80 && allowed.find(static_cast<char>(code)) != std::string_view::npos;
}

bool numberTextAllowed(const QString& text, std::string_view allowed)
{
    return std::all_of(text.begin(), text.end(), [allowed](QChar c) {
        // An empty text passes; a NUL or any non-ASCII character makes it fail.
        return c.unicode() != 0 && c.unicode() < 0x80 && allowed.find(c.toLatin1()) != std::string_view::npos;
    });
}

MEC_CONTACT_RECORD buildRecord(const MEC_CONTACT_RECORD& working, const PbEditFields& fields)
{
    // Value-initialised, so every byte that no field or copied part fills is zero.
    MEC_CONTACT_RECORD r{};
    r.reserved = working.reserved;
    r.index = working.index;
    std::memcpy(r.reservedA, working.reservedA, sizeof r.reservedA);
    std::memcpy(r.reservedB, working.reservedB, sizeof r.reservedB);
    r.reservedValue = working.reservedValue;
    std::memcpy(r.numbers[4].rest, working.numbers[4].rest, sizeof r.numbers[4].rest);
    copyField(r.name, fields.name);
    for (std::size_t k = 0; k < fields.numbers.size(); ++k)
        copyField(r.numbers[k].number, fields.numbers[k]);
    copyField(r.note, fields.note);
    copyField(r.email, fields.email);
    copyField(r.web, fields.url);
    r.groupId = fields.groupId;
    r.storage = fields.storage;
    return r;
}

const char* storageLabelKey(std::uint8_t storage)
{
    switch (storage) {
    case pbstorage::Sim: return "STR_PB_STRING_NAME_SIM";
    case pbstorage::Card: return "STR_PB_STRING_NAME_ME";
    // Any storage other than the SIM and the card gets the PC's label.
    default: return "STR_PB_STRING_NAME_PC";
    }
}

int fullStorage(std::uint16_t code)
{
    switch (code) {
    case pbresult::PcFull: return pbstorage::Pc;
    case pbresult::CardFull: return pbstorage::Card;
    case pbresult::SimFull: return pbstorage::Sim;
    default: return -1;
    }
}

} // namespace PbEditRules
