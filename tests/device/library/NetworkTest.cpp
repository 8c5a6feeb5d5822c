#include "LibraryFixture.h"

namespace {

using NetworkEvents = LibraryTest;

struct Snapshot {
    std::vector<std::string> types, operators, roaming;
};

Snapshot snapshot()
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    return {log.networkTypes, log.operators, log.roaming};
}

TEST_F(NetworkEvents, RegistrationChangesReachTheCallbacks)
{
    bringUp();
    CallbackLog::instance().clear();

    ASSERT_EQ(control("network roaming").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { const auto s = snapshot(); return !s.roaming.empty() && s.roaming.back() == "ROAM_ON"; }));
    EXPECT_EQ(snapshot().operators.back(), "China Unicom");

    ASSERT_EQ(control("network none").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { const auto s = snapshot(); return !s.types.empty() && s.types.back() == "No Service"; }));
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.operators.empty() && s.operators.back() == "Not Found"; }));

    ASSERT_EQ(control("network home umts").rfind("OK", 0), 0u);
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.types.empty() && s.types.back() == "UMTS"; }));
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.roaming.empty() && s.roaming.back() == "ROAM_OFF"; }));
}

TEST_F(NetworkEvents, SynchronousReadsFollowTheNetwork)
{
    bringUp();
    ASSERT_EQ(control("network limited").rfind("OK", 0), 0u);
    char network[MecNetworkRecordSize];
    ASSERT_EQ(MEC_GetNetworkPara(network), mec::Ok);
    EXPECT_STREQ(network, "Limited Service");
    EXPECT_EQ(static_cast<unsigned char>(network[MecNetworkDomainOffset]), 255);

    ASSERT_EQ(control("network roaming").rfind("OK", 0), 0u);
    char zdon[MecOperatorRecordSize];
    ASSERT_EQ(MEC_GetZdonPara(zdon), mec::Ok);
    EXPECT_STREQ(zdon + MecOperatorRoamingOffset, "ROAM_ON");
}

} // namespace
