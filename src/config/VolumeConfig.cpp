#include "VolumeConfig.h"

#include "RecordFile.h"

#include <QFileInfo>
#include <QtEndian>

namespace {
using Bytes = std::array<unsigned char, 12>;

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
} // namespace

VolumeConfig::VolumeConfig(const QString& path) : path_(path) {}

VolumeConfig::Levels VolumeConfig::read() const
{
    Bytes bytes{};
    if (!QFileInfo::exists(path_)) {
        const Levels initial{InitialLevel, InitialLevel, InitialLevel};
        bytes = encode(initial);
        RecordFile::write(path_, bytes.data(), bytes.size());
        return initial;
    }
    RecordFile::read(path_, bytes.data(), bytes.size());
    return decode(bytes);
}

bool VolumeConfig::write(const Levels& levels) const
{
    if (QFileInfo::exists(path_) && read() == levels)
        return true;
    const Bytes bytes = encode(levels);
    return RecordFile::write(path_, bytes.data(), bytes.size());
}
