/*
 * Checks that every skin section the program's sources name is present in the shipped skin. A
 * regular expression scan of the source tree collects each quoted "PREFIX.NAME" literal. Sections
 * starting with "MAIN." are looked up in the main sheet's INI and all others in the other windows'
 * INI. The test then reports every section that is missing, one per line.
 */
#include "platform/ProfileReader.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every "PREFIX.NAME" literal in the program's sources is a skin section.
QSet<QString> sectionsUsedInSources()
{
    // Matches an upper-case prefix, a dot and a name of upper-case letters, digits or underscores
    // inside double quotes, such as "MAIN.LABEL_CAPTION". Capture 1 drops the quotes. The
    // expression is static, so it is built once.
    static const QRegularExpression literal(QStringLiteral(R"re("([A-Z][A-Z_]*\.[A-Z0-9_]+)")re"));
    QSet<QString> sections;
    // DATACARD_SOURCE_DIR is pasted onto the literal at compile time, and the scan walks every
    // .cpp and .h file below src.
    QDirIterator it(QStringLiteral(DATACARD_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is skipped, so its sections are simply not checked.
        if (file.open(QIODevice::ReadOnly))
            for (const auto& m : literal.globalMatch(QString::fromUtf8(file.readAll())))
                sections.insert(m.captured(1));
    }
    return sections;
}

TEST(SkinSections, EverySectionTheProgramAppliesIsInTheShippedSkin)
{
    const QString folder = QStringLiteral(DATACARD_SOURCE_DIR "/resources/resource/image/Default/");
    const ProfileReader mainSkin(folder + "Main_RIDE.ini");
    const ProfileReader othersSkin(folder + "Others_RIDE.ini");
    ASSERT_TRUE(mainSkin.isLoaded());
    ASSERT_TRUE(othersSkin.isLoaded());
    ASSERT_TRUE(QFile::exists(folder + "Main_RIDE.png"));
    ASSERT_TRUE(QFile::exists(folder + "Others_RIDE.png"));

    const QSet<QString> sections = sectionsUsedInSources();
    // If the scan path were wrong, the set would be empty and nothing could be missing. This known
    // section proves the scan really found the sources.
    ASSERT_TRUE(sections.contains("MAIN.LABEL_CAPTION")) << "the source scan found the sections";
    QStringList missing;
    for (const QString& section : sections) {
        const ProfileReader& skin = section.startsWith("MAIN.") ? mainSkin : othersSkin;
        if (!skin.hasSection(section))
            missing << section;
    }
    // QSet has no fixed order, so sorting keeps the failure message stable from run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join('\n'));
}

} // namespace
