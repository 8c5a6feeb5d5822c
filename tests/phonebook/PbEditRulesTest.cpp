// The contact editor's rules on their own: the fields a storage offers, the
// SIM's count of a name, the name, e-mail and number checks, and the record
// a save builds.

#include "phonebook/PbEditRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pbfield;

// The single-byte limits the library gives a SIM of 14-byte names and
// 20-digit numbers, one number an entry (no e-mail, web or note), and the
// PC's.
FieldLimits simSingle()
{
    // Value-initialised, so every limit not set here is zero. Email, web and note are therefore
    // absent on this SIM.
    FieldLimits l{};
    l.entry[pblimit::Capacity] = 250;
    l.entry[pblimit::Name] = 14;
    l.entry[pblimit::Number] = 20;
    l.entry[pblimit::NumberSlots] = 1;
    return l;
}
FieldLimits simUcs2()
{
    FieldLimits l = simSingle();
    // Only the name limit differs for UCS-2 names: 6 characters, against 14 bytes for single-byte
    // names.
    l.entry[pblimit::Name] = 6;
    return l;
}
FieldLimits pcSingle()
{
    // The PC's single-byte limits: 127 for name, web and note, 49 for each number, 129 for e-mail,
    // and five number slots.
    FieldLimits l{};
    l.entry[pblimit::Name] = 127;
    l.entry[pblimit::Number] = 49;
    l.entry[pblimit::Email] = 129;
    l.entry[pblimit::Web] = 127;
    l.entry[pblimit::Note] = 127;
    l.entry[pblimit::NumberSlots] = 5;
    return l;
}
FieldLimits pcUcs2()
{
    FieldLimits l = pcSingle();
    // The cases below expect 63 wide characters to be the most a PC name holds.
    l.entry[pblimit::Name] = 63;
    return l;
}

QString repeated(const QString& text, int times)
{
    // Appends text the given number of times. A count of zero or less gives an empty string.
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(PbEditRules, EachStorageOffersTheFieldsItHolds)
{
    // Two variants of the PC's limits: one with only two number slots, one whose numbers have
    // length 0.
    FieldLimits twoSlots = pcSingle();
    twoSlots.entry[pblimit::NumberSlots] = 2;
    FieldLimits noNumbers = pcSingle();
    noNumbers.entry[pblimit::Number] = 0;
    // enabled is the OR of the pbfield flags planFor should offer. One slot gives only Mobile, two
    // add Home, five add the three extra phones. Numbers of length 0 still keep Mobile. All-zero
    // limits on the card keep Name, Group and Mobile. Of the rows here, only the SIM row lacks
    // Group.
    struct Case {
        const char* what;
        std::uint8_t storage;
        FieldLimits limits;
        int enabled;
    } cases[] = {
        {"a SIM of one number an entry: name and mobile", pbstorage::Sim, simSingle(), Name | Mobile},
        {"the PC: every field", pbstorage::Pc, pcSingle(),
         Name | Group | Mobile | Home | PhoneEx1 | PhoneEx2 | PhoneEx3 | Email | Url | Note},
        {"two number slots: mobile and telephone", pbstorage::Pc, twoSlots,
         Name | Group | Mobile | Home | Email | Url | Note},
        {"numbers of no length: the mobile stays", pbstorage::Pc, noNumbers, Name | Group | Mobile | Email | Url | Note},
        {"a storage that told nothing: name and mobile", pbstorage::Card, FieldLimits{}, Name | Group | Mobile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PbEditRules::planFor(c.storage, c.limits).enabledBits, c.enabled) << c.what;

    // lengthOf reads each field's limit from the same FieldLimits: the SIM's name 14 and mobile
    // 20, and the PC's home 49, e-mail 129, URL and note 127.
    const PbFieldPlan sim = PbEditRules::planFor(pbstorage::Sim, simSingle());
    EXPECT_EQ(sim.lengthOf(Name), 14);
    EXPECT_EQ(sim.lengthOf(Mobile), 20);
    const PbFieldPlan pc = PbEditRules::planFor(pbstorage::Pc, pcSingle());
    EXPECT_EQ(pc.lengthOf(Home), 49);
    EXPECT_EQ(pc.lengthOf(Email), 129);
    EXPECT_EQ(pc.lengthOf(Url), 127);
    EXPECT_EQ(pc.lengthOf(Note), 127);
}

TEST(PbEditRules, GsmLengthCountsExtensionCharactersTwiceAndWideTextAsUcs2)
{
    // Plain 7-bit characters count one byte each. The GSM extension characters ^{}\[~]| and the
    // euro sign count two each, so "ab[c" is 1+1+2+1 = 5. Once any character is outside that
    // alphabet, the whole text counts as UCS-2 with a terminator. For example "中文ab" is (4+1)×2 =
    // 10.
    const struct {
        QString text;
        int length;
    } cases[] = {
        {"", 0},
        {"a b", 3},
        {"[", 2},
        {"ab[c", 5},
        {"^{}\\[~]|", 16},
        {QStringLiteral("\u20AC5"), 3},
        {QStringLiteral("中"), 4},       // one character and the terminator, two bytes each
        {QStringLiteral("中文ab"), 10},
        {QStringLiteral("é"), 4},        // not a single byte in UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(PbEditRules::gsmLength(c.text), c.length) << c.text.toStdString();
}

TEST(PbEditRules, NameKeysStopAtTheStoragesLengthInTheNamesCoding)
{
    const QString fourteen = QStringLiteral("abcdefghijklmn");
    const QString sixChinese = QStringLiteral("张伟李娜王芳");
    // Key codes as the key's character: 8 is Backspace, 24 Ctrl+X, 26 Ctrl+Z, 22 Ctrl+V, and 0 a
    // key that types nothing.
    constexpr char32_t letter = 'x', backspace = 8, cut = 24, undo = 26, paste = 22, none = 0;
    // A typing key is refused once the name fills the smaller of the field length and the limit
    // for its coding. That limit is 14 bytes for 7-bit text on the SIM, 6 characters once any
    // character is wide, and 63 wide characters on the PC. Backspace, cut, undo, a key over a
    // selection and a key that types nothing still pass on a full name. Paste does not.
    const struct {
        const char* what;
        char32_t code;
        bool selection;
        QString name;
        int fieldLength;
        bool sim;
        bool accepted;
    } cases[] = {
        {"13 letters take a 14th", letter, false, fourteen.left(13), 14, true, true},
        {"14 letters take no 15th", letter, false, fourteen, 14, true, false},
        {"a full name still takes backspace", backspace, false, fourteen, 14, true, true},
        {"... Ctrl+X", cut, false, fourteen, 14, true, true},
        {"... Ctrl+Z", undo, false, fourteen, 14, true, true},
        {"... but not Ctrl+V", paste, false, fourteen, 14, true, false},
        {"... any key over a selection", letter, true, fourteen, 14, true, true},
        {"... a key that types nothing", none, false, fourteen, 14, true, true},
        {"the field's own length counts when smaller", letter, false, fourteen.left(12), 12, true, false},
        {"five Chinese characters take a sixth", letter, false, sixChinese.left(5), 14, true, true},
        {"six fill the SIM's UCS-2 budget", letter, false, sixChinese, 14, true, false},
        {"a Chinese character among letters: the UCS-2 budget", letter, false, QStringLiteral("abcde中"), 14, true,
         false},
        {"the PC: 62 wide characters take one more", letter, false, repeated(QStringLiteral("中"), 62), 127, false,
         true},
        {"the PC: 63 are the most", letter, false, repeated(QStringLiteral("中"), 63), 127, false, false},
    };
    // SIM cases use simSingle with simUcs2, PC cases pcSingle with pcUcs2.
    for (const auto& c : cases)
        EXPECT_EQ(PbEditRules::nameKeyAccepted(c.code, c.selection, c.name, c.fieldLength,
                                               c.sim ? simSingle() : pcSingle(), c.sim ? simUcs2() : pcUcs2()),
                  c.accepted)
            << c.what;
}

TEST(PbEditRules, ANameTooLongForTheSimIsCutAsTheStoreFitsItsFields)
{
    // A SIM whose name limit is 0.
    FieldLimits noNames = simSingle();
    noNames.entry[pblimit::Name] = 0;
    // A name with a wide character is cut to the UCS-2 limit: seven characters become six. In
    // "abcdefghijklm中" the wide character is dropped, so the 13 letters stay 7-bit. Pure 7-bit
    // text is left whole for the field's length to limit. A zero limit empties the name. On the PC
    // the cut follows UTF-8 bytes: 42 three-byte characters are 126 bytes, while 43 would be 129,
    // more than 127.
    const struct {
        const char* what;
        QString name;
        std::uint8_t storage;
        FieldLimits single;
        QString kept;
    } cases[] = {
        {"seven Chinese characters: six stay", QStringLiteral("张伟李娜王芳杨"), pbstorage::Sim, simSingle(),
         QStringLiteral("张伟李娜王芳")},
        {"six fit as they are", QStringLiteral("张伟李娜王芳"), pbstorage::Sim, simSingle(),
         QStringLiteral("张伟李娜王芳")},
        {"letters and a wide character: the letters stay as 7-bit text", QStringLiteral("abcdefghijklm中"),
         pbstorage::Sim, simSingle(), QStringLiteral("abcdefghijklm")},
        {"7-bit text is left to the field's length", QStringLiteral("abcdefghijklmnopqrst"), pbstorage::Sim,
         simSingle(), QStringLiteral("abcdefghijklmnopqrst")},
        {"a SIM without names: empty", QStringLiteral("中"), pbstorage::Sim, noNames, QString()},
        {"the PC keeps a wide name", QStringLiteral("张伟李娜王芳杨"), pbstorage::Pc, pcSingle(),
         QStringLiteral("张伟李娜王芳杨")},
        {"the PC: what the record's 127 bytes hold", repeated(QStringLiteral("中"), 50), pbstorage::Pc, pcSingle(),
         repeated(QStringLiteral("中"), 42)},
    };
    for (const auto& c : cases) {
        // The UCS-2 limits follow the storage. The field length is the single-byte name limit, so
        // noNames passes 0.
        const FieldLimits ucs2 = c.storage == pbstorage::Sim ? simUcs2() : pcUcs2();
        const int fieldLength = c.single.entry[pblimit::Name];
        EXPECT_EQ(PbEditRules::nameAfterChange(c.name, c.storage, fieldLength, c.single, ucs2), c.kept) << c.what;
    }
}

TEST(PbEditRules, TheSimTakesAnEmailOfSingleBytesWithinTheField)
{
    // Accepted only when every character is single-byte GSM and the GSM length fits the field.
    // "a[b" counts 4 because [ counts twice, so it fits 4 but not 3. é and 张 are refused at any
    // length. An empty e-mail passes even with length 0.
    const struct {
        QString email;
        int fieldLength;
        bool accepted;
    } cases[] = {
        {"", 0, true},
        {"a@b.cn", 10, true},
        {"abcdefghijk", 10, false},
        {"a[b", 4, true},
        {"a[b", 3, false},
        {QStringLiteral("é@b.cn"), 50, false},
        {QStringLiteral("张@b.cn"), 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PbEditRules::simEmailAccepted(c.email, c.fieldLength), c.accepted) << c.email.toStdString();
}

TEST(PbEditRules, NumbersTakeTheStoresCharactersAndTheEditingKeys)
{
    // The characters a store allows in a number, passed in rather than fixed by the rules.
    const std::string allowed = "0123456789+*#";
    // Characters pass only when they are in allowed. Of the control codes, 3, 8, 22, 24, 26 and 0
    // pass and 1 does not. Paste (22) passes for numbers, unlike for full names.
    const struct {
        char32_t code;
        bool accepted;
    } keys[] = {
        {'1', true}, {'+', true}, {'#', true}, {'a', false}, {'p', false}, {' ', false}, {U'中', false},
        {3, true},   {8, true},   {22, true},  {24, true},  {26, true},  {1, false},   {0, true},
    };
    for (const auto& k : keys)
        EXPECT_EQ(PbEditRules::numberKeyAccepted(k.code, allowed), k.accepted) << static_cast<unsigned>(k.code);

    // A whole text passes only when each character is in allowed, so a letter, a blank or
    // full-width digits fail it. An empty text passes.
    const struct {
        QString text;
        bool allowed;
    } texts[] = {{"", true}, {"+8613912345678", true}, {"*86#", true}, {"139a1234", false}, {"139 1234", false},
                 {QStringLiteral("１３９"), false}};
    for (const auto& t : texts)
        EXPECT_EQ(PbEditRules::numberTextAllowed(t.text, allowed), t.allowed) << t.text.toStdString();
}

TEST(PbEditRules, TheSavedRecordKeepsTheReservedPartsAndTakesTheFields)
{
    // Every reserved and unused part gets a marker value, so the built record shows which parts
    // are kept from working and which are reset.
    MEC_CONTACT_RECORD working{};
    working.reserved = 0x12345678;
    working.index = 41;
    working.groupId = 2010;
    std::memset(working.reservedA, 0xA5, sizeof working.reservedA);
    std::memset(working.reservedB, 0x5A, sizeof working.reservedB);
    working.reservedValue = 0xBEEF;
    std::memset(working.unused, 0x11, sizeof working.unused);
    std::strcpy(working.secondText, "second");
    std::strcpy(working.thirdText, "third");
    for (auto& slot : working.numbers)
        std::memset(slot.rest, 0x22, sizeof slot.rest);
    std::strcpy(working.name, "Old name");
    working.storage = pbstorage::Sim;
    working.padding = 7;

    PbEditFields fields;
    fields.name = repeated(QStringLiteral("中"), 50);
    fields.numbers = {"13912345678", "0201234", "", "", "110"};
    fields.note = "note";
    fields.email = "a@b.cn";
    fields.url = "example.org";
    fields.groupId = 2015;
    fields.storage = pbstorage::Pc;
    // The record is built from working with the editor's fields written over it.
    const MEC_CONTACT_RECORD r = PbEditRules::buildRecord(working, fields);

    // Kept from working: reserved, index, reservedA, reservedB, reservedValue and the fifth slot's
    // rest.
    EXPECT_EQ(r.reserved, working.reserved);
    EXPECT_EQ(r.index, 41u);
    EXPECT_EQ(std::memcmp(r.reservedA, working.reservedA, sizeof r.reservedA), 0);
    EXPECT_EQ(std::memcmp(r.reservedB, working.reservedB, sizeof r.reservedB), 0);
    EXPECT_EQ(r.reservedValue, 0xBEEF);
    EXPECT_EQ(std::memcmp(r.numbers[4].rest, working.numbers[4].rest, sizeof r.numbers[4].rest), 0);
    // Reset to zero or empty: unused, the first four slots' rest, secondText, thirdText and
    // padding.
    const std::vector<std::uint8_t> zeros(128, 0);
    EXPECT_EQ(std::memcmp(r.unused, zeros.data(), sizeof r.unused), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(r.numbers[k].rest, zeros.data(), sizeof r.numbers[k].rest), 0) << k;
    EXPECT_STREQ(r.secondText, "");
    EXPECT_STREQ(r.thirdText, "");
    EXPECT_EQ(r.padding, 0);

    // 42 three-byte characters: the most that fit before the NUL.
    EXPECT_EQ(QString::fromUtf8(r.name), repeated(QStringLiteral("中"), 42));
    // Each number lands in the slot at its position in fields.numbers.
    EXPECT_STREQ(r.numbers[0].number, "13912345678");
    EXPECT_STREQ(r.numbers[1].number, "0201234");
    EXPECT_STREQ(r.numbers[4].number, "110");
    EXPECT_STREQ(r.note, "note");
    EXPECT_STREQ(r.email, "a@b.cn");
    EXPECT_STREQ(r.web, "example.org");
    // Group and storage come from the fields, not from working's 2010 and Sim.
    EXPECT_EQ(r.groupId, 2015u);
    EXPECT_EQ(r.storage, pbstorage::Pc);
}

TEST(PbEditRules, FullCodesNameTheirStorage)
{
    // fullStorage maps each full result to its storage and any other code, here 13, to -1.
    // storageLabelKey gives the language key of a storage's name.
    EXPECT_EQ(PbEditRules::fullStorage(pbresult::PcFull), pbstorage::Pc);
    EXPECT_EQ(PbEditRules::fullStorage(pbresult::CardFull), pbstorage::Card);
    EXPECT_EQ(PbEditRules::fullStorage(pbresult::SimFull), pbstorage::Sim);
    EXPECT_EQ(PbEditRules::fullStorage(13), -1);
    EXPECT_STREQ(PbEditRules::storageLabelKey(pbstorage::Sim), "STR_PB_STRING_NAME_SIM");
    EXPECT_STREQ(PbEditRules::storageLabelKey(pbstorage::Card), "STR_PB_STRING_NAME_ME");
    EXPECT_STREQ(PbEditRules::storageLabelKey(pbstorage::Pc), "STR_PB_STRING_NAME_PC");
}

} // namespace
