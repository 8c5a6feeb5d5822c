#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads an INI profile file the way the program's texts and skins expect:
// section and key names match case-insensitively with surrounding blanks
// ignored, values are trimmed and lose one pair of enclosing quotes, the
// first occurrence of a key wins, and a value is cut to the caller's buffer
// size minus one byte. Lines starting with ';' are comments. The file is read
// once, when the reader is made; a missing file (or an empty path), a file
// that is not a regular file or one above MaxFileBytes gives a reader whose
// every read returns the default.
class ProfileReader {
public:
    // The largest language file holds some tens of kilobytes.
    static constexpr qint64 MaxFileBytes = 2 * 1024 * 1024;

    explicit ProfileReader(const QString& path = QString());

    const QString& path() const { return path_; }
    bool isLoaded() const { return loaded_; }

    // Value of key in section as UTF-8 text of at most bufferSize - 1 bytes
    // (never splitting a character), or defaultValue when the key is absent.
    QString readString(const QString& section, const QString& key, const QString& defaultValue,
                       int bufferSize) const;

    // Section names in file order, as written.
    QStringList sections() const;
    bool hasSection(const QString& section) const;

    // Cuts UTF-8 bytes to at most maxBytes without leaving half a character.
    static QByteArray cutUtf8(const QByteArray& bytes, int maxBytes);

private:
    static QString normalise(QStringView name);

    QString path_;
    bool loaded_ = false;
    QStringList sectionOrder_;
    QHash<QString, QHash<QString, QByteArray>> values_; // normalised names
};
