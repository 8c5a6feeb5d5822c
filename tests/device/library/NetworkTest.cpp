/*
 * Drives the virtual card through the fixture's control channel and checks what the library makes
 * of it: registration changes arriving at the callbacks recorded in CallbackLog, synchronous reads
 * of the network and operator records, packet context 1 as written by +CGDCONT, and its
 * credentials as written by +CGAUTH. Callbacks arrive on another thread, so the tests copy the log
 * under its lock and poll with waitFor instead of reading once. Each test calls bringUp before it
 * changes the card. Refused arguments are checked against the card's own state, which must be left
 * as it was.
 */
#include "LibraryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using NetworkEvents = LibraryTest;

struct Snapshot {
    // Copies of the three callback histories, so a predicate can inspect them after the log's lock
    // is released.
    std::vector<std::string> types, operators, roaming;
};

Snapshot snapshot()
{
    auto& log = CallbackLog::instance();
    // Callbacks append to these vectors from the library's thread, so every read takes the log's
    // lock.
    std::lock_guard guard(log.lock);
    return {log.networkTypes, log.operators, log.roaming};
}

TEST_F(NetworkEvents, RegistrationChangesReachTheCallbacks)
{
    bringUp();
    // Emptied after bringUp, so back() reflects only the events caused by this test's own
    // commands.
    CallbackLog::instance().clear();

    // rfind("OK", 0) == 0 checks that the control reply starts with OK and allows text after it.
    ASSERT_EQ(control("network roaming").rfind("OK", 0), 0u);
    // The empty() check comes first because back() on an empty vector is undefined while the
    // callback has not arrived yet.
    ASSERT_TRUE(waitFor([] { const auto s = snapshot(); return !s.roaming.empty() && s.roaming.back() == "ROAM_ON"; }));
    // Read once, without waiting: the operator callback must already have been recorded by the
    // time the roaming one matched.
    EXPECT_EQ(snapshot().operators.back(), "China Unicom");

    ASSERT_EQ(control("network none").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { const auto s = snapshot(); return !s.types.empty() && s.types.back() == "No Service"; }));
    // Losing service also clears the operator, which is then reported as "Not Found".
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.operators.empty() && s.operators.back() == "Not Found"; }));

    ASSERT_EQ(control("network home umts").rfind("OK", 0), 0u);
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.types.empty() && s.types.back() == "UMTS"; }));
    EXPECT_TRUE(waitFor([] { const auto s = snapshot(); return !s.roaming.empty() && s.roaming.back() == "ROAM_OFF"; }));
}

TEST_F(NetworkEvents, SynchronousReadsFollowTheNetwork)
{
    bringUp();
    ASSERT_EQ(control("network limited").rfind("OK", 0), 0u);
    // A fixed record: the network type text at its start and a domain byte at
    // MecNetworkDomainOffset.
    char network[MecNetworkRecordSize];
    ASSERT_EQ(MEC_GetNetworkPara(network), mec::Ok);
    EXPECT_STREQ(network, "Limited Service");
    // Cast because char may be signed; 255 is the domain byte that Registration gives when neither
    // domain is registered.
    EXPECT_EQ(static_cast<unsigned char>(network[MecNetworkDomainOffset]), 255);

    ASSERT_EQ(control("network roaming").rfind("OK", 0), 0u);
    char zdon[MecOperatorRecordSize];
    ASSERT_EQ(MEC_GetZdonPara(zdon), mec::Ok);
    // The roaming text sits at MecOperatorRoamingOffset inside the operator record, not at its
    // start.
    EXPECT_STREQ(zdon + MecOperatorRoamingOffset, "ROAM_ON");
}

} // namespace

namespace {

using PacketContext = LibraryTest;

// Asks the card for every context and keeps the line matched by "+CGDCONT: 1,"; returns an empty
// string when context 1 is not listed.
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
    // Null arguments reset context 1 to type IP with an empty APN and address.
    ASSERT_EQ(MEC_SetModemPara(nullptr, nullptr, nullptr), mec::Ok);
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"IP\",\"\",\"\",0,0");

    // 101 characters, which is refused for its length.
    const std::string longApn(101, 'a');
    struct Case {
        // Refused cases: a quote that would end the APN and add a command, an unknown type, an
        // octet above 255, too few octets, too many octets, and the over-long APN.
        const char *type, *apn, *address;
    } const refused[] = {
        {"IP", "net\";+CFUN=0", ""}, {"IPV6", "net", ""}, {"IP", "net", "300.1.1.1"},
        {"IP", "net", "1.2.3"},      {"IP", "net", "1.2.3.4.5"}, {"IP", longApn.c_str(), ""},
    };
    for (const Case& c : refused)
        EXPECT_EQ(MEC_SetModemPara(c.type, c.apn, c.address), mec::BadArgument) << c.apn << " " << c.address;
    // Context 1 still holds the defaults written by the null call, so no refused call reached the
    // card.
    EXPECT_EQ(contextOne(), "+CGDCONT: 1,\"IP\",\"\",\"\",0,0") << "nothing refused reached the card";
}

// What the card holds of context 1's authentication: protocol, user name and
// password, from the virtual card's state summary.
QJsonArray authOne(const std::string& reply)
{
    // The state reply carries text before its JSON, so parsing starts at the first '{'; the reply
    // must contain one, or substr throws.
    const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    // A missing "auth" entry or context key gives an empty array.
    return state.value("auth").toObject().value("1").toArray();
}

std::string authLine()
{
    const at::AtResult r = DeviceLibrary::instance().run({.text = "AT+CGAUTH?", .prefixes = {"+CGAUTH:"}});
    const std::string* line = r.line("+CGAUTH: 1,");
    return line ? *line : std::string();
}

TEST_F(PacketContext, CredentialsReachContextOneWhereTheCardTakesThem)
{
    bringUp();
    // The password holds ';' and a backslash, which must reach the card unchanged rather than be
    // refused.
    ASSERT_EQ(MEC_SetModemAuth(1, "user@example", "se;cr\\et"), mec::Ok);
    EXPECT_EQ(authOne(control("state")), (QJsonArray{1, "user@example", "se;cr\\et"})) << "the text arrives as it was";
    // The read-back line carries only the protocol and user, so the password is checked through
    // the card's state instead.
    EXPECT_EQ(authLine(), "+CGAUTH: 1,1,\"user@example\"") << "no password read back";
    ASSERT_EQ(MEC_SetModemAuth(2, "u2", ""), mec::Ok);
    EXPECT_EQ(authOne(control("state")), (QJsonArray{2, "u2", ""}));
    // Protocol 0 with null texts; only the protocol is compared, since the texts may be stored as
    // anything.
    ASSERT_EQ(MEC_SetModemAuth(0, nullptr, nullptr), mec::Ok);
    EXPECT_EQ(authOne(control("state")).at(0).toInt(), 0);

    // Known credentials, so the final check can show that none of the refused calls overwrote
    // them.
    ASSERT_EQ(MEC_SetModemAuth(1, "kept", "pw"), mec::Ok);
    const std::string longText(101, 'a');
    struct Case {
        std::uint8_t auth;
        // Refused: protocol 3, a quote in the user or password, CR LF followed by a command,
        // Ctrl-Z (0x1a), and 101-character texts.
        const char *user, *password;
    } const refused[] = {
        {3, "u", "p"},         {1, "u\"", "p"},          {1, "u", "p\"w"},
        {1, "u", "p\r\nATH"}, {2, "u\x1a", "p"},        {1, longText.c_str(), "p"},
        {1, "u", longText.c_str()},
    };
    for (const Case& c : refused)
        EXPECT_EQ(MEC_SetModemAuth(c.auth, c.user, c.password), mec::BadArgument) << c.user << " " << c.password;
    EXPECT_EQ(authOne(control("state")), (QJsonArray{1, "kept", "pw"})) << "nothing refused reached the card";

    // A card without +CGAUTH answers ERROR to it.
    ASSERT_EQ(control("fault error +CGAUTH="), "OK");
    // With +CGAUTH= answered by plain ERROR, the library reports NotSupported rather than a
    // failure.
    EXPECT_EQ(MEC_SetModemAuth(1, "u", "p"), mec::NotSupported);
    EXPECT_EQ(MEC_SetModemPara("IP", "", ""), mec::Ok) << "the packet context still works";
}

}  // namespace
