/*
 * Drives a virtual card for tests over two channels: a pseudo-terminal, opened raw by PtyClient,
 * for AT commands, and a Unix socket for one-line control requests. CardTest::startCard starts the
 * card from the default scenario file or from given text, opens its pty and turns echo off with
 * ATE0. After that, at() sends a line and splits the reply, up to the first final result, into
 * non-empty lines. Every read is bounded by a deadline rather than a byte count, so an answer that
 * never finishes costs the timeout instead of hanging the test.
 */
#include "CardTestSupport.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace cardtest {

std::string defaultScenarioPath()
{
    // DATACARD_SOURCE_DIR comes from the build, so tests read the scenario file in the source
    // tree, not a copy.
    return std::string(DATACARD_SOURCE_DIR) + "/resources/virtualcard-scenarios/default.json";
}

std::string scenarioWith(const std::function<void(QJsonObject&)>& edit)
{
    QFile file(QString::fromStdString(defaultScenarioPath()));
    // An unreadable file yields an empty string, which startCard takes to mean the default
    // scenario path.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that is not a JSON object becomes an empty object, which edit then changes.
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    edit(root);
    return QJsonDocument(root).toJson().toStdString();
}

std::string controlLine(const std::string& path, const std::string& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is value-initialised and at most size-1 bytes are copied, so a longer path is
    // cut short but still terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed: " + std::string(std::strerror(errno));
    }
    const std::string out = line + "\n";
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would kill the
    // test process; a partial send also counts as failure.
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        ::close(fd);
        return "send failed";
    }
    std::string reply;
    char c;
    pollfd p{fd, POLLIN, 0};
    // Reading one byte at a time consumes nothing past the first newline, which is dropped. Each
    // byte may wait up to 5 s; on a timeout or close, whatever arrived so far is returned.
    while (::poll(&p, 1, 5000) > 0 && ::recv(fd, &c, 1, 0) == 1 && c != '\n')
        reply.push_back(c);
    ::close(fd);
    return reply;
}

PtyClient::~PtyClient()
{
    close();
}

bool PtyClient::open(const std::string& path)
{
    close();
    // O_NONBLOCK keeps read and write from blocking, since all waiting goes through poll in send
    // and readUntil. O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return false;
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
    return true;
}

void PtyClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PtyClient::send(const std::string& bytes)
{
    std::size_t done = 0;
    // Retries until every byte is written. On EAGAIN it waits up to 100 ms for room; a zero write
    // or any other error drops the rest without reporting it.
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

std::string PtyClient::readUntil(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds timeout)
{
    std::string got;
    // A single deadline covers all the reads, so timeout bounds the whole wait, not each poll.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // done sees all the text gathered so far and is checked before any read, so a predicate that
    // is already true returns an empty string.
    while (fd_ >= 0 && !done(got)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        // A poll timeout or interruption loops back, recomputes the time left and stops once it
        // reaches zero.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno == EIO)
            break;
    }
    return got;
}

std::string PtyClient::readFor(std::chrono::milliseconds window)
{
    // With a predicate that is never satisfied, this collects everything that arrives during the
    // whole window.
    return readUntil([](const std::string&) { return false; }, window);
}

bool hasFinalResult(const std::string& text)
{
    // A "> " prompt counts as final, so a command that asks for more text returns at the prompt
    // instead of running into the timeout.
    if (text.ends_with("\r\n> ") || text == "> ")
        return true;
    std::size_t start = 0;
    std::size_t end;
    // Only complete lines ending in CR LF are checked, so an "OK" whose CR LF has not yet arrived
    // does not end the read.
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        const std::string line = text.substr(start, end - start);
        if (line == "OK" || line == "ERROR" || line.starts_with("+CME ERROR:") || line.starts_with("+CMS ERROR:")
            || line == "NO CARRIER" || line == "BUSY" || line == "NO ANSWER")
            return true;
        start = end + 2;
    }
    return false;
}

std::string PtyClient::command(const std::string& cmd, std::chrono::milliseconds timeout)
{
    send(cmd + "\r");
    return readUntil(hasFinalResult, timeout);
}

bool PtyClient::hungUp(std::chrono::milliseconds timeout)
{
    // Other data is read and thrown away. Only the hangup or error flags, an end-of-file read or
    // EIO before the deadline report a hangup.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 50);
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        if (p.revents & POLLIN) {
            char buffer[256];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno == EIO))
                return true;
        }
    }
    return false;
}

std::vector<std::string> lines(const std::string& answer)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= keeps any text after the last CR LF. For example, "\r\nOK\r\n" gives an empty line
    // (skipped), then "OK", then an empty tail, so the result is {"OK"}.
    while (start <= answer.size()) {
        std::size_t end = answer.find("\r\n", start);
        if (end == std::string::npos)
            end = answer.size();
        std::string line = answer.substr(start, end - start);
        if (!line.empty())
            out.push_back(line);
        start = end + 2;
    }
    return out;
}

void CardTest::TearDown()
{
    // The port is closed before the card stops; close leaves fd_ at -1, so calling TearDown again
    // is harmless for the port.
    port.close();
    card.stop();
}

void CardTest::startCard(const std::string& scenarioText, int scanMs)
{
    virtualcard::Options options;
    // Empty text selects the default file; any other text replaces the file entirely.
    if (scenarioText.empty())
        options.scenarioPath = defaultScenarioPath();
    else
        options.scenarioText = scenarioText;
    options.scanMs = scanMs;
    std::string error;
    ASSERT_TRUE(card.start(options, &error)) << error;
    ASSERT_TRUE(port.open(card.ptyPath())) << card.ptyPath();
    // Echo is still on for this one command, so the reply starts with the echoed "ATE0\r" followed
    // by "\r\nOK\r\n". Splitting on CR LF leaves "ATE0\r" as a line of its own. This check proves
    // echo is off for every later at().
    ASSERT_EQ(lines(port.command("ATE0")), (std::vector<std::string>{"ATE0\r", "OK"}));
}

std::vector<std::string> CardTest::at(const std::string& cmd)
{
    return lines(port.command(cmd));
}

std::string CardTest::control(const std::string& line)
{
    return controlLine(card.controlPath(), line);
}

void CardTest::enterPin()
{
    // Only unlocks a still-locked SIM; once it is unlocked, the same command answers "+CME ERROR:
    // 3" and this assertion fails.
    ASSERT_EQ(at("AT+CPIN=\"1234\""), std::vector<std::string>{"OK"});
}

}  // namespace cardtest
