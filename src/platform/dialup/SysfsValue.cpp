/*
 * Reads a one-value sysfs file through RegularFile, capped at 64 bytes and trimmed. It parses the
 * text either as at most four hexadecimal digits or as an unsigned decimal. A failed read, empty
 * text or a failed parse gives nullopt.
 */
#include "platform/dialup/SysfsValue.h"

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace dialup {

namespace {

constexpr qint64 maxValueBytes = 64;

// Any RegularFile status but Ok gives nothing.
std::optional<QByteArray> readValue(const std::filesystem::path& file)
{
    QByteArray bytes;
    if (RegularFile::readAll(QString::fromStdString(file.string()), maxValueBytes, &bytes)
        != RegularFile::Status::Ok)
        return std::nullopt;
    return bytes.trimmed();
}

}  // namespace

std::optional<int> readSysfsHex(const std::filesystem::path& file)
{
    const std::optional<QByteArray> text = readValue(file);
    // At most four hex digits, so values from 0 to 0xffff: "ff" gives 255, "10000" is refused.
    if (!text || text->isEmpty() || text->size() > 4)
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok, 16);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> readSysfsCounter(const std::filesystem::path& file)
{
    const std::optional<QByteArray> text = readValue(file);
    // A leading sign is refused before parsing, so only plain digits reach toULongLong.
    if (!text || text->isEmpty() || text->startsWith('-') || text->startsWith('+'))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text->toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace dialup
