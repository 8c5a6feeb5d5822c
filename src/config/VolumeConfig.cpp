/*
 * Stores the three voice levels as one 12-byte little-endian record through RecordFile, and clamps
 * each level to its bar's range when it is read or written. read() rebuilds a missing or damaged
 * file with the initial levels. write() leaves the disk alone when the stored levels already
 * match.
 */
#include "config/VolumeConfig.h"

#include "platform/DataPaths.h"
#include "platform/RecordFile.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {
using Bytes = std::array<unsigned char, 12>;

// Level i is taken from the four bytes starting at 4*i, so bytes 4 to 7 hold the earphone level,
// in the same byte order on every machine.
VolumeConfig::Levels decode(const Bytes& bytes)
{
    VolumeConfig::Levels levels{};
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = qFromLittleEndian<std::int32_t>(bytes.data() + 4 * i);
    return levels;
}

Bytes encode(const VolumeConfig::Levels& levels)
{
    Bytes bytes{};
    for (std::size_t i = 0; i < levels.size(); ++i)
        qToLittleEndian(levels[i], bytes.data() + 4 * i);
    return bytes;
}

constexpr VolumeConfig::Levels kInitial{VolumeConfig::InitialLevel, VolumeConfig::InitialLevel,
                                        VolumeConfig::InitialLevel};
} // namespace

VolumeConfig::VolumeConfig() : path_(DataPaths::current().settingsFile(QString::fromLatin1(FileName))) {}

VolumeConfig::VolumeConfig(const QString& path) : path_(path) {}

// Example: the levels 3, 7, -1 come out as 3, 5, 0.
VolumeConfig::Levels VolumeConfig::clamped(const Levels& levels)
{
    Levels out{};
    for (std::size_t i = 0; i < levels.size(); ++i)
        out[i] = std::clamp(levels[i], 0, MaxLevels[i]);
    return out;
}

bool VolumeConfig::exists() const
{
    return QFileInfo::exists(path_);
}

VolumeConfig::Levels VolumeConfig::read() const
{
    Bytes bytes{};
    switch (RecordFile::read(path_, bytes.data(), bytes.size())) {
    case RecordFile::ReadResult::Ok:
        return clamped(decode(bytes));
    case RecordFile::ReadResult::Damaged:
        // An empty name means the damaged file could not be moved away, so it is not overwritten
        // either.
        if (RecordFile::keepAside(path_).isEmpty())
            return kInitial; // left in place; nothing of it is used
        break;
    case RecordFile::ReadResult::CannotOpen:
        if (QFileInfo::exists(path_))
            return kInitial; // there but unreadable: left alone
        break;
    }
    // Missing (or just kept aside): made afresh, as wherever it is needed.
    bytes = encode(kInitial);
    RecordFile::write(path_, bytes.data(), bytes.size());
    return kInitial;
}

bool VolumeConfig::write(const Levels& levels) const
{
    // The clamped levels are compared with the decoded file, so an unchanged volume costs no
    // write. A damaged file is first moved aside so that its bytes survive the new record.
    const Levels wanted = clamped(levels);
    Bytes onDisk{};
    const RecordFile::ReadResult result = RecordFile::read(path_, onDisk.data(), onDisk.size());
    if (result == RecordFile::ReadResult::Ok && decode(onDisk) == wanted)
        return true;
    if (result == RecordFile::ReadResult::Damaged)
        RecordFile::keepAside(path_);
    const Bytes bytes = encode(wanted);
    return RecordFile::write(path_, bytes.data(), bytes.size());
}
