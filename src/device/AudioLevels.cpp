/*
 * Converts between the card's level range and the bar's positions by rounded linear scaling. The
 * raw value is looked up from a position's entry in a fixed table.
 */
#include "device/AudioLevels.h"

#include <algorithm>
#include <array>

namespace audio {

namespace {
constexpr std::array<int, kTopPosition + 1> kRawForPosition = {0, 56, 111, 155, 205, 255};

// a * b / c to the nearest whole number, for non-negative values.
int scaled(int a, int b, int c)
{
    // scaled(3, 5, 7) is (30 + 7) / 14 = 2, since 2.14 rounds down.
    return (2 * a * b + c) / (2 * c);
}
} // namespace

int positionForLevel(int level, at::LevelRange range)
{
    const int span = range.max - range.min;
    if (span <= 0)
        return 0;
    return scaled(std::clamp(level, range.min, range.max) - range.min, kTopPosition, span);
}

int rawForLevel(int level, at::LevelRange range)
{
    return kRawForPosition[static_cast<std::size_t>(positionForLevel(level, range))];
}

int levelForPosition(int position, at::LevelRange range)
{
    const int span = std::max(range.max - range.min, 0);
    // For the range 1..8, position 3 gives 1 + (42 + 5) / 10 = 5.
    return range.min + scaled(std::clamp(position, 0, kTopPosition), span, kTopPosition);
}

} // namespace audio
