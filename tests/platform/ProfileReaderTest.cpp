#include "platform/ProfileReader.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kIni =
    "; a comment\n"
    "[STR_ALL_STR]\n"
    "Main_Title_LAB_STR = Datacard Companion  \r\n"
    "quoted=\"  kept blanks  \"\n"
    "Twice=first\n"
    "twice=second\n"
    "empty=\n"
    "[ Other ]\n"
    "Key=other section\n"
    "[str_all_str]\n"
    "Late=from a repeated section\n";

struct Case {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileReader, ReadsLikeTheDesktopProfileReader)
{
    TempFolder dir;
    dir.write("t.ini", kIni);
    ProfileReader reader(dir.file("t.ini"));
    ASSERT_TRUE(reader.isLoaded());
    const Case cases[] = {
        {"STR_ALL_STR", "Main_Title_LAB_STR", "Datacard Companion"}, // value trimmed
        {"str_all_str", "MAIN_TITLE_lab_str", "Datacard Companion"}, // names case-insensitive
        {"STR_ALL_STR", " Main_Title_LAB_STR ", "Datacard Companion"}, // blanks around the key
        {" STR_ALL_STR", "Main_Title_LAB_STR", "Datacard Companion"},
        {"STR_ALL_STR", "quoted", "  kept blanks  "},                 // enclosing quotes dropped
        {"STR_ALL_STR", "twice", "first"},                            // first occurrence wins
        {"STR_ALL_STR", "empty", ""},                                 // present but empty
        {"STR_ALL_STR", "missing", "DEFAULT"},
        {"Other", "Key", "other section"},
        {"STR_ALL_STR", "Key", "DEFAULT"},                            // keys stay in their section
        {"STR_ALL_STR", "Late", "from a repeated section"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                    QStringLiteral("DEFAULT"), 2048),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST(ProfileReader, CutsValuesToTheBufferWithoutSplittingACharacter)
{
    TempFolder dir;
    // 2046 ASCII bytes, then a three-byte character that would end at 2049.
    const QByteArray value = QByteArray(2046, 'a') + "\xE4\xB8\xAD" + "tail";
    dir.write("t.ini", "[S]\nlong=" + value + "\nascii=" + QByteArray(3000, 'b') + "\n");
    ProfileReader reader(dir.file("t.ini"));
    EXPECT_EQ(reader.readString("S", "long", "", 2048).toUtf8(), QByteArray(2046, 'a'));
    EXPECT_EQ(reader.readString("S", "ascii", "", 2048).toUtf8().size(), 2047);
    EXPECT_EQ(reader.readString("S", "ascii", "", 100).toUtf8().size(), 99);
}

TEST(ProfileReader, MissingFileOrEmptyPathGivesDefaults)
{
    TempFolder dir;
    for (const QString& path : {QString(), dir.file("absent.ini")}) {
        ProfileReader reader(path);
        EXPECT_FALSE(reader.isLoaded());
        EXPECT_EQ(reader.readString("S", "k", "NOTHING", 2048), "NOTHING");
        EXPECT_TRUE(reader.sections().isEmpty());
    }
}

TEST(ProfileReader, ListsSectionsInFileOrderOnce)
{
    TempFolder dir;
    dir.write("t.ini", kIni);
    ProfileReader reader(dir.file("t.ini"));
    EXPECT_EQ(reader.sections(), (QStringList{"STR_ALL_STR", "Other"}));
    EXPECT_TRUE(reader.hasSection("other"));
    EXPECT_FALSE(reader.hasSection("Third"));
}

TEST(ProfileReader, IgnoresGarbageLines)
{
    TempFolder dir;
    dir.write("t.ini", QByteArray("\xEF\xBB\xBF[S]\nno equals sign\n=novalue\n[broken\nk=v\n\x01\x02\xff\n", 46));
    ProfileReader reader(dir.file("t.ini"));
    EXPECT_EQ(reader.readString("S", "k", "", 2048), "v");
    EXPECT_EQ(reader.readString("S", "", "dflt", 2048), "dflt");
}

TEST(ProfileReader, OnlyRegularFilesWithinTheCapAreRead)
{
    // A FIFO would block start-up, a link to /dev/zero would fill memory and a
    // huge file would take long: each gives a reader of defaults.
    TempFolder dir;
    ASSERT_TRUE(special::makeFifo(dir.file("fifo.ini")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("zero.ini")));
    dir.write("big.ini", "[S]\nk=v\n" + QByteArray(ProfileReader::MaxFileBytes, ';'));
    dir.write("fits.ini", "[S]\nk=v\n" + QByteArray(ProfileReader::MaxFileBytes - 8, ';'));
    struct Case {
        const char* name;
        bool loaded;
    } const cases[] = {{"fifo.ini", false}, {"zero.ini", false}, {"big.ini", false}, {"fits.ini", true}};
    for (const Case& c : cases) {
        std::unique_ptr<ProfileReader> reader;
        ASSERT_TRUE(special::finishesInTime(
            [&] { reader = std::make_unique<ProfileReader>(dir.file(c.name)); }, {dir.file("fifo.ini")}))
            << c.name << ": reading blocked";
        EXPECT_EQ(reader->isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(reader->readString("S", "k", "NOTHING", 2048), c.loaded ? "v" : "NOTHING") << c.name;
    }
}

} // namespace
