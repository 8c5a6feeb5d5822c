/*
 * Checks the shipped language folder against the program's sources. One test scans every .cpp and
 * .h under src for string literals shaped like keys and expects each to resolve through
 * TResStringManager to something other than "NOTHING". The other expects exactly one .dll in the
 * folder, no key defined twice, and the product name as the title. Both read the real tree under
 * DATACARD_SOURCE_DIR, so they fail when the language file and the sources drift apart.
 */
#include "config/ResStringManager.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every string literal in the program's sources shaped like a language key
// (an area prefix, then an identifier) is a key some window looks up.
QSet<QString> keysUsedInSources()
{
    // The pattern allows blanks after the opening quote, so " Main_Lock_lbl1" yields the key
    // without its blank. Only capture group 1, the bare key, is kept.
    static const QRegularExpression literal(
        QStringLiteral(R"re("\s*((?:Main|MAIN|Mian|PUB|SET|SMS|STR_PB|CALL|CALLRECORDS|DATA|DATALOG|USSD|STK|UPDATE)_[A-Za-z0-9_]+)")re"));
    QSet<QString> keys;
    QDirIterator it(QStringLiteral(DATACARD_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is skipped and does not fail the scan.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (const auto& m : literal.globalMatch(source))
            keys.insert(m.captured(1));
    }
    keys.remove(QStringLiteral("STR_ALL_STR")); // the section, not a key
    keys.remove(QStringLiteral("Main_RIDE"));   // the main window's skin sheet
    keys.remove(QStringLiteral("SMS_IMbutton")); // a control of the new-event popup
    return keys;
}

TEST(LanguageFile, DefinesEveryKeyTheProgramLooksUp)
{
    const QSet<QString> keys = keysUsedInSources();
    // These guards fail first if the pattern or the source path stops matching, so an empty key
    // set cannot pass the loop below with nothing checked.
    ASSERT_TRUE(keys.contains("Main_Title_LAB_STR")) << "the source scan found the keys";
    ASSERT_TRUE(keys.contains("Main_Lock_lbl1")) << "keys written with their leading blank are found too";
    TResStringManager strings(QStringLiteral(DATACARD_SOURCE_DIR "/resources/language"));
    ASSERT_FALSE(strings.languageFile().isEmpty());
    QStringList missing;
    for (const QString& key : keys)
        if (strings.Lookup(key) == QLatin1String("NOTHING"))
            missing << key;
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QLatin1Char('\n')));
}

TEST(LanguageFile, HasOneFileWithUniqueKeysAndTheProductName)
{
    const QString folder = QStringLiteral(DATACARD_SOURCE_DIR "/resources/language");
    EXPECT_EQ(QDir(folder).entryList({"*.dll"}, QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1)
        << "with several files the file system would choose the language";
    QFile file(TResStringManager::findLanguageFile(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> seen;
    QStringList duplicates;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        // eq <= 0 drops lines with no '=' and lines that begin with '=' and so have no key.
        // Sections are not tracked, so a key repeated in two sections also counts as a duplicate.
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('[') || eq <= 0)
            continue;
        // Keys are lower-cased before comparing because Lookup ignores case, so "Main_X" and
        // "main_x" make a duplicate.
        const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
        if (seen.contains(key))
            duplicates << key;
        seen.insert(key);
    }
    EXPECT_TRUE(duplicates.isEmpty()) << qPrintable(duplicates.join(QLatin1Char(' ')));
    // Requiring more than 300 keys catches a truncated or wrong file.
    EXPECT_GT(seen.size(), 300);
    TResStringManager strings(folder);
    EXPECT_EQ(strings.Lookup("Main_Title_LAB_STR"), "Datacard Companion");
}

} // namespace
