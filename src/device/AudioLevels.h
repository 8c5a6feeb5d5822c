#pragma once

// The loudspeaker's level between the card's range (+CLVL=?) and the
// program's volume bar: six positions 0..5, read back from a raw value
// 0..255 where only 0, 56, 111, 155, 205 and 255 stand for a position.
// Pure.

#include "device/at/ParseCalls.h"

namespace audio {

constexpr int kTopPosition = 5;

// The bar position nearest to the card's level; 0 for a range of one level.
int positionForLevel(int level, at::LevelRange range);
// The raw value the program reads as that position.
int rawForLevel(int level, at::LevelRange range);
// The card's level nearest to a bar position; positions beyond 0..5 are
// taken as the nearest end.
int levelForPosition(int position, at::LevelRange range);

} // namespace audio
