/*
 * Reads and writes the updater's INI file. load goes through ProfileReader and turns the text
 * values into an UpdateConfig. save and setUpdateNow go through writeValues, which rewrites only
 * the given keys, keeps all other lines, and replaces the file only when the whole write commits.
 * The proxy password is stored XOR-masked as uppercase hexadecimal. isDue and systemProxy work
 * only on the inputs they are given.
 */
#include "settings/UpdateSettings.h"

#include "platform/DataPaths.h"
#include "platform/ProfileReader.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include <cctype>

#include <utility>
#include <vector>

namespace {

using Entry = std::pair<QString, QString>; // key, value

// One section's keys and values, applied in the listed order.
struct SectionValues {
    QString section;
    std::vector<Entry> entries;
};

// Removes every CR and LF, so "a\nb" is stored as "ab".
QString oneLine(QString value)
{
    // A value never carries a line of its own into the file.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

// Surrounding spaces and case are ignored, so " server " matches "Server".
bool sameName(QStringView a, QStringView b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Writes the values into the file, each in place when its key is there and
// after its section (made when missing) otherwise; other lines stay.
bool writeValues(const QString& path, const std::vector<SectionValues>& updates)
{
    // A missing file starts out empty, so every section gets appended.
    QStringList lines;
    QFile in(path);
    if (in.exists()) {
        // A file over ProfileReader's size limit, or one that cannot be opened, fails without
        // anything being written.
        if (in.size() > ProfileReader::MaxFileBytes || !in.open(QIODevice::ReadOnly))
            return false;
        // Both LF and CRLF files are accepted. The empty piece left after a final newline is
        // dropped so that each save does not add a blank line.
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    // Each entry searches the lines again, so a section appended for an earlier entry is found by
    // the later entries of the same update.
    for (const SectionValues& update : updates) {
        for (const Entry& entry : update.entries) {
            const QString line = entry.first + QLatin1Char('=') + oneLine(entry.second);
            // end starts at the line count, so when the section is the file's last, missing keys
            // go at the end.
            int sectionLine = -1;
            int end = static_cast<int>(lines.size());
            bool written = false;
            for (int i = 0; i < lines.size() && !written; ++i) {
                const QString trimmed = lines[i].trimmed();
                // Only the first header with a matching name counts. The next header after it
                // closes the section, and keys outside it are never matched.
                if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
                    if (sectionLine >= 0) {
                        end = i;
                        break;
                    }
                    if (sameName(QStringView(trimmed).mid(1, trimmed.size() - 2), update.section))
                        sectionLine = i;
                    continue;
                }
                const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
                // Lines beginning with ';' are comments, and a line starting with '=' has no key;
                // both are skipped. Only the first matching key line is replaced.
                if (sectionLine >= 0 && equals > 0 && !trimmed.startsWith(QLatin1Char(';'))
                    && sameName(QStringView(lines[i]).left(equals), entry.first)) {
                    lines[i] = line;
                    written = true;
                }
            }
            if (written)
                continue;
            // With no such section, its header and the value are appended at the end of the file.
            if (sectionLine < 0) {
                lines.append(QLatin1Char('[') + update.section + QLatin1Char(']'));
                lines.append(line);
            } else {
                // After the section's last value, before blank lines.
                while (end > sectionLine + 1 && lines[end - 1].trimmed().isEmpty())
                    --end;
                lines.insert(end, line);
            }
        }
    }
    // QSaveFile leaves the old file untouched unless commit succeeds. Lines are joined with CRLF,
    // and the file ends with a CRLF.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return out.commit();
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

UpdateSettings::UpdateSettings() : path_(DataPaths::current().settingsFile(QString::fromLatin1(FileName))) {}

UpdateSettings::UpdateSettings(const QString& path) : path_(path) {}

UpdateConfig UpdateSettings::load() const
{
    const ProfileReader ini(path_);
    // Values are capped by ValueBuffer, just as any reader using a buffer of that size would cap
    // them.
    const auto read = [&](const char* section, const char* key) {
        return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), QString(), ValueBuffer);
    };
    UpdateConfig config;
    // Only exactly "1" turns a flag on; "true" or "yes" read as off.
    config.useUpdate = read("CONFIG", "UseUpdate") == QLatin1String("1");
    config.useProxy = read("CONFIG", "UseProxy") == QLatin1String("1");
    config.loginCheck = read("CONFIG", "UseLoginCheck") == QLatin1String("1");
    const QString type = read("CONFIG", "UpdateType");
    // "1" gives AtStart and "2" gives Weekly; anything else, including a missing value, gives
    // Monthly.
    config.schedule = type == QLatin1String("1")   ? UpdateConfig::AtStart
                      : type == QLatin1String("2") ? UpdateConfig::Weekly
                                                   : UpdateConfig::Monthly;
    config.lastUpdateTime = read("CONFIG", "LastUpdateTime");
    config.updater = read("CONFIG", "Updater");
    config.serverUrl = read("Server", "ServerURL");
    if (!config.serverUrl.isEmpty() && !config.serverUrl.endsWith(QLatin1Char('/')))
        config.serverUrl += QLatin1Char('/');
    config.serverPort = read("Server", "ServerPort");
    config.proxyServer = read("Proxy", "ProxyServer");
    config.proxyPort = read("Proxy", "ProxyPort");
    config.proxyUserName = read("Proxy", "ProxyUserName");
    // A malformed stored password loads as an empty one.
    config.proxyPassword = unscramble(read("Proxy", "ProxyPassword"));
    return config;
}

bool UpdateSettings::save(const UpdateConfig& config) const
{
    // LastUpdateTime, Updater and UpdateNow are not in this list, so save leaves them as they are
    // in the file.
    return writeValues(path_, {
                                  {QStringLiteral("CONFIG"),
                                   {{QStringLiteral("UseUpdate"), flag(config.useUpdate)},
                                    {QStringLiteral("UseProxy"), flag(config.useProxy)},
                                    {QStringLiteral("UseLoginCheck"), flag(config.loginCheck)},
                                    {QStringLiteral("UpdateType"), QString::number(config.schedule)}}},
                                  {QStringLiteral("Server"),
                                   {{QStringLiteral("ServerURL"), config.serverUrl},
                                    {QStringLiteral("ServerPort"), config.serverPort}}},
                                  {QStringLiteral("Proxy"),
                                   {{QStringLiteral("ProxyServer"), config.proxyServer},
                                    {QStringLiteral("ProxyPort"), config.proxyPort},
                                    {QStringLiteral("ProxyUserName"), config.proxyUserName},
                                    {QStringLiteral("ProxyPassword"), scramble(config.proxyPassword)}}},
                              });
}

bool UpdateSettings::setUpdateNow(bool byUser) const
{
    return writeValues(path_, {{QStringLiteral("CONFIG"), {{QStringLiteral("UpdateNow"), flag(byUser)}}}});
}

// UTF-8 bytes at even indexes are XORed with PasswordMask and odd ones with it shifted left and
// cut to 8 bits (0xB4). For example, "ab" gives 0x61^0x5A = 0x3B and 0x62^0xB4 = 0xD6, so "3BD6".
QString UpdateSettings::scramble(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ (i % 2 == 0 ? PasswordMask : (PasswordMask << 1) & 0xFF));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString UpdateSettings::unscramble(const QString& scrambled)
{
    // Odd length, or any character that is not a hex digit, gives an empty result. A non-Latin-1
    // character becomes 0 and fails the check too.
    if (scrambled.size() % 2 != 0)
        return {};
    for (QChar c : scrambled)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return {};
    QByteArray bytes = QByteArray::fromHex(scrambled.toLatin1());
    // XOR undoes itself, so applying the same masks by position restores the original bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ (i % 2 == 0 ? PasswordMask : (PasswordMask << 1) & 0xFF));
    return QString::fromUtf8(bytes);
}

bool UpdateSettings::isDue(int schedule, const QString& lastUpdateTime, const QDate& today)
{
    if (schedule == UpdateConfig::AtStart)
        return true;
    // The time must be three dot-separated numbers (year.month.day). Any other shape leaves last
    // invalid.
    const QStringList parts = lastUpdateTime.trimmed().split(QLatin1Char('.'));
    QDate last;
    if (parts.size() == 3)
        last = QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    // An invalid date or one after today counts as due.
    if (!last.isValid() || last > today)
        return true;
    if (schedule == UpdateConfig::Weekly)
        return last.daysTo(today) >= 7;
    // QDate::addMonths clamps to the end of a shorter month, so a last update on the 31st becomes
    // due on the 30th of a 30-day month.
    return last.addMonths(1) <= today;
}

bool UpdateSettings::systemProxy(const QProcessEnvironment& environment, QString* host, QString* port)
{
    // The lowercase variable wins when both are set.
    QString value = environment.value(QStringLiteral("http_proxy"));
    if (value.isEmpty())
        value = environment.value(QStringLiteral("HTTP_PROXY"));
    if (value.isEmpty())
        return false;
    if (!value.contains(QLatin1String("://")))
        value.prepend(QLatin1String("http://"));
    const QUrl url(value);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    *host = url.host();
    *port = url.port() > 0 ? QString::number(url.port()) : QString();
    return true;
}
