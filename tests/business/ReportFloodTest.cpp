// A card that floods the program with reports, through the real library and
// the business layer's callbacks, on the virtual card: what reaches the
// window stays bounded whatever the count of reports, and carries the
// latest state. Counts, not times: the flood's lines are all read before
// the window's messages are looked at.

#include "LibraryFixture.h"
#include "LogCapture.h"
#include "MessageCatcher.h"
#include "business/TBL_base.h"
#include "device/DeviceLibrary.h"
#include "device/MecCodes.h"
#include "platform/WindowMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace std::chrono_literals;

// Far fewer than a flood leaves in a queue without bounds: the business
// layer's own messages and one per kind of report at most.
constexpr std::size_t kFewMessages = 8;

class ReportFlood : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QJsonObject menus{{"*100#", QJsonObject{{"text", "Your balance is 12.50 CNY."}}}};
        useVirtualCard(dir, {{"sim", QJsonObject{{"pinEnabled", false}}},
                             {"ussd", QJsonObject{{"answerMs", 5}, {"codes", menus}}}});
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        RegisterAppWindow(&window, 0);
        bringUpCard();
        window.deliver();
        window.caught.clear();
    }
    void TearDown() override
    {
        RegisterAppWindow(&window, 1);
        ShutdownBusinessLayer();
    }

    static at::AtEngine& engine() { return DeviceLibrary::instance().engine(); }
    static std::size_t linesRead()
    {
        const at::AtEngine::Stats s = engine().stats();
        return s.urcs + s.unhandled;
    }
    // Starts the flood and returns once the library has read all of it and
    // handled what it kept.
    void flood(const std::string& kind, std::size_t count)
    {
        const std::size_t before = linesRead();
        ASSERT_EQ(cardControl("fault flood " + kind + " " + std::to_string(count)), "OK");
        ASSERT_TRUE(waitFor([&] { return linesRead() >= before + count; }, 30000))
            << linesRead() - before << " of " << count;
        ASSERT_TRUE(engine().waitForCallbacks(5000ms));
    }
    std::vector<CaughtMessage> delivered(unsigned message)
    {
        std::vector<CaughtMessage> out;
        for (const CaughtMessage& m : window.deliver())
            if (m.message == message)
                out.push_back(m);
        window.caught.clear();
        return out;
    }

    TempFolder dir;
    MessageCatcher window;
};

TEST_F(ReportFlood, CallReportsReachTheWindowAsOneMessageWithTheLatestCaller)
{
    window.probe = [](WindowMessage& m) {
        const std::string* number = m.block<std::string>();
        return number ? *number : std::string();
    };
    const struct {
        const char* kind;
        std::size_t count;
        const char* latest;  // the caller the window is told of last
    } cases[] = {
        // Rings before any caller line: no number known.
        {"ring", 3000, ""},
        {"clip", 3000, "13900002999"},
        {"ccwa", 3000, "13900002999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        flood(c.kind, c.count);
        // What waits for the window is bounded, whatever the count.
        EXPECT_LE(pendingWindowMessages(), kFewMessages);
        const auto calls = delivered(wm::WM_CALL_INCOMING);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.latest);
    }
    EXPECT_EQ(droppedWindowMessages(), 0u);
}

TEST_F(ReportFlood, AUssdRequestGetsItsOwnAnswerAndOnlyTheLatestUnaskedOneWaits)
{
    window.probe = [](WindowMessage& m) {
        const MEC_USSD_RECORD* r = m.block<MEC_USSD_RECORD>();
        return r ? std::string(r->data, strnlen(r->data, 20)) : std::string();
    };
    flood("cusd", 300);
    EXPECT_LE(pendingWindowMessages(), kFewMessages);
    // The request goes out while the window has not yet seen the flood; its
    // answer is its own, and the answers after it do not take its place.
    const std::size_t before = linesRead();
    ASSERT_EQ(MEC_SendUssdRequest("*100#", 5), mec::Ok);
    ASSERT_TRUE(waitFor([&] { return linesRead() > before; }));
    ASSERT_TRUE(engine().waitForCallbacks(5000ms));
    flood("cusd", 200);
    EXPECT_LE(pendingWindowMessages(), kFewMessages);

    const auto answers = delivered(wm::DevUssdResult);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].text, "flood 299 ..........");
    EXPECT_EQ(answers[1].text, "Your balance is 12.5");
    EXPECT_EQ(answers[2].text, "flood 199 ..........");
}

TEST_F(ReportFlood, BrokenToolkitCommandsAreLoggedAFewTimesWithTheirCount)
{
    LogCapture log;
    const QString kind = QStringLiteral("a SIM toolkit command could not be read");
    const std::size_t droppedBefore = engine().stats().droppedReports;
    flood("cusatp", 2000);
    // A command that reads as hex ends the run: its total is logged.
    ASSERT_EQ(cardControl("stk raw 00"), "OK");
    ASSERT_TRUE(waitFor([&] { return LogCapture::count("datacard.device", "could not be understood") > 0; }));

    // What the event thread left out of a flood never reached the log.
    const std::size_t handled = 2000 - (engine().stats().droppedReports - droppedBefore);
    const int lines = LogCapture::count("datacard.device", kind);
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 6) << LogCapture::lines("datacard.device").join('\n').toStdString();
    EXPECT_EQ(LogCapture::count("datacard.device", kind + ": +CUSATP: \"ZZ0\""), 1);
    EXPECT_EQ(LogCapture::count("datacard.device", kind + ": " + QString::number(handled) + " times in a row"), 1)
        << LogCapture::lines("datacard.device").join('\n').toStdString();
}

} // namespace
