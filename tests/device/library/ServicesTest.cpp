// Supplementary services through the library against the virtual card over
// its pty: forwarding, barring with its password, call waiting and the
// presentation of our own number; arguments refused before anything is
// sent, the network's refusals as one code.

#include "LibraryFixture.h"

#include <QJsonDocument>

#include <cstring>

namespace {

// Seeds the virtual card's supplementary services through its scenario, reads them back from the
// card's state, and builds the command structs that the library takes.
class Services : public LibraryTest {
protected:
    QJsonObject scenarioChanges() const override
    {
        // The barring password is 1357, CLIR is 0 with provisioning 3, incoming barring AI is on,
        // and one forwarding entry exists for reason 3, class 2, to "777".
        return {{"services", QJsonObject{{"barringPassword", "1357"},
                                         {"clir", 0},
                                         {"clirProvisioning", 3},
                                         {"barring", QJsonObject{{"AI", 1}}},
                                         {"forwarding", QJsonArray{QJsonObject{{"reason", 3},
                                                                               {"class", 2},
                                                                               {"number", "777"}}}}}}};
    }

    QJsonObject services()
    {
        const std::string reply = control("state");
        // The state reply has text before its JSON, so parsing starts at the first '{'; a missing
        // "services" gives an empty object.
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()["services"]
            .toObject();
    }

    static MEC_CALL_FORWARD_CMD forwarding(std::uint32_t reason, std::uint32_t mode, const char* number)
    {
        // Zero-initialised and copied with size - 1, so the last byte of each text field stays NUL
        // even when the source is longer.
        MEC_CALL_FORWARD_CMD command{};
        command.reason = reason;
        command.mode = mode;
        std::strncpy(command.number, number, sizeof command.number - 1);
        return command;
    }

    static MEC_CALL_BARRING_CMD barring(const char* facility, std::uint32_t mode, const char* password)
    {
        MEC_CALL_BARRING_CMD command{};
        std::strncpy(command.facility, facility, sizeof command.facility - 1);
        command.mode = mode;
        std::strncpy(command.password, password, sizeof command.password - 1);
        return command;
    }
};

TEST_F(Services, ForwardingIsRegisteredReadAndErased)
{
    bringUp();
    MEC_CALL_FORWARD_INFO info;
    // Filled with 0x55, so any field the call leaves unwritten would show; the status of 0 and the
    // empty number prove they were written.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(MEC_GetCallForwardSet(1, &info), mec::Ok);
    EXPECT_EQ(info.status, 0u);
    EXPECT_STREQ(info.number, "");

    MEC_CALL_FORWARD_INFO result;
    // Reason 1, mode 3 registers the forwarding; the card stores it under key "1,1", that is
    // reason 1, class 1.
    ASSERT_EQ(MEC_SetCallForwardCmd(forwarding(1, 3, "+8613800138000"), &result), mec::Ok);
    EXPECT_EQ(result.status, 1u);
    EXPECT_EQ(services()["forwarding"].toObject()["1,1"].toString(), "+8613800138000");
    ASSERT_EQ(MEC_GetCallForwardSet(1, &info), mec::Ok);
    EXPECT_EQ(info.status, 1u);
    EXPECT_EQ(info.classx, 1u);
    EXPECT_STREQ(info.number, "+8613800138000");

    // Data forwarding of the scenario is not voice forwarding, and stays.
    ASSERT_EQ(MEC_GetCallForwardSet(3, &info), mec::Ok);
    EXPECT_EQ(info.status, 0u);
    // Mode 4 erases the forwarding, and a null result pointer is accepted.
    ASSERT_EQ(MEC_SetCallForwardCmd(forwarding(1, 4, ""), nullptr), mec::Ok);
    ASSERT_EQ(MEC_GetCallForwardSet(1, &info), mec::Ok);
    EXPECT_EQ(info.status, 0u);
    // Only the scenario's entry for reason 3, class 2 remains.
    EXPECT_EQ(services()["forwarding"].toObject(), (QJsonObject{{"3,2", "777"}}));
}

TEST_F(Services, BadArgumentsAreRefusedBeforeAnythingIsSent)
{
    bringUp();
    const std::size_t before = commandsSent();
    MEC_CALL_FORWARD_INFO info{};
    std::uint32_t status = 9;
    // 27 digits, one more than the 26 accepted at the end of this test.
    const std::string tooLong(27, '1');
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(1, 3, tooLong.c_str()), &info), mec::BadArgument);
    // Registering (mode 3) needs a number, while erasing (mode 4) takes an empty one.
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(1, 3, ""), &info), mec::BadArgument);
    // A '+' is refused inside the number; a leading one is accepted, as in the previous test.
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(1, 3, "12+3"), &info), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(1, 3, "1\";+CFUN=0"), &info), mec::BadArgument);
    // Reason 6 is refused, as is mode 2 with a number; the query with reason 6 or a null result is
    // refused too.
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(6, 4, ""), &info), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(1, 2, "123"), &info), mec::BadArgument);
    EXPECT_EQ(MEC_GetCallForwardSet(6, &info), mec::BadArgument);
    EXPECT_EQ(MEC_GetCallForwardSet(1, nullptr), mec::BadArgument);
    // "SC" is refused as a barring facility, and so is "PN" below.
    EXPECT_EQ(MEC_GetCallBarringCmd("SC", &status), mec::BadArgument);
    EXPECT_EQ(MEC_GetCallBarringCmd(nullptr, &status), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("PN", 1, "1357"), &status), mec::BadArgument);
    // Passwords that are not 4 digits are refused: "135", "135a" and the empty one; mode 2 is
    // refused as well.
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("OI", 1, "135"), &status), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("OI", 1, "135a"), &status), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("OI", 1, ""), &status), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("OI", 2, "1357"), &status), mec::BadArgument);
    EXPECT_EQ(MEC_CallerModeSetCmd(2), mec::BadArgument);
    EXPECT_EQ(MEC_SetCallWaiting(2), mec::BadArgument);
    // The status stays 9, so no refused call wrote to it.
    EXPECT_EQ(status, 9u);
    EXPECT_EQ(commandsSent(), before);

    // A full 26 digits pass.
    EXPECT_EQ(MEC_SetCallForwardCmd(forwarding(2, 3, std::string(26, '9').c_str()), &info), mec::Ok);
}

TEST_F(Services, BarringWithTheRightPasswordAndNotWithAWrongOne)
{
    bringUp();
    std::uint32_t status = 9;
    ASSERT_EQ(MEC_GetCallBarringCmd("OI", &status), mec::Ok);
    EXPECT_EQ(status, 0u);
    // The wrong password is refused, and the card's barring stays as seeded.
    EXPECT_EQ(MEC_SetCallBarringCmd(barring("OI", 1, "0000"), &status), mec::ServiceRefused);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(services()["barring"].toObject(), (QJsonObject{{"AI", 1}}));
    ASSERT_EQ(MEC_SetCallBarringCmd(barring("OI", 1, "1357"), &status), mec::Ok);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(MEC_GetCallBarringCmd("OI", &status), mec::Ok);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(MEC_GetCallBarringCmd("AI", &status), mec::Ok);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(MEC_SetCallBarringCmd(barring("AI", 0, "1357"), &status), mec::Ok);
    // Clearing AI leaves OI as the only active barring.
    EXPECT_EQ(services()["barring"].toObject(), (QJsonObject{{"OI", 1}}));
}

TEST_F(Services, CallWaitingAndNumberPresentation)
{
    bringUp();
    std::uint32_t state = 9;
    ASSERT_EQ(MEC_GetCallWaiting(&state), mec::Ok);
    // Call waiting starts on.
    EXPECT_EQ(state, 1u);
    ASSERT_EQ(MEC_SetCallWaiting(0), mec::Ok);
    EXPECT_EQ(services()["waiting"].toInt(), 0);
    ASSERT_EQ(MEC_GetCallWaiting(&state), mec::Ok);
    EXPECT_EQ(state, 0u);
    ASSERT_EQ(MEC_SetCallWaiting(1), mec::Ok);
    ASSERT_EQ(MEC_GetCallWaiting(&state), mec::Ok);
    EXPECT_EQ(state, 1u);

    // The scenario withholds the number by default (m 3).
    std::uint32_t mode = 9;
    ASSERT_EQ(MEC_GetCallerListMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 0u);
    ASSERT_EQ(MEC_CallerModeSetCmd(1), mec::Ok);
    // Library mode 1 is stored as the pair [2, 3]: the first value becomes 2 and provisioning
    // stays 3.
    EXPECT_EQ(services()["clir"].toArray(), (QJsonArray{2, 3}));
    ASSERT_EQ(MEC_GetCallerListMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 1u);
    ASSERT_EQ(MEC_CallerModeSetCmd(0), mec::Ok);
    ASSERT_EQ(MEC_GetCallerListMode(&mode), mec::Ok);
    EXPECT_EQ(mode, 0u);
}

// Each refusal from the card, whatever its error, becomes ServiceRefused; CME 16, which maps to
// WrongPassword in general, is ServiceRefused here too.
TEST_F(Services, EveryRefusalIsOneCode)
{
    bringUp();
    std::uint32_t value = 9;
    MEC_CALL_FORWARD_INFO info{};
    const struct {
        const char* fault;
        MecCode code;
    } cases[] = {
        {"fault error +CCFC= cme 30", mec::ServiceRefused},
        {"fault error +CCFC=", mec::ServiceRefused},
        {"fault error +CCFC= cme 16", mec::ServiceRefused},
    };
    for (const auto& c : cases) {
        // Cleared before each case so that only one fault is active.
        ASSERT_EQ(control("fault clear"), "OK");
        ASSERT_EQ(control(c.fault).rfind("OK", 0), 0u) << c.fault;
        EXPECT_EQ(MEC_GetCallForwardSet(0, &info), c.code) << c.fault;
    }
    ASSERT_EQ(control("fault clear"), "OK");
    // With no network, every service query is refused, and value keeps its 9.
    ASSERT_EQ(control("network none").rfind("OK", 0), 0u);
    EXPECT_EQ(MEC_GetCallBarringCmd("AO", &value), mec::ServiceRefused);
    EXPECT_EQ(MEC_GetCallWaiting(&value), mec::ServiceRefused);
    EXPECT_EQ(MEC_GetCallerListMode(&value), mec::ServiceRefused);
    EXPECT_EQ(value, 9u);
}

// A card that names no class, or every class as 255, in its forwarding answer.
class ForwardingClassQuirk : public Services, public ::testing::WithParamInterface<const char*> {
protected:
    QJsonObject scenarioChanges() const override
    {
        // Starts from the Services scenario, so the seeded services remain, and adds the
        // forwarding class quirk.
        QJsonObject changes = Services::scenarioChanges();
        changes["quirks"] = QJsonObject{{"forwardingClass", GetParam()}};
        return changes;
    }
};

TEST_P(ForwardingClassQuirk, VoiceForwardingIsStillRead)
{
    bringUp();
    MEC_CALL_FORWARD_INFO info{};
    // Whether the card gives the class, gives 255 or omits it, reason 0 first reads as not active
    // and then as the number just registered.
    ASSERT_EQ(MEC_GetCallForwardSet(0, &info), mec::Ok);
    EXPECT_EQ(info.status, 0u);
    ASSERT_EQ(MEC_SetCallForwardCmd(forwarding(0, 3, "0123"), nullptr), mec::Ok);
    ASSERT_EQ(MEC_GetCallForwardSet(0, &info), mec::Ok);
    EXPECT_EQ(info.status, 1u);
    EXPECT_STREQ(info.number, "0123");
}

INSTANTIATE_TEST_SUITE_P(Cards, ForwardingClassQuirk, ::testing::Values("given", "255", "omitted"));

}  // namespace
