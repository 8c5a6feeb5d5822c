#include "platform/ProfileReader.h"

#include "platform/RecordText.h"

#include "platform/RegularFile.h"

#include <QList>

ProfileReader::ProfileReader(const QString& path) : path_(path)
{
    if (path.isEmpty())
        return;
    QByteArray text;
    if (RegularFile::readAll(path, MaxFileBytes, &text) != RegularFile::Status::Ok)
        return;
    loaded_ = true;

    QHash<QString, QByteArray>* current = nullptr;
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith("\xEF\xBB\xBF")) // a byte-order mark some editors write
            line = line.mid(3).trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            if (end < 0)
                continue;
            const QString raw = QString::fromUtf8(line.mid(1, end - 1)).trimmed();
            const QString name = normalise(raw);
            if (!values_.contains(name))
                sectionOrder_.append(raw);
            current = &values_[name];
            continue;
        }
        const int eq = line.indexOf('=');
        if (!current || eq <= 0)
            continue;
        const QString key = normalise(QString::fromUtf8(line.left(eq)));
        if (key.isEmpty() || current->contains(key))
            continue;
        QByteArray value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        current->insert(key, value);
    }
}

QString ProfileReader::normalise(QStringView name)
{
    return name.trimmed().toString().toLower();
}

QByteArray ProfileReader::cutUtf8(const QByteArray& bytes, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return bytes.left(static_cast<qsizetype>(utf8PrefixLength(text, static_cast<std::size_t>(maxBytes))));
}

QString ProfileReader::readString(const QString& section, const QString& key,
                                  const QString& defaultValue, int bufferSize) const
{
    const auto s = values_.constFind(normalise(section));
    if (s != values_.constEnd()) {
        const auto v = s->constFind(normalise(key));
        if (v != s->constEnd())
            return QString::fromUtf8(cutUtf8(*v, bufferSize - 1));
    }
    return QString::fromUtf8(cutUtf8(defaultValue.toUtf8(), bufferSize - 1));
}

QStringList ProfileReader::sections() const
{
    return sectionOrder_;
}

bool ProfileReader::hasSection(const QString& section) const
{
    return values_.contains(normalise(section));
}
