// The control socket under a hostile or careless client: descriptors run
// out, too many clients connect, a client sends much and reads nothing. The
// card must neither spin nor stall, and must serve everyone it can.

#include "CardTestSupport.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cardtest {
namespace {

// A connected client of the control socket, or -1.
int connectControl(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool sendAll(int fd, const std::string& text)
{
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// The next line from fd; what came so far when the time is up or the card
// closes the connection.
std::string readLine(int fd, std::chrono::milliseconds timeout = 3000ms)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return line;
        char c;
        if (::recv(fd, &c, 1, 0) != 1 || c == '\n')
            return line;
        line.push_back(c);
    }
}

bool closedByCard(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 2000) > 0 && ::recv(fd, &c, 1, 0) == 0;
}

double processCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Lowers this process's descriptor limit and takes every descriptor left
// under it; gives all back when it goes.
class DescriptorsExhausted {
public:
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, static_cast<rlim_t>(highest) + 16);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            const int fd = ::dup(STDERR_FILENO);
            if (fd < 0)
                break;
            taken_.push_back(fd);
        }
        exhausted_ = errno == EMFILE;
    }
    ~DescriptorsExhausted()
    {
        for (const int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool exhausted() const { return exhausted_; }

private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool exhausted_ = false;
};

class ControlSocket : public CardTest {
protected:
    void SetUp() override { startCard(); }
    void TearDown() override
    {
        for (const int fd : clients)
            ::close(fd);
        CardTest::TearDown();
    }
    int newClient()
    {
        const int fd = connectControl(card.controlPath());
        if (fd >= 0)
            clients.push_back(fd);
        return fd;
    }
    std::vector<int> clients;
};

TEST_F(ControlSocket, NoDescriptorLeftMakesTheCardWaitNotSpin)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    clients.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, card.controlPath().c_str(), sizeof address.sun_path - 1);
    {
        DescriptorsExhausted full;
        ASSERT_TRUE(full.exhausted());
        // Connecting takes no descriptor on this side; accepting would.
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(sendAll(fd, "help\n"));
        // Half a second in which the card can only wait: the process (this
        // thread waits in poll) must stay nearly idle. Retrying the accept at
        // once burns the whole window.
        const double before = processCpuSeconds();
        EXPECT_EQ(readLine(fd, 500ms), "");
        const double used = processCpuSeconds() - before;
        RecordProperty("cpuSecondsInWindow", std::to_string(used));
        EXPECT_LT(used, 0.1) << "CPU seconds used in a 0.5 s window";
    }
    // Descriptors back: the waiting client is served.
    EXPECT_TRUE(readLine(fd).starts_with("OK sms"));
    EXPECT_EQ(lines(port.command("AT")), std::vector<std::string>{"OK"});
}

TEST_F(ControlSocket, ClientsBeyondTheLimitAreToldAndClosed)
{
    constexpr int Limit = 8;
    for (int i = 0; i < Limit; ++i) {
        const int fd = newClient();
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, "help\n"));
        ASSERT_TRUE(readLine(fd).starts_with("OK sms")) << "client " << i;
    }
    const int extra = newClient();
    ASSERT_GE(extra, 0);
    EXPECT_EQ(readLine(extra), "ERROR too many control clients");
    EXPECT_TRUE(closedByCard(extra));
    // The ones within the limit are still served.
    ASSERT_TRUE(sendAll(clients[0], "signal 9\n"));
    EXPECT_EQ(readLine(clients[0]), "OK");

    // A client that leaves makes room for another.
    ::close(clients[1]);
    clients.erase(clients.begin() + 1);
    const int next = newClient();
    ASSERT_GE(next, 0);
    ASSERT_TRUE(sendAll(next, "help\n"));
    EXPECT_TRUE(readLine(next).starts_with("OK sms"));
}

TEST_F(ControlSocket, AClientThatDoesNotReadHoldsUpOnlyItself)
{
    // Far more replies than a socket holds, none of them read yet.
    constexpr int Commands = 2000;
    const int greedy = newClient();
    ASSERT_GE(greedy, 0);
    std::string batch;
    for (int i = 0; i < Commands; ++i)
        batch += "state\n";
    ASSERT_TRUE(sendAll(greedy, batch));

    // Others are answered at once, over the socket and over the port.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(control("help").starts_with("OK sms"));
    EXPECT_EQ(lines(port.command("AT")), std::vector<std::string>{"OK"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    // None of the greedy client's replies is lost once it reads them.
    int replies = 0;
    for (; replies < Commands; ++replies) {
        if (!readLine(greedy).starts_with("OK {\"act\""))
            break;
    }
    EXPECT_EQ(replies, Commands);
}

}  // namespace
}  // namespace cardtest
