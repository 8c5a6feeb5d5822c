// The dial-up service on the virtual card: dialling its modem port, the
// call's counters through the control socket, hanging up, and the call
// ending under it (the network drops it, the card is pulled out). Over a real
// VirtualCard; the dial's time limit and its cancelling over a pty of the
// test's own that never answers.

#include "platform/dialup/ControlClient.h"
#include "platform/dialup/VirtualDialer.h"

#include "device/virtualcard/VirtualCard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using dialup::LinkStatus;
using Events = std::vector<std::string>;

// Turns dialer callbacks into strings, from whatever thread the dialer calls on; waitFor and
// events share the mutex, so a test can block until a count is reached and then compare the whole
// sequence.
class Recorder : public dialup::DialListener {
public:
    void dialFinished(bool connected, int error) override
    {
        push(connected ? "connected" : "failed " + std::to_string(error));
    }
    void hangUpDone(int result) override { push("hangUpDone " + std::to_string(result)); }
    void connectionLost() override { push("lost"); }

    // True when count events have come within timeout.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex_);
        // The predicate form rechecks after spurious wakeups and returns its value at the
        // deadline, so a batch completed just in time still counts.
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    }
    Events events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void push(std::string event)
    {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        // Notifying after the lock is released lets the woken waiter take it without contending.
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Events events_;
};

// The default scenario with the PIN off (the card registers as it starts)
// and the call's rates at zero, so that counters change only by "data add".
std::string scenario()
{
    QFile file(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
    // A missing file yields an empty scenario text rather than an error here.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject sim = root["sim"].toObject();
    sim["pinEnabled"] = false;
    root["sim"] = sim;
    // Replaces the whole data object, so every other data setting from the file is dropped, not
    // only the rates.
    root["data"] = QJsonObject{{"upRate", 0}, {"downRate", 0}};
    return QJsonDocument(root).toJson().toStdString();
}

// Whether this process holds a descriptor on the pty behind link.
bool holdsPort(const std::string& target)
{
    // Each /proc/self/fd entry is a link to what the descriptor has open; errors go into ec, so a
    // descriptor closing during the scan does not throw.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec).string() == target)
            return true;
    }
    return false;
}

class VirtualDial : public ::testing::Test {
protected:
    void SetUp() override
    {
        virtualcard::Options options;
        options.scenarioText = scenario();
        std::string error;
        ASSERT_TRUE(card.start(options, &error)) << error;
        // Every test starts with the card running, the modem found at card.modemPath() and an
        // entry "Unicom" dialling *99#.
        dialer = std::make_unique<dialup::VirtualDialer>(card.modemPath(), card.controlPath());
        const auto modem = dialer->findModem();
        ASSERT_TRUE(modem);
        EXPECT_EQ(modem->port, card.modemPath());
        entry.name = "Unicom";
        entry.number = "*99#";
        ASSERT_EQ(dialer->writeEntry(entry, *modem), 0);
    }
    void TearDown() override
    {
        dialer.reset();
        card.stop();
    }

    void connect()
    {
        // Counting from the events already recorded lets connect run more than once per test; it
        // demands exactly one new event, "connected".
        const std::size_t before = listener.events().size();
        ASSERT_EQ(dialer->dial(entry, &listener), 0);
        ASSERT_TRUE(listener.waitFor(before + 1));
        ASSERT_EQ(listener.events().size(), before + 1);
        ASSERT_EQ(listener.events().back(), "connected");
        EXPECT_EQ(dialer->status(), LinkStatus::Connected);
    }
    std::string callState()
    {
        const std::string reply = card.control("state");
        // The first three characters of the reply are dropped and the rest parsed as JSON; an
        // unparsable rest yields an empty state string.
        const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3)));
        return doc.object()["data"].toObject()["state"].toString().toStdString();
    }
    // The modem path is a link to the pty slave; its target is what /proc/self/fd shows while the
    // dialer holds the port.
    std::string slave() { return std::filesystem::read_symlink(card.modemPath()).string(); }

    virtualcard::VirtualCard card;
    std::unique_ptr<dialup::VirtualDialer> dialer;
    dialup::DialEntry entry;
    Recorder listener;
};

TEST_F(VirtualDial, DialCountHangUp)
{
    const std::string port = slave();
    connect();
    EXPECT_EQ(callState(), "online");
    EXPECT_TRUE(holdsPort(port));

    dialup::TrafficCounters counters;
    ASSERT_TRUE(dialer->counters(&counters));
    EXPECT_EQ(counters.sent, 0u);
    // With the scenario's rates at zero, the counters move only by what data add injects: 1000
    // sent, 5000 received.
    ASSERT_EQ(card.control("data add 1000 5000"), "OK");
    ASSERT_TRUE(dialer->counters(&counters));
    EXPECT_EQ(counters.sent, 1000u);
    EXPECT_EQ(counters.received, 5000u);
    // After clearCounters readings count from zero again, so adding 10 and 20 reads back exactly
    // 10 and 20.
    dialer->clearCounters();
    ASSERT_EQ(card.control("data add 10 20"), "OK");
    ASSERT_TRUE(dialer->counters(&counters));
    EXPECT_EQ(counters.sent, 10u);
    EXPECT_EQ(counters.received, 20u);

    // A second dial while the call is up finds the port taken.
    EXPECT_EQ(dialer->dial(entry, &listener), dialup::PortUnavailable);

    // The exact two-event list below also shows that the refused second dial raised no callback.
    dialer->hangUp();
    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_EQ(listener.events(), (Events{"connected", "hangUpDone 0"}));
    EXPECT_EQ(dialer->status(), LinkStatus::NoConnection);
    EXPECT_FALSE(dialer->counters(&counters));
    EXPECT_FALSE(holdsPort(port));
    // The card hung up on ATH, before the port closed.
    EXPECT_EQ(callState(), "idle");
    // Nothing up: a hang-up is over at once.
    dialer->hangUp();
    ASSERT_TRUE(listener.waitFor(3));
    EXPECT_EQ(listener.events().back(), "hangUpDone 0");

    // The number written with the entry is dialled when the page passes none.
    dialup::DialEntry byName;
    byName.name = "Unicom";
    ASSERT_EQ(dialer->dial(byName, &listener), 0);
    ASSERT_TRUE(listener.waitFor(4));
    EXPECT_EQ(listener.events().back(), "connected");
}

TEST_F(VirtualDial, TheCardEndsTheCall)
{
    connect();
    // The card ends the call itself; the dialer reports "lost", not "hangUpDone".
    ASSERT_EQ(card.control("data drop"), "OK");
    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_EQ(listener.events(), (Events{"connected", "lost"}));
    EXPECT_EQ(dialer->status(), LinkStatus::NoConnection);

    // Pulled out: the port vanishes under the call, seen at once (the line
    // thread waits on the port, not on a timer).
    connect();
    ASSERT_EQ(card.control("unplug"), "OK");
    // Four events by now: connected, lost, connected and the second lost; the shorter 2s limit
    // backs the claim that the loss is seen at once.
    ASSERT_TRUE(listener.waitFor(4, 2s));
    EXPECT_EQ(listener.events().back(), "lost");
    dialup::TrafficCounters counters;
    EXPECT_FALSE(dialer->counters(&counters));
    // With the port gone, findModem finds nothing and a dial is refused at once, without a
    // callback.
    EXPECT_FALSE(dialer->findModem());
    EXPECT_EQ(dialer->dial(entry, &listener), dialup::PortUnavailable);
}

TEST_F(VirtualDial, RefusedDials)
{
    // With no network the dial is still accepted with 0; the failure arrives later through
    // dialFinished as NoAnswer.
    ASSERT_TRUE(card.control("network none").starts_with("OK"));
    ASSERT_EQ(dialer->dial(entry, &listener), 0);
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.events(), (Events{"failed " + std::to_string(dialup::NoAnswer)}));
    EXPECT_EQ(dialer->status(), LinkStatus::NoConnection);

    // An undefined context.
    ASSERT_TRUE(card.control("network home").starts_with("OK"));
    dialup::DialEntry cid = entry;
    cid.number = "*99***7#";
    ASSERT_EQ(dialer->dial(cid, &listener), 0);
    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_EQ(listener.events().back(), "failed " + std::to_string(dialup::NoAnswer));

    // Entries the card could not take as a dial line.
    const dialup::ModemDevice modem{"m", card.modemPath()};
    // Empty, with a semicolon, with a carriage return and a second command, with a space, or a
    // command instead of a number: none is written.
    for (const char* number : {"", "*99#;", "*99#\rATZ", "12 34", "ATH"}) {
        dialup::DialEntry bad = entry;
        bad.number = number;
        EXPECT_EQ(dialer->writeEntry(bad, modem), dialup::BadEntry) << number;
    }
    dialup::DialEntry longNumber = entry;
    // 65 digits is too long; dial refuses it at once with BadEntry and makes no callback.
    longNumber.number = std::string(65, '1');
    EXPECT_EQ(dialer->dial(longNumber, &listener), dialup::BadEntry);
    EXPECT_TRUE(dialer->deleteEntry("Unicom"));
}

TEST_F(VirtualDial, DestroyedWithTheCallUp)
{
    connect();
    const std::string port = slave();
    // Destroying the dialer with the call up must close the port and raise no further callback;
    // the card is then polled for up to 3 seconds until the call reaches idle.
    dialer.reset();
    EXPECT_FALSE(holdsPort(port));
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // Busy loop: each pass asks the card's state over its control socket.
    while (callState() != "idle" && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(callState(), "idle");
    EXPECT_EQ(listener.events(), Events{"connected"});
}

// A pty whose far end the test plays: it says nothing unless told.
class SilentModem {
public:
    // path stays empty if any step of opening the pty fails, which the test asserts against before
    // dialling.
    SilentModem()
    {
        // O_NOCTTY keeps the master from becoming this process's controlling terminal.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0
            && ::ptsname_r(master_, name, sizeof name) == 0)
            path_ = name;
    }
    ~SilentModem()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    const std::string& path() const { return path_; }
    // Written to the master, the text reaches the dialer on the slave side as the modem's answer.
    void say(const std::string& text) { [[maybe_unused]] auto n = ::write(master_, text.data(), text.size()); }

private:
    int master_ = -1;
    std::string path_;
};

TEST(VirtualDialSilent, TimeLimitCancelAndBusy)
{
    SilentModem modem;
    ASSERT_FALSE(modem.path().empty());
    dialup::VirtualDialLimits limits;
    // Nothing ever answers, so with a 300ms connect limit the first dial fails with TimedOut well
    // within the 3s wait.
    limits.connect = 300ms;
    dialup::VirtualDialer dialer(modem.path(), "/nonexistent/control", limits);
    dialup::DialEntry entry;
    entry.name = "x";
    entry.number = "*99#";
    Recorder listener;

    ASSERT_EQ(dialer.dial(entry, &listener), 0);
    ASSERT_TRUE(listener.waitFor(1, 3s));
    EXPECT_EQ(listener.events(), (Events{"failed " + std::to_string(dialup::TimedOut)}));

    // Cancelled while dialling: the dial ends, then the hang-up.
    ASSERT_EQ(dialer.dial(entry, &listener), 0);
    EXPECT_EQ(dialer.status(), LinkStatus::Connecting);
    dialer.hangUp();
    ASSERT_TRUE(listener.waitFor(3, 2s));
    const Events events = listener.events();
    // The first event is the earlier TimedOut, so only the new ones are compared: Cancelled first,
    // then hangUpDone.
    EXPECT_EQ(Events(events.begin() + 1, events.end()),
              (Events{"failed " + std::to_string(dialup::Cancelled), "hangUpDone 0"}));
    EXPECT_EQ(dialer.status(), LinkStatus::NoConnection);

    limits.connect = 5s;
    dialup::VirtualDialer patient(modem.path(), "/nonexistent/control", limits);
    Recorder second;
    ASSERT_EQ(patient.dial(entry, &second), 0);
    // The reply echoes the dial command before BUSY; the result is still LineBusy.
    modem.say("ATD*99#\r\r\nBUSY\r\n");
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(second.events(), (Events{"failed " + std::to_string(dialup::LineBusy)}));

    // Connected, but the card's counters cannot be asked.
    ASSERT_EQ(patient.dial(entry, &second), 0);
    modem.say("\r\nCONNECT 7200000\r\n");
    ASSERT_TRUE(second.waitFor(2));
    EXPECT_EQ(second.events().back(), "connected");
    dialup::TrafficCounters counters;
    // The control path does not exist, so the counters fail even though the link reports
    // connected.
    EXPECT_FALSE(patient.counters(&counters));
}

TEST(VirtualDialSilent, RefusesWhatIsNoModemPort)
{
    Recorder listener;
    dialup::DialEntry entry;
    entry.name = "x";
    entry.number = "*99#";
    // A per-process name in the temp folder; the file holds modem-like text yet must still be
    // refused.
    const std::string file = std::filesystem::temp_directory_path() / ("dialer-" + std::to_string(::getpid()));
    { std::ofstream(file) << "CONNECT\r\n"; }
    // Both paths fail at once, and neither raises a callback, as the empty event list at the end
    // checks.
    for (const std::string& path : {std::string("/nonexistent/modem"), file}) {
        dialup::VirtualDialer dialer(path, "/nonexistent/control");
        EXPECT_FALSE(dialer.findModem()) << path;
        EXPECT_EQ(dialer.dial(entry, &listener), dialup::PortUnavailable) << path;
    }
    std::filesystem::remove(file);
    EXPECT_TRUE(listener.events().empty());
}

// A control socket that takes the connection and then answers as told.
class FakeControl {
public:
    // Binds a Unix socket at a per-process path in the temp folder, removing any leftover first,
    // and serves one connection from a thread: it sends reply if there is one, then keeps the
    // connection open until destruction or for 5 seconds.
    explicit FakeControl(std::string reply)
        : reply_(std::move(reply))
    {
        path_ = std::filesystem::temp_directory_path() / ("control-" + std::to_string(::getpid()));
        ::unlink(path_.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        server_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            if (!reply_.empty())
                [[maybe_unused]] auto n = ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            std::unique_lock lock(mutex_);
            done_.wait_for(lock, 5s, [&] { return finished_; });
            ::close(client);
        });
    }
    // Sets finished_ so the server thread drops its client, then shuts the listening socket so an
    // accept that never got a client returns and join does not hang.
    ~FakeControl()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        server_.join();
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string reply_;
    std::string path_;
    int fd_ = -1;
    std::thread server_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
};

TEST(ControlClient, BoundedInTimeAndSize)
{
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> expected;
    };
    // A full line returns only its text before the newline; a silent server, a line without an end
    // and a 100000-byte line all give nullopt, and each must finish well under 2s with a 300ms
    // limit.
    const std::vector<Case> cases{
        {"a reply", "OK 12 34\nmore", "OK 12 34"},
        {"silent", "", std::nullopt},
        {"no line end", "OK 12", std::nullopt},
        {"endless line", std::string(100000, 'x') + "\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeControl control(c.reply);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dialup::controlRequest(control.path(), "data counters", 300ms), c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    // A socket path that does not exist also gives nullopt.
    EXPECT_EQ(dialup::controlRequest("/nonexistent/control", "state", 300ms), std::nullopt);
}

}  // namespace
