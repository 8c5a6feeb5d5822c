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

namespace {

using PacketContext = LibraryTest;

std::string contextOne()
{
    const at::AtResult r = DeviceLibrary::instance().run({.text = "AT+CGDCONT?", .prefixes = {"+CGDCONT:"}});
    const std::string* line = r.line("+CGDCONT: 1,");
    return line ? *line : std::string();
}

TEST_F(PacketContext, TheDefaultProfileReachesContextOneAndBadValuesDoNot)
{
    bringUp();
    ASSERT_EQ(MEC_SetModemPara("IP", "3gnet.example-1", ""), mec::Ok);
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"IP\",\"3gnet.example-1\",\"\",0,0");
    ASSERT_EQ(MEC_SetModemPara("PPP", "", "10.0.0.17"), mec::Ok);
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"PPP\",\"\",\"10.0.0.17\",0,0");
    ASSERT_EQ(MEC_SetModemPara(nullptr, nullptr, nullptr), mec::Ok);
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"IP\",\"\",\"\",0,0");

    const std::string longApn(101, 'a');
    struct Case {
        const char *type, *apn, *address;
    } const refused[] = {
        {"IP", "net\";+CFUN=0", ""}, {"IPV6", "net", ""}, {"IP", "net", "300.1.1.1"},
        {"IP", "net", "1.2.3"},      {"IP", "net", "1.2.3.4.5"}, {"IP", longApn.c_str(), ""},
    };
    for (const Case& c : refused)
        EXPECT_EQ(MEC_SetModemPara(c.type, c.apn, c.address), mec::BadArgument) << c.apn << " " << c.address;
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"IP\",\"\",\"\",0,0") << "nothing refused reached the card";
}

}  // namespace
