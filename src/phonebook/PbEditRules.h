#pragma once

// The contact editor's rules, apart from its window: which fields a storage
// offers and how long each may be, how long a name is on the SIM, which
// keys and texts the name, e-mail and number fields take, and the record a
// save writes.

#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

// The editor's fields as bits, so that a storage can enable them as a set.
namespace pbfield {
enum Bit : int {
    Name = 1,
    Group = 2,
    Mobile = 4,
    Home = 8,
    PhoneEx1 = 16,
    PhoneEx2 = 32,
    PhoneEx3 = 64,
    Email = 128,
    Url = 256,
    Note = 512,
};
// The number fields, slot 0 to 4.
constexpr std::array<int, 5> Numbers{Mobile, Home, PhoneEx1, PhoneEx2, PhoneEx3};
} // namespace pbfield

// What a storage lets the editor offer: the fields enabled and the length
// of each (in characters). A disabled field is emptied.
struct PbFieldPlan {
    int enabledBits = 0;
    int nameLength = 0;
    int numberLength = 0;
    int emailLength = 0;
    int urlLength = 0;
    int noteLength = 0;

    bool enabled(int bit) const { return (enabledBits & bit) != 0; }
    // The length of a field's bit; 0 for the group.
    int lengthOf(int bit) const;
};

// The texts of the editor's fields and what a save needs besides them.
struct PbEditFields {
    QString name;
    std::array<QString, 5> numbers;
    QString note;
    QString email;
    QString url;
    std::uint32_t groupId = 0;
    std::uint8_t storage = pbstorage::Pc;
};

namespace PbEditRules {

// Bytes a name may take in the record, its NUL aside.
constexpr int NameBytes = static_cast<int>(sizeof(MEC_CONTACT_RECORD::name)) - 1;
constexpr int NoteBytes = static_cast<int>(sizeof(MEC_CONTACT_RECORD::note)) - 1;

// The fields of a storage from its single-byte limits: the number slots it
// has, every field whose limit is not 0; no group on the SIM. The name and
// the mobile are always there.
PbFieldPlan planFor(std::uint8_t storage, const FieldLimits& singleByte);

// The name's length as the SIM counts it: text of single bytes (ASCII and
// the euro sign) one per character and one more for each GSM extension
// character (^ { } \ [ ~ ] | and the euro sign); any other text twice its
// UTF-16 length with the terminator.
int gsmLength(const QString& text);
// 1 when every character passes the GSM-alphabet test, 0 when one fails.
bool isGsmText(const QString& text);

// Whether a key that types `code` (0: it types nothing, such as a caret
// move; control codes for Ctrl and a letter) may reach the name field.
// Backspace, Ctrl+X and Ctrl+Z always may, and any key while part of the
// name is selected; otherwise the name must be short of its limit: as 7-bit
// text the smaller of the field's length and the kind-2 name entry, else
// the smaller of 128 and twice the kind-4 entry in UTF-16 bytes.
bool nameKeyAccepted(char32_t code, bool hasSelection, const QString& name, int fieldLength,
                     const FieldLimits& singleByte, const FieldLimits& ucs2);

// The name as it may stay after a change. On the SIM a name longer than the
// field (by gsmLength) that is not 7-bit text is cut as the store fits a
// field, from its first 50 bytes with the SIM's name limits. On every
// storage it is cut to what the record's name holds.
QString nameAfterChange(const QString& name, std::uint8_t storage, int fieldLength, const FieldLimits& singleByte,
                        const FieldLimits& ucs2);

// A text cut to at most `bytes` bytes of UTF-8, never inside a character.
QString cutToBytes(const QString& text, int bytes);
// A text cut to at most `length` UTF-16 units, never inside a pair.
QString cutToLength(const QString& text, int length);

// An e-mail on the SIM stays when it is single-byte text whose gsmLength
// fits the field.
bool simEmailAccepted(const QString& email, int fieldLength);

// Number fields: the characters the store allows in numbers (the control
// codes of copy, backspace, paste, cut and undo aside).
bool numberKeyAccepted(char32_t code, std::string_view allowed);
bool numberTextAllowed(const QString& text, std::string_view allowed);

// The record a save writes: from the working record its reserved word,
// index, reserved blocks A and B, reserved value and the bytes behind the
// fifth number; every other byte from the fields or zero.
MEC_CONTACT_RECORD buildRecord(const MEC_CONTACT_RECORD& working, const PbEditFields& fields);

// The language key of a storage's label.
const char* storageLabelKey(std::uint8_t storage);
// The storage a "full" code of AddContact names; -1 for any other code.
int fullStorage(std::uint16_t code);

} // namespace PbEditRules
