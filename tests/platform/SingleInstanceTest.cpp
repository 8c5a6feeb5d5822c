#include "SingleInstance.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, SecondGuardOfTheSameNameIsRefusedUntilTheFirstEnds)
{
    TempFolder dir;
    auto first = std::make_unique<SingleInstance>("Guard,0x94", dir.path());
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->acquire()) << "acquiring again is harmless";
    EXPECT_TRUE(QFile::exists(first->lockPath()));

    SingleInstance second("Guard,0x94", dir.path());
    EXPECT_FALSE(second.acquire());
    SingleInstance other("Another program", dir.path());
    EXPECT_TRUE(other.acquire());

    first.reset();
    SingleInstance third("Guard,0x94", dir.path());
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstance, LockLeftByADeadProcessDoesNotBlock)
{
    TempFolder dir;
    SingleInstance probe("Guard", dir.path());
    // A lock file as a crashed copy leaves it: a process id that is not alive.
    dir.write(QFileInfo(probe.lockPath()).fileName(), "999999999\ndatacard\n\n");
    EXPECT_TRUE(probe.acquire());
}

} // namespace
