/*
 * Pins down how TResStringManager picks and reads its language file. Keys are looked up only in
 * the STR_ALL_STR section, ignoring case and a leading blank. Each backslash-n pair becomes a
 * newline, and any absent key gives the text "NOTHING". Each test writes its files through a
 * TempFolder and opens the relative path "./language", so the files must sit under the current
 * directory. The later tests cover which directory entry is taken as the language file, what
 * happens when none qualifies, and the cut of long texts.
 */
#include "config/ResStringManager.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ResStringManager, LooksKeysUpInTheLanguageSection)
{
    TempFolder dir;
    dir.write("language/English.dll",
              "[STR_ALL_STR]\n"
              "Main_Title_LAB_STR=Datacard Companion\n"
              "Two=first line\\nsecond line\\nthird\n"
              "Main_UnlockTimesOut_STR=No attempts left\n"
              "Literal=NOTHING\n"
              "Upper=a\\Nb\n"
              "[OTHER]\n"
              "Elsewhere=not this one\n");
    // The relative path resolves against the current directory, where dir.write put the file.
    TResStringManager strings("./language");
    struct Case {
        const char* key;
        const char* text;
    } const cases[] = {
        {"Main_Title_LAB_STR", "Datacard Companion"},
        {"main_title_lab_str", "Datacard Companion"},
        {" Main_UnlockTimesOut_STR", "No attempts left"}, // passed with a leading blank
        {"Two", "first line\nsecond line\nthird"},        // every backslash-n
        {"Upper", "a\\Nb"},                               // only lower-case n
        {"Literal", "NOTHING"},                           // cannot be told from missing
        {"Missing_Key", "NOTHING"},
        {"Elsewhere", "NOTHING"},                         // other sections do not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(strings.Lookup(c.key), QString::fromUtf8(c.text)) << c.key;
}

TEST(ResStringManager, SkipsFoldersNamedLikeALanguageFile)
{
    TempFolder dir;
    // Aaa.dll is a directory named to come first alphabetically, so taking the first *.dll entry
    // without checking its type would pick it. inner.dll inside it must not be reached either,
    // which shows the search does not descend into subfolders.
    QDir().mkpath("language/Aaa.dll");
    dir.write("language/Aaa.dll/inner.dll", "[STR_ALL_STR]\nK=from inside the folder\n");
    // readme.txt has the right section and key but the wrong extension, so only *.dll names are
    // candidates.
    dir.write("language/readme.txt", "[STR_ALL_STR]\nK=wrong extension\n");
    dir.write("language/Zzz.dll", "[STR_ALL_STR]\nK=the real file\n");
    TResStringManager strings("./language");
    EXPECT_EQ(strings.Lookup("K"), "the real file");
    EXPECT_TRUE(strings.languageFile().endsWith("Zzz.dll"));
}

TEST(ResStringManager, SkipsLanguageFilesThatAreNotRegularFiles)
{
    // A FIFO would block start-up and a link to /dev/zero would fill memory:
    // both are passed over like a folder, whatever the file system's order.
    TempFolder dir;
    QDir().mkpath("language");
    ASSERT_TRUE(special::makeFifo(dir.file("language/Fifo.dll")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("language/Zero.dll")));
    dir.write("language/Real.dll", "[STR_ALL_STR]\nK=the real file\n");
    std::unique_ptr<TResStringManager> strings;
    // Construction runs inside finishesInTime, so a constructor that blocked on the FIFO fails the
    // assertion instead of hanging the suite. The FIFO path is handed to the helper as well.
    ASSERT_TRUE(special::finishesInTime([&] { strings = std::make_unique<TResStringManager>("./language"); },
                                        {dir.file("language/Fifo.dll")}))
        << "reading the language blocked";
    EXPECT_EQ(strings->Lookup("K"), "the real file");
    EXPECT_TRUE(strings->languageFile().endsWith("Real.dll"));

    // With nothing else there, there are no texts, and no hang.
    QFile::remove(dir.file("language/Real.dll"));
    ASSERT_TRUE(special::finishesInTime([&] { strings = std::make_unique<TResStringManager>("./language"); },
                                        {dir.file("language/Fifo.dll")}));
    // With only the FIFO and the link left, no entry qualifies and every lookup gives NOTHING.
    EXPECT_EQ(strings->Lookup("K"), "NOTHING");
}

TEST(ResStringManager, NoFolderOrNoFileGivesNothingEverywhere)
{
    TempFolder dir;
    TResStringManager noFolder("./language");
    EXPECT_EQ(noFolder.Lookup("Main_Title_LAB_STR"), "NOTHING");
    // languageFile() stays empty when no candidate is found; LanguageFileTest relies on this to
    // check that the shipped file exists.
    EXPECT_TRUE(noFolder.languageFile().isEmpty());

    QDir().mkpath("language");
    // A .txt file with the right content is still not used, so the folder counts as having no
    // file.
    dir.write("language/English.txt", "[STR_ALL_STR]\nMain_Title_LAB_STR=x\n");
    TResStringManager noFile("./language");
    EXPECT_EQ(noFile.Lookup("Main_Title_LAB_STR"), "NOTHING");
}

TEST(ResStringManager, TextsAreCutAt2047Bytes)
{
    TempFolder dir;
    dir.write("language/L.dll", "[STR_ALL_STR]\nLong=" + QByteArray(5000, 'x') + "\n");
    TResStringManager strings("./language");
    // Of 5000 bytes only 2047 are kept; the text is shortened rather than dropped, and the key
    // still resolves.
    EXPECT_EQ(strings.Lookup("Long").size(), 2047);
}

} // namespace
