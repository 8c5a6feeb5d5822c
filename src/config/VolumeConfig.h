#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Voice volumes kept in "volconfig.ran": three little-endian 32-bit levels
// (microphone, earphone, second earphone level of the call manager).
class VolumeConfig {
public:
    using Levels = std::array<std::int32_t, 3>;
    static constexpr const char* FileName = "volconfig.ran";
    static constexpr std::int32_t InitialLevel = 2;
    // The ranges of the call window's bars: microphone 0 to 3, earphone 0 to
    // 5 (the saved earphone level is an earphone bar position too).
    static constexpr Levels MaxLevels{3, 5, 5};

    // The file in the user's settings folder (DataPaths).
    VolumeConfig();
    explicit VolumeConfig(const QString& path);

    // The stored levels, each within its bar's range; a missing file is
    // created with 2, 2, 2 first. A file that is not 12 bytes is damaged:
    // it is kept aside (RecordFile::keepAside) and made afresh with 2, 2, 2.
    Levels read() const;
    // The file is there (read() would not have to make it).
    bool exists() const;
    // Writes all three levels (each within its range) when any of them
    // differs from the file.
    bool write(const Levels& levels) const;

    // Each level brought into its bar's range.
    static Levels clamped(const Levels& levels);

private:
    QString path_;
};
