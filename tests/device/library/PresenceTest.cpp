/*
 * Covers the card being pulled and put back: the virtual card is unplugged and plugged through
 * control, and the ME state callbacks record 2 on removal and 1 on return. While the card is out,
 * reads fail with NoCard without waiting on the port. Watching can be switched off and on again,
 * and calls made before a successful startup also give NoCard.
 */
#include "LibraryFixture.h"

#include <QElapsedTimer>

namespace {

using Presence = LibraryTest;

// A copy of the recorded ME states, taken under the log's lock.
std::vector<int> meStates()
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    return log.meStates;
}

TEST_F(Presence, PullingTheCardOutFailsOperationsAndPuttingItBackComesBack)
{
    bringUp();
    ASSERT_EQ(control("unplug"), "OK");
    // The vector must be exactly {2}: one removal, reported within 1000 ms.
    ASSERT_TRUE(waitFor([] { return meStates() == std::vector<int>{2}; }, 1000))
        << "the removal is reported within a second";
    // The three reads below must fail together in under a second, so they must not wait on the
    // missing card.
    QElapsedTimer timer;
    timer.start();
    int csq = 0;
    EXPECT_EQ(MEC_GetCsq(&csq), mec::NoCard);
    char network[MecNetworkRecordSize];
    char zdon[MecOperatorRecordSize];
    EXPECT_EQ(MEC_GetNetworkPara(network), mec::NoCard);
    EXPECT_EQ(MEC_GetZdonPara(zdon), mec::NoCard);
    EXPECT_LT(timer.elapsed(), 1000);

    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(waitFor([] { return meStates() == std::vector<int>{2, 1}; }, 3000));
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    // A replug needs bringUp again before the signal quality can be read.
    bringUp();
    EXPECT_EQ(MEC_GetCsq(&csq), mec::Ok);
}

TEST_F(Presence, WatchingCanBeSwitchedOff)
{
    ASSERT_EQ(MEC_disableCheckCard(), mec::Ok);
    ASSERT_EQ(control("unplug"), "OK");
    // A removal is still reported after watching is disabled.
    ASSERT_TRUE(waitFor([] { return meStates() == std::vector<int>{2}; }, 1000));
    ASSERT_EQ(control("plug"), "OK");
    // waitFor returning false after 1500 ms shows that no second state was recorded while watching
    // was off.
    EXPECT_FALSE(waitFor([] { return meStates().size() > 1; }, 1500)) << "not looked for while off";
    ASSERT_EQ(MEC_enableCheckCard(), mec::Ok);
    EXPECT_TRUE(waitFor([] { return meStates() == std::vector<int>{2, 1}; }, 3000));
}

TEST(PresenceWithoutCard, StartingWithoutACardAndOperationsBeforeStart)
{
    TempFolder dir;
    // The configured port does not exist, so startup finds no card.
    dir.write("card.ini", "[Card]\nPort=" + dir.file("no-such-tty").toUtf8() + "\n");
    int csq = 0;
    EXPECT_EQ(MEC_GetCsq(&csq), mec::NoCard) << "not started";
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::NoCard);
    EXPECT_EQ(MEC_Echo(), mec::NoCard);
    // Shutdown succeeds even though startup did not.
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

} // namespace
