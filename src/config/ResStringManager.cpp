#include "config/ResStringManager.h"

#include "platform/DataPaths.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("STR_ALL_STR");
const QString kMissing = QStringLiteral("NOTHING");
constexpr int kTextBuffer = 2048;
} // namespace

QString TResStringManager::findLanguageFile(const QString& folder)
{
    // QDirIterator gives the entries in the order the file system keeps them.
    // Only a regular file (or a link to one) is taken: a folder, FIFO or
    // device named like a language file is passed over.
    QDirIterator it(folder, {QStringLiteral("*.dll")},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile())
            return it.filePath();
    }
    return {};
}

TResStringManager::TResStringManager() : TResStringManager(DataPaths::current().resource(QStringLiteral("language")))
{
}

TResStringManager::TResStringManager(const QString& languageFolder)
    : reader_(findLanguageFile(languageFolder))
{
}

QString TResStringManager::Lookup(const QString& key) const
{
    QString text = reader_.readString(kSection, key, kMissing, kTextBuffer);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

TResStringManager& resStrings()
{
    static TResStringManager manager;
    return manager;
}
