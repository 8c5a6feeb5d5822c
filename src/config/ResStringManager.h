#pragma once

#include "platform/ProfileReader.h"

#include <QString>

// Looks up the program's texts by key in the language file: the first
// "*.dll" entry of the language folder that is a regular file, section
// "STR_ALL_STR". A missing file or key yields "NOTHING".
class TResStringManager {
public:
    // Uses the first language file of the shipped "language" folder
    // (DataPaths).
    TResStringManager();
    // Uses the first language file found in `languageFolder`.
    explicit TResStringManager(const QString& languageFolder);

    QString Lookup(const QString& key) const;
    const QString& languageFile() const { return reader_.path(); }

    // The first "*.dll" entry of the folder, in the file system's order, that
    // is a regular file or a link to one; empty when there is none.
    static QString findLanguageFile(const QString& folder);

private:
    ProfileReader reader_;
};

// The process-wide manager, made on first use (after start-up has entered the
// run folder) and kept until the process ends.
TResStringManager& resStrings();

// Short form used by every window: the text of a language key.
inline QString langText(const char* key)
{
    return resStrings().Lookup(QString::fromLatin1(key));
}
