// The field limits from the library's field sizes, and a contact's texts
// fitted to them.

#include "business/PbFit.h"
#include "business/TBLSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pblimit;

// A PC that takes 8-bit and UCS-2 text almost everywhere.
MEC_FIELD_SIZES pcSizes()
{
    MEC_FIELD_SIZES s{};
    s.storage = pbstorage::Pc;
    s.numberBits = 320, s.numberFlags = 0x02;
    s.nameBits = 1024, s.nameFlags = 0x06;
    s.emailBits = 1040, s.emailFlags = 0x02;
    s.secondTextBits = 1016, s.secondTextFlags = 0x04;
    s.webBits = 1016, s.webFlags = 0x01;
    s.noteBits = 1024, s.noteFlags = 0x02;
    s.capacity = 1000, s.numberSlots = 5;
    s.messageCount = 5000, s.messageBits = 1120, s.messageFlags = 0x01;
    std::strcpy(s.numberCharacters, "0123456789+*#pw");
    return s;
}

// A SIM: 14-character names in the SIM alphabet, 20-digit numbers, one
// number, no e-mail, and a note size it cannot use.
MEC_FIELD_SIZES simSizes()
{
    MEC_FIELD_SIZES s{};
    s.storage = pbstorage::Sim;
    s.numberBits = 160, s.numberFlags = 0x02;
    s.nameBits = 112, s.nameFlags = 0x05;
    s.noteBits = 1024, s.noteFlags = 0x02;
    s.capacity = 250, s.numberSlots = 1;
    s.messageCount = 30, s.messageBits = 1120, s.messageFlags = 0x02;
    return s;
}

TEST(fieldLimits, FromTheLibrarySizesPerStorageAndKind)
{
    struct Case {
        const char* what;
        MEC_FIELD_SIZES sizes;
        int kind;
        std::vector<std::int32_t> expected;  // entries 0 to 14
    } const cases[] = {
        {"PC single-byte", pcSizes(), 2, {1000, 0, 128, 40, 63, 145, 0, 130, 128, 5, 160, 153, 5000, 0, 2 | 2 << 8}},
        {"PC UCS-2", pcSizes(), 4, {1000, 0, 64, 40, 63, 0, 0, 130, 64, 5, 70, 67, 5000, 0, 4 | 2 << 8}},
        // The SIM keeps no note; a UCS-2 name of 16 bytes holds 7
        // characters, one byte saying it is UCS-2.
        {"SIM single-byte", simSizes(), 2, {250, 0, 16, 20, 0, 0, 0, 0, 0, 1, 140, 134, 30, 0, 2}},
        {"SIM UCS-2", simSizes(), 4, {250, 0, 7, 20, 0, 0, 0, 0, 0, 1, 70, 67, 30, 0, 4}},
        {"kind 1", pcSizes(), 1, std::vector<std::int32_t>(15, 0)},
        {"kind 3", pcSizes(), 3, std::vector<std::int32_t>(15, 0)},
    };
    for (const Case& c : cases) {
        const FieldLimits l = fieldLimitsFromSizes(c.sizes, c.kind);
        EXPECT_EQ(std::vector<std::int32_t>(l.entry, l.entry + 15), c.expected) << c.what;
    }

    MEC_FIELD_SIZES odd = pcSizes();
    odd.numberSlots = 9;  // a card claiming more slots than a contact has
    odd.capacity = 0xFFFFFFFF;
    const FieldLimits l = fieldLimitsFromSizes(odd, 2);
    EXPECT_EQ(l.entry[NumberSlots], 5);
    EXPECT_EQ(l.entry[Capacity], 0x7FFFFFFF) << "a capacity never reads as negative";
}

TEST(fieldLimits, ReadFieldSizesAsksEveryStorageAndReportsTheSimFirst)
{
    struct Case {
        std::uint16_t pc, sim, card, expected;
    } const cases[] = {
        {0, 0, 0, 0}, {0, 7307, 4, 7307}, {21, 0, 4, 4}, {21, 0, 0, 21},
    };
    for (const Case& c : cases) {
        std::vector<int> asked;
        TBLSet set([&](MEC_FIELD_SIZES* s) -> MecCode {
            asked.push_back(s->storage);
            EXPECT_EQ(s->recordSize, 762u);
            const std::uint8_t storage = s->storage;
            *s = storage == pbstorage::Sim ? simSizes() : pcSizes();
            s->storage = storage;
            return storage == pbstorage::Pc ? c.pc : storage == pbstorage::Sim ? c.sim : c.card;
        });
        EXPECT_EQ(asked, (std::vector<int>{2})) << "the constructor asks only the PC: no card is up yet";
        EXPECT_EQ(set.ReadFieldSizes(), c.expected);
        EXPECT_EQ(asked, (std::vector<int>{2, 2, 0, 1})) << "then PC, SIM, card";
        // A storage that could not tell has no limits: nothing fits there.
        EXPECT_EQ(set.FieldLimitsFor(pbstorage::Sim, 2).entry[Capacity], c.sim ? 0 : 250);
        EXPECT_EQ(set.FieldLimitsFor(pbstorage::Card, 4).entry[Tag], 4 | 1 << 8);
    }
}

TEST(fieldLimits, FieldLimitsForOtherKindsAndStoragesIsZero)
{
    TBLSet set([](MEC_FIELD_SIZES* s) {
        const std::uint8_t storage = s->storage;
        *s = pcSizes();
        s->storage = storage;
        return MecCode{0};
    });
    for (auto [storage, kind] : {std::pair{2, 1}, {2, 0}, {0, 3}, {3, 2}, {255, 4}}) {
        const FieldLimits l = set.FieldLimitsFor(static_cast<std::uint8_t>(storage), kind);
        EXPECT_EQ(std::vector<std::int32_t>(l.entry, l.entry + 15), std::vector<std::int32_t>(15, 0)) << storage << "/" << kind;
    }
    EXPECT_EQ(set.FieldLimitsFor(pbstorage::Pc, 2).entry[Name], 128);
}

TEST(fieldLimits, NumberCharactersComeFromThePcAndEndInside32Bytes)
{
    MEC_FIELD_SIZES answer = pcSizes();
    MecCode code = 0;
    TBLSet set([&](MEC_FIELD_SIZES* s) {
        const std::uint8_t storage = s->storage;
        *s = answer;
        s->storage = storage;
        return code;
    });
    char characters[32];
    EXPECT_EQ(set.NumberCharacters(characters), 15);
    EXPECT_STREQ(characters, "0123456789+*#pw");
    EXPECT_EQ(set.numberCharacters(), "0123456789+*#pw");

    std::memset(answer.numberCharacters, '1', sizeof answer.numberCharacters);  // no NUL at all
    EXPECT_EQ(set.NumberCharacters(characters), 31);
    EXPECT_EQ(std::string(characters), std::string(31, '1'));

    code = 3;
    EXPECT_EQ(set.NumberCharacters(characters), 0);
    EXPECT_STREQ(characters, "");
    EXPECT_EQ(set.numberCharacters(), std::string(31, '1')) << "a failed query keeps the last known";
}

// --- fitting a contact ------------------------------------------------------

struct Limits {
    FieldLimits single{}, ucs2{};
    Limits()
    {
        // Every field present and roomy, five numbers.
        for (int e : {Name, Number, SecondText, Web, ThirdText, Email, Note})
            single.entry[e] = ucs2.entry[e] = 200;
        single.entry[NumberSlots] = ucs2.entry[NumberSlots] = 5;
    }
};

std::string text(const char* field, std::size_t width)
{
    return std::string(field, strnlen(field, width));
}

std::string repeated(const char* character, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += character;
    return out;
}

TEST(fitTextFields, CutsEachTextToWhatItsCodingHolds)
{
    enum Field { Second, Third, Mail, Website, Number0 };
    struct Case {
        const char* what;
        Field field;
        std::int32_t single, ucs2;
        std::string input, expected;
    } const cases[] = {
        {"ASCII past the limit", Second, 4, 200, "abcdefghij", "abcd"},
        {"ASCII past the cap", Second, 500, 200, std::string(127, 'a'), std::string(127, 'a')},
        {"a GSM character is not cut in half", Third, 2, 200, "a\xC3\xA9", "a"},  // "aé"
        {"limit 0 empties", Mail, 0, 200, "a@b.c", ""},
        {"UCS-2 within its budget stays", Mail, 5, 3, "\xE5\xBC\xA0\xE4\xB8\x89@", "\xE5\xBC\xA0\xE4\xB8\x89@"},
        {"UCS-2 shortened by characters", Second, 100, 2, "\xE5\xBC\xA0\xE4\xB8\x89\xE6\x9D\x8E", "\xE5\xBC\xA0\xE4\xB8\x89"},
        // 128 bytes without a NUL: within the UCS-2 budget, not within the field.
        {"UCS-2 text filling the field keeps its NUL", Second, 100, 200, repeated("\xE4\xB8\xAD", 42) + "ab",
         repeated("\xE4\xB8\xAD", 42) + "a"},
        {"a surrogate pair goes whole", Second, 100, 3, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // The web address has no UCS-2 room: its characters outside the
        // alphabet go from the end until the rest passes.
        {"web address back to GSM", Website, 20, 200, "abc\xE4\xB8\xAD", "abc"},
        {"what passes then keeps the 7-bit limit", Website, 4, 200, "abcdefgh\xE4\xB8\xAD", "abcd"},
        {"web with its foreign character first", Website, 20, 200, "\xE4\xB8\xAD" "abc", ""},
        {"number past its limit", Number0, 10, 10, "+8613912345678", "+861391234"},
        {"number past the cap", Number0, 200, 200, std::string(50, '1'), std::string(49, '1')},
    };
    for (const Case& c : cases) {
        Limits l;
        const int entry[] = {SecondText, ThirdText, Email, Web, Number};
        l.single.entry[entry[c.field]] = c.single;
        l.ucs2.entry[entry[c.field]] = c.field == Website ? 0 : c.ucs2;
        if (c.single == 0)
            l.single.entry[entry[c.field]] = 0;
        MEC_CONTACT_RECORD r{};
        char* fields[] = {r.secondText, r.thirdText, r.email, r.web, r.numbers[0].number};
        const std::size_t widths[] = {128, 128, 130, 128, 50};
        std::memcpy(fields[c.field], c.input.data(), std::min(c.input.size(), widths[c.field]));
        fitTextFields(r, l.single, l.ucs2);
        EXPECT_EQ(text(fields[c.field], widths[c.field]), c.expected) << c.what;
        EXPECT_EQ(fields[c.field][widths[c.field] - 1], '\0') << c.what;
    }
}

TEST(fitTextFields, EmptiesWhatTheStorageLacksAndLeavesNameAndNote)
{
    Limits l;
    l.single.entry[Name] = 14;  // the editor bounds the name, not the store
    l.single.entry[Note] = 0;   // as on the SIM
    l.single.entry[NumberSlots] = 2;
    MEC_CONTACT_RECORD r{};
    const std::string longName(100, 'n');
    std::strcpy(r.name, longName.c_str());
    std::strcpy(r.note, "a note");
    std::strcpy(r.email, "a@b.c");
    for (int k = 0; k < 5; ++k)
        std::strcpy(r.numbers[k].number, ("1380000000" + std::to_string(k)).c_str());
    std::memset(r.reservedA, 0x5A, sizeof r.reservedA);
    fitTextFields(r, l.single, l.ucs2);
    EXPECT_EQ(std::string(r.name), longName);
    EXPECT_STREQ(r.note, "");
    EXPECT_STREQ(r.email, "a@b.c");
    EXPECT_STREQ(r.numbers[0].number, "13800000000");
    EXPECT_STREQ(r.numbers[1].number, "13800000001");
    for (int k = 2; k < 5; ++k)
        EXPECT_STREQ(r.numbers[k].number, "") << "slot " << k;
    EXPECT_EQ(r.reservedA[649], 0x5A) << "the reserved block is kept";

    l.single.entry[Name] = 0;
    fitTextFields(r, l.single, l.ucs2);
    EXPECT_STREQ(r.name, "") << "a storage without names keeps none";
}

TEST(fitTextFields, AHostileNameWithoutTerminatorEndsOnACharacter)
{
    Limits l;
    MEC_CONTACT_RECORD r{};
    // 42 three-byte characters and two bytes of a 43rd fill all 128 bytes.
    std::string chinese;
    for (int i = 0; i < 43; ++i)
        chinese += "\xE4\xB8\xAD";
    std::memcpy(r.name, chinese.data(), sizeof r.name);
    fitTextFields(r, l.single, l.ucs2);
    EXPECT_EQ(std::string(r.name), chinese.substr(0, 126));
}

} // namespace
