#include "platform/dialup/PppdDialer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dialup;
using namespace std::chrono_literals;

namespace {

constexpr auto generous = 10s;

// What the dialer reported, in order, with a bounded wait for the next.
class Recorder : public DialListener {
public:
    void dialFinished(bool connected, int error) override
    {
        add("dialFinished " + std::to_string(connected) + " " + std::to_string(error));
    }
    void hangUpDone(int result) override { add("hangUpDone " + std::to_string(result)); }
    void connectionLost() override { add("connectionLost"); }

    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, generous, [&] { return events_.size() >= count; });
    }
    std::vector<std::string> events()
    {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void add(const std::string& event)
    {
        {
            const std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Polls for a condition the stand-in makes true, up to the generous bound.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool processGone(pid_t pid)
{
    int status = 0;
    const bool notAChild = ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
    const bool noProcess = ::kill(pid, 0) < 0 && errno == ESRCH;
    return notAChild && noProcess;
}

std::string dialString(int connected, int error)
{
    return "dialFinished " + std::to_string(connected) + " " + std::to_string(error);
}

class PppdDialerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        fs::create_directories(root_ / "control");
        fs::create_directories(root_ / "sys");
        settings_.sysfsRoot = (root_ / "sys").string();
        settings_.folder = (root_ / "ppp").string();
        settings_.pppd = FAKE_PPPD_PATH;
        ::setenv("FAKE_PPPD_CONTROL", (root_ / "control").c_str(), 1);
        ::setenv("FAKE_PPPD_SYSFS", settings_.sysfsRoot.c_str(), 1);
        entry_.name = "Internet";
        entry_.number = "*99#";
        entry_.user = "web";
        entry_.password = "pw-only-in-the-file";
    }
    void TearDown() override { ::unsetenv("FAKE_PPPD_MODE"); }

    void mode(const char* m) { ::setenv("FAKE_PPPD_MODE", m, 1); }

    std::unique_ptr<PppdDialer> dialer()
    {
        auto d = std::make_unique<PppdDialer>(settings_);
        EXPECT_EQ(d->writeEntry(entry_, {"/dev/ttyUSB0", "/dev/ttyUSB0"}), NoError);
        return d;
    }

    pid_t childPid()
    {
        const fs::path file = root_ / "control/pid";
        EXPECT_TRUE(eventually([&] { return fs::exists(file); }));
        pid_t pid = -1;
        std::ifstream(file) >> pid;
        return pid;
    }

    void control(const std::string& name, const std::string& text = {})
    {
        const fs::path temporary = root_ / "control" / (name + ".new");
        std::ofstream(temporary) << text;
        fs::rename(temporary, root_ / "control" / name);
    }

    QTemporaryDir dir_;
    fs::path root_;
    PppdSettings settings_;
    DialEntry entry_;
    Recorder listener_;
};

TEST_F(PppdDialerTest, DialsCountsTrafficAndHangsUp)
{
    auto d = dialer();
    TrafficCounters c;
    EXPECT_FALSE(d->counters(&c)) << "no connection, no counters";
    ASSERT_EQ(d->dial(entry_, &listener_), NoError);
    const pid_t pid = childPid();
    ASSERT_TRUE(listener_.waitFor(1));
    EXPECT_EQ(listener_.events().front(), dialString(1, NoError));
    EXPECT_EQ(d->status(), LinkStatus::Connected);

    // The password reached pppd through the options file only.
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::stringstream args;
    args << cmdline.rdbuf();
    EXPECT_NE(args.str().find("nodetach"), std::string::npos);
    EXPECT_EQ(args.str().find(entry_.password), std::string::npos);

    ASSERT_TRUE(d->counters(&c));
    EXPECT_EQ(c.sent, 100u);
    EXPECT_EQ(c.received, 200u);
    d->clearCounters();
    ASSERT_TRUE(d->counters(&c));
    EXPECT_EQ(c.sent, 0u);
    EXPECT_EQ(c.received, 0u);
    control("traffic", "1500 3000");
    EXPECT_TRUE(eventually([&] { return d->counters(&c) && c.sent == 1500 && c.received == 3000; }))
        << c.sent << " " << c.received;

    d->hangUp();
    ASSERT_TRUE(listener_.waitFor(2));
    EXPECT_EQ(listener_.events(), (std::vector<std::string>{dialString(1, NoError), "hangUpDone 0"}));
    EXPECT_EQ(d->status(), LinkStatus::NoConnection);
    EXPECT_FALSE(d->counters(&c));
    EXPECT_TRUE(processGone(pid));

    // The port is free again: the next dial starts.
    fs::remove(root_ / "control/pid");
    ASSERT_EQ(d->dial(entry_, &listener_), NoError);
    ASSERT_TRUE(listener_.waitFor(3));
    EXPECT_EQ(listener_.events().back(), dialString(1, NoError));
}

TEST_F(PppdDialerTest, AFailedDialReportsPppdsExitStatus)
{
    struct Case {
        const char* mode;
        bool chap;
        int error;
    };
    for (const Case& c : {Case{"auth-fail", false, AuthFailed}, Case{"auth-fail", true, AuthFailed},
                          Case{"script-fail", false, NoAnswer}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.chap ? " chap" : " pap"));
        mode(c.mode);
        entry_.chap = c.chap;
        fs::remove(root_ / "control/pid");
        Recorder listener;
        auto d = dialer();
        ASSERT_EQ(d->dial(entry_, &listener), NoError);
        const pid_t pid = childPid();
        ASSERT_TRUE(listener.waitFor(1));
        EXPECT_EQ(listener.events(), std::vector<std::string>{dialString(0, c.error)});
        EXPECT_EQ(d->status(), LinkStatus::NoConnection);
        EXPECT_TRUE(processGone(pid));
    }
}

TEST_F(PppdDialerTest, ADroppedLineIsReportedOnce)
{
    auto d = dialer();
    ASSERT_EQ(d->dial(entry_, &listener_), NoError);
    const pid_t pid = childPid();
    ASSERT_TRUE(listener_.waitFor(1));
    control("hangup");
    ASSERT_TRUE(listener_.waitFor(2));
    EXPECT_EQ(listener_.events(), (std::vector<std::string>{dialString(1, NoError), "connectionLost"}));
    EXPECT_EQ(d->status(), LinkStatus::NoConnection);
    EXPECT_TRUE(processGone(pid));

    // A hang-up after the drop ends nothing but still answers.
    d->hangUp();
    ASSERT_TRUE(listener_.waitFor(3));
    EXPECT_EQ(listener_.events().back(), "hangUpDone 0");
}

TEST_F(PppdDialerTest, HangingUpCancelsADial)
{
    mode("dial-forever");
    auto d = dialer();
    ASSERT_EQ(d->dial(entry_, &listener_), NoError);
    const pid_t pid = childPid();
    EXPECT_EQ(d->status(), LinkStatus::Connecting);
    EXPECT_EQ(d->dial(entry_, &listener_), PortUnavailable) << "one pppd at a time";
    d->hangUp();
    ASSERT_TRUE(listener_.waitFor(1));
    EXPECT_EQ(listener_.events(), std::vector<std::string>{"hangUpDone 0"});
    EXPECT_TRUE(processGone(pid));
}

TEST_F(PppdDialerTest, DestroyingTheDialerEndsPppd)
{
    // A pppd that ends on SIGTERM, and one that has to be killed.
    for (const char* m : {"dial-forever", "stubborn"}) {
        SCOPED_TRACE(m);
        mode(m);
        fs::remove(root_ / "control/pid");
        settings_.termWait = 300ms;
        Recorder listener;
        auto d = dialer();
        ASSERT_EQ(d->dial(entry_, &listener), NoError);
        const pid_t pid = childPid();
        const auto start = std::chrono::steady_clock::now();
        d.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, generous);
        EXPECT_TRUE(processGone(pid));
        EXPECT_TRUE(listener.events().empty()) << "a closing dialer reports nothing";
    }
}

TEST_F(PppdDialerTest, DialRefusals)
{
    PppdDialer d(settings_);
    EXPECT_EQ(d.dial(entry_, &listener_), BadEntry) << "no entry written";
    ASSERT_EQ(d.writeEntry(entry_, {"/dev/ttyUSB0", "/dev/ttyUSB0"}), NoError);
    EXPECT_TRUE(d.deleteEntry(entry_.name));
    EXPECT_EQ(d.dial(entry_, &listener_), BadEntry) << "entry deleted";

    settings_.pppd = (root_ / "no-such-pppd").string();
    PppdDialer missing(settings_);
    ASSERT_EQ(missing.writeEntry(entry_, {"/dev/ttyUSB0", "/dev/ttyUSB0"}), NoError);
    EXPECT_EQ(missing.dial(entry_, &listener_), NoDialer);
    EXPECT_EQ(missing.status(), LinkStatus::NoConnection);
    missing.hangUp();  // harmless with nothing up
    EXPECT_FALSE(missing.adoptActiveConnection());
    EXPECT_TRUE(listener_.events().empty());
}

TEST(DialErrors, PppdExitStatusesAndTexts)
{
    const std::vector<std::pair<int, DialError>> exits = {
        {0, NoError}, {1, InternalError}, {2, NotPermitted}, {3, NotPermitted}, {4, NoDialer},
        {5, Cancelled}, {6, PortUnavailable}, {7, PortUnavailable}, {8, NoAnswer}, {9, InternalError},
        {10, NegotiationFailed}, {11, AuthFailed}, {12, LinkFailed}, {13, LinkFailed}, {14, InternalError},
        {15, LinkFailed}, {16, HungUp}, {17, NegotiationFailed}, {18, InternalError}, {19, AuthFailed},
        {20, InternalError}, {21, InternalError}, {-1, InternalError}, {255, InternalError},
    };
    for (const auto& [status, error] : exits)
        EXPECT_EQ(fromPppdExit(status), error) << "exit " << status;
    for (int code = NoDialer; code <= LinkFailed; ++code)
        EXPECT_FALSE(dialErrorText(code).empty()) << code;
    EXPECT_TRUE(dialErrorText(NoError).empty());
    EXPECT_TRUE(dialErrorText(99).empty());
    EXPECT_EQ(PppdDialer(PppdSettings{}).errorText(AuthFailed), dialErrorText(AuthFailed));
}

}  // namespace
