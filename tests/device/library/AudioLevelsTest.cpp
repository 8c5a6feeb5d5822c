// The loudspeaker level between the card's range and the program's six-step
// volume bar.

#include "device/AudioLevels.h"

#include <gtest/gtest.h>

namespace {

// The expected raw values suggest each level is first rounded to one of the bar's six positions,
// then given that position's raw value: 0, 56, 111, 155, 205 or 255.
TEST(AudioLevels, CardLevelsAsTheBarReadsThem)
{
    const struct {
        at::LevelRange range;
        int level;
        int raw;
    } cases[] = {
        {{0, 5}, 0, 0},     {{0, 5}, 1, 56},    {{0, 5}, 2, 111},  {{0, 5}, 3, 155}, {{0, 5}, 4, 205},
        {{0, 5}, 5, 255},   {{1, 7}, 1, 0},     {{1, 7}, 4, 155},  {{1, 7}, 7, 255}, {{0, 100}, 50, 155},
        {{0, 100}, 49, 111}, {{0, 100}, 100, 255},
        {{0, 5}, 9, 255},   // beyond the range: its top
        {{2, 2}, 2, 0},     // a card with one level
    };
    // Level 50 of 0-100 lies at position 2.5, rounded up to 3, so 155; level 49 lies at 2.45,
    // position 2, so 111.
    for (const auto& c : cases)
        EXPECT_EQ(audio::rawForLevel(c.level, c.range), c.raw)
            << c.range.min << "-" << c.range.max << " level " << c.level;
}

TEST(AudioLevels, BarPositionsToTheCardAndBack)
{
    const struct {
        at::LevelRange range;
        int levels[6];
    } cases[] = {
        {{0, 5}, {0, 1, 2, 3, 4, 5}},
        {{1, 7}, {1, 2, 3, 5, 6, 7}},
        {{0, 100}, {0, 20, 40, 60, 80, 100}},
        {{0, 255}, {0, 51, 102, 153, 204, 255}},
    };
    for (const auto& c : cases) {
        // A position p gives min + p * (max - min) / 5, rounded: for 1-7, position 3 is 4.6, so
        // level 5, which reads back as (5 - 1) * 5 / 6 = 3.33, position 3.
        for (int position = 0; position <= audio::kTopPosition; ++position) {
            SCOPED_TRACE(std::to_string(c.range.min) + "-" + std::to_string(c.range.max) + " position "
                         + std::to_string(position));
            const int level = audio::levelForPosition(position, c.range);
            EXPECT_EQ(level, c.levels[position]);
            // What is set reads back as the same position.
            EXPECT_EQ(audio::positionForLevel(level, c.range), position);
        }
    }
    // Position 2 of 0-3 works out to 1.2, so level 1.
    EXPECT_EQ(audio::levelForPosition(2, {0, 3}), 1) << "a small range: the nearest level";
    EXPECT_EQ(audio::levelForPosition(2, {4, 4}), 4);
}

} // namespace
