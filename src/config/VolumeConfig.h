#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Voice volumes kept in "volconfig.ran": three little-endian 32-bit levels
// (microphone, earphone, second earphone level of the call manager).
class VolumeConfig {
public:
    using Levels = std::array<std::int32_t, 3>;
    static constexpr std::int32_t InitialLevel = 2;

    explicit VolumeConfig(const QString& path = QStringLiteral("./volconfig.ran"));

    // The stored levels; a missing file is created with 2, 2, 2 first.
    Levels read() const;
    // Writes all three levels when any of them differs from the file.
    bool write(const Levels& levels) const;

private:
    QString path_;
};
