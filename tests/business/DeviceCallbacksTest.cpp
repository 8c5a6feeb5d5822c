#include "business/CardState.h"
#include "business/DeviceCallbacks.h"
#include "business/EventBlocks.h"
#include "business/TBL_base.h"
#include "device/MecApi.h"
#include "MessageCatcher.h"
#include "TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The callbacks post to the registered window of a started root.
class CallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        RegisterAppWindow(&window, 0);
        SetSpnText("");
        SetRoaming(false);
    }
    void TearDown() override
    {
        RegisterAppWindow(&window, 1);
        ShutdownBusinessLayer();
    }
    TempFolder dir; // no card.ini here: the library starts without a card
    MessageCatcher window;
};

TEST_F(CallbacksTest, CardComingAndGoing)
{
    for (std::uint8_t type : {0, 3, 255})
        onMeStateChanged(type);
    EXPECT_TRUE(window.deliver().empty()) << "other event types post nothing";
    onMeStateChanged(1);
    onMeStateChanged(2);
    const auto& got = window.deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, 1125u);
    EXPECT_EQ(got[0].wParam, Detected);
    EXPECT_EQ(got[1].wParam, NotDetected);
}

ZdonRecord record(const char* name, const char* roaming = "ROAM_OFF")
{
    ZdonRecord r{};
    std::strcpy(r.operatorName, name);
    std::strcpy(r.domain, "CS_PS");
    std::strcpy(r.roaming, roaming);
    return r;
}

TEST_F(CallbacksTest, ServiceProviderNameReplacesTheOperatorOnlyAtHome)
{
    window.probe = [](WindowMessage& m) { return blockText(m.block<ZdonRecord>()->operatorName); };
    struct Case {
        const char* name;
        const char* spn;
        bool roaming;
        const char* shown;
        const char* reported = "ROAM_OFF";
    } const cases[] = {
        {"CHN-UNICOM", "China Unicom", false, "China Unicom"},
        {"CHN-UNICOM", "China Unicom", true, "CHN-UNICOM"}, // roaming: the network's name
        {"Not Found", "China Unicom", false, "Not Found"},
        {"", "China Unicom", false, ""},
        {"CHN-UNICOM", "", false, "CHN-UNICOM"},
        // The report itself roams (another network chosen by hand) while the
        // window's flag still holds what the SIM's acceptance found.
        {"China Mobile", "China Unicom", false, "China Mobile", "ROAM_ON"},
        // Cut to the 67 bytes the field holds before its NUL.
        {"X", "A provider name much longer than the sixty-seven bytes an operator field holds", false,
         "A provider name much longer than the sixty-seven bytes an operator "},
    };
    for (const Case& c : cases) {
        SetSpnText(c.spn);
        SetRoaming(c.roaming);
        const ZdonRecord r = record(c.name, c.reported);
        onZdonNotify(&r);
    }
    const auto& got = window.deliver();
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, 1529u);
        EXPECT_EQ(got[i].text, cases[i].shown) << cases[i].name << " / " << cases[i].spn;
    }
}

TEST_F(CallbacksTest, ReportAndFlashBlocksAreCutToTheirFields)
{
    const std::string number40(40, '1');
    const std::string time30 = "2026-12-12 13:45:00 +08:00 xxx";
    onSmsSendReportArrive(0, number40.c_str(), time30.c_str());
    const std::string text200(200, 'x');
    onSmsArriveClass0("+8613912345678", text200.c_str());
    // A Chinese text cut at 160 bytes keeps whole characters: 53 of them.
    std::string chinese;
    for (int i = 0; i < 60; ++i)
        chinese += "\xE4\xB8\xAD";
    onSmsArriveClass0("10010", chinese.c_str());

    window.probe = [](WindowMessage& m) {
        if (auto* report = m.block<DeliveryReportBlock>())
            return blockText(report->number) + "|" + blockText(report->time) + "|" + std::to_string(report->result);
        auto* flash = m.block<FlashMessageBlock>();
        return blockText(flash->number) + "|" + blockText(flash->text);
    };
    const auto& got = window.deliver();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 1526u);
    EXPECT_EQ(got[0].text, std::string(32, '1') + "|" + time30.substr(0, 24) + "|0");
    EXPECT_EQ(got[1].message, 1533u);
    EXPECT_EQ(got[1].text, "+8613912345678|" + std::string(160, 'x'));
    EXPECT_EQ(got[2].text, "10010|" + chinese.substr(0, 159));
}

TEST_F(CallbacksTest, NumberAndNetworkTypeTexts)
{
    onCallCallComing("+447700900123");
    onZpasNotify("HSDPA");
    window.probe = [](WindowMessage& m) { return *m.block<std::string>(); };
    window.deliver();
    onCallCallComing(nullptr);
    const auto& got = window.deliver();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 1527u);
    EXPECT_EQ(got[0].text, "+447700900123");
    EXPECT_EQ(got[1].message, 1528u);
    EXPECT_EQ(got[1].text, "HSDPA");
    EXPECT_EQ(got[2].text, "");
}

// Rings the window has not seen yet are one message, with the latest caller.
TEST_F(CallbacksTest, CallersTheWindowHasNotSeenMergeIntoTheLatest)
{
    for (int i = 0; i < 500; ++i)
        onCallCallComing(("+86139000" + std::to_string(10000 + i)).c_str());
    window.probe = [](WindowMessage& m) { return *m.block<std::string>(); };
    const auto& got = window.deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 1527u);
    EXPECT_EQ(got[0].text, "+8613900010499");
}

TEST_F(CallbacksTest, NothingIsPostedToAForgottenWindow)
{
    RegisterAppWindow(&window, 1);
    onMeStateChanged(1);
    onZpasNotify("GSM");
    EXPECT_TRUE(window.deliver().empty());
}

} // namespace
