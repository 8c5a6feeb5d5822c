#include "VolumeConfig.h"
#include "TempFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(VolumeConfig, MissingFileIsCreatedWithTwos)
{
    TempFolder dir;
    VolumeConfig volumes;
    EXPECT_EQ(volumes.read(), (VolumeConfig::Levels{2, 2, 2}));
    EXPECT_EQ(dir.read("volconfig.ran"), QByteArray("\2\0\0\0\2\0\0\0\2\0\0\0", 12));
}

TEST(VolumeConfig, WritesOnlyWhenALevelChanged)
{
    TempFolder dir;
    VolumeConfig volumes;
    ASSERT_TRUE(volumes.write({5, -1, 3}));
    EXPECT_EQ(dir.read("volconfig.ran"), QByteArray("\5\0\0\0\xff\xff\xff\xff\3\0\0\0", 12));
    EXPECT_EQ(volumes.read(), (VolumeConfig::Levels{5, -1, 3}));

    dir.write("volconfig.ran", QByteArray("\5\0\0\0\xff\xff\xff\xff\3\0\0\0trailing", 20));
    ASSERT_TRUE(volumes.write({5, -1, 3}));
    EXPECT_EQ(dir.read("volconfig.ran").size(), 20) << "unchanged levels are not rewritten";
}

TEST(VolumeConfig, ShortFileReadsMissingLevelsAsZero)
{
    TempFolder dir;
    dir.write("volconfig.ran", QByteArray("\4\0\0\0\1", 5));
    EXPECT_EQ(VolumeConfig().read(), (VolumeConfig::Levels{4, 1, 0}));
}

} // namespace
