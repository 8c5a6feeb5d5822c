/*
 * Runs the virtual card on a thread of its own. start builds an Impl holding the modem, the data
 * side, the two pseudo-terminals and the control server. loop() then polls them and passes bytes
 * between the ptys and the modem or data side. control() queues a line with a promise under the
 * mutex and writes to a wake pipe, and the loop runs queued lines on its own thread. stop raises
 * the stop flag, wakes and joins the thread, then closes every descriptor and answers requests
 * still queued.
 */
#include "device/virtualcard/VirtualCard.h"

#include "device/virtualcard/ControlCommands.h"
#include "device/virtualcard/ControlServer.h"
#include "device/virtualcard/DataPort.h"
#include "device/virtualcard/Modem.h"
#include "device/virtualcard/PtyPort.h"
#include "device/virtualcard/Scenario.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace virtualcard {

namespace {

// While no client holds the port, the master only reports the hang-up; the
// card looks again this often for a client that has opened it.
constexpr int ClientWatchMs = 20;

// Uses $XDG_RUNTIME_DIR when it is set, non-empty and writable, else /tmp; mkdtemp fills in the
// XXXXXX in place and creates the folder. On failure it returns an empty string, with the reason
// in error when one is given.
std::string makeFolder(std::string* error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime && ::access(runtime, W_OK) == 0 ? runtime : "/tmp";
    std::string pattern = base + "/virtualcard-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = std::string("mkdtemp: ") + std::strerror(errno);
        return {};
    }
    return pattern;
}

}  // namespace

// Holds all of one run's state and serves as the CardHost that control commands use to plug,
// unplug, drop the line or ask for shutdown. The mutex guards only requests; stopping and
// isRunning are atomics read across threads.
struct VirtualCard::Impl : CardHost {
    std::unique_ptr<Modem> modem;
    std::unique_ptr<PtyPort> port;
    // The modem port beside the AT port: the packet-data dial and its call.
    std::unique_ptr<DataPort> data;
    std::unique_ptr<PtyPort> modemPort;
    std::unique_ptr<ControlServer> server;
    std::unique_ptr<ControlCommands> commands;
    std::string folder;
    // Set only when makeFolder made the folder, so only then do stop and a failed start remove it.
    bool ownFolder = false;
    bool pluggedIn = false;
    // Presence as seen on the previous pass; watchClient compares it with the port's current state
    // to notice a client leaving.
    bool clientPresent = false;
    bool dataClientPresent = false;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> isRunning{false};
    // The loop polls the read end at index 0; wakeUp writes a byte to index 1.
    int wake[2] = {-1, -1};
    std::mutex mutex;
    std::deque<std::pair<std::string, std::promise<std::string>>> requests;
    std::function<void()> shutdownHandler;

    // CardHost
    bool plugged() const override { return pluggedIn; }

    // Closes both ports and powers the modem and data side off; the cleared presence flags make
    // output be dropped until the next plug.
    void unplug() override
    {
        port->close(true);
        modemPort->close(true);
        modem->powerOff();
        data->powerOff();
        pluggedIn = false;
        clientPresent = false;
        dataClientPresent = false;
    }

    // Opens the AT port before the modem port and closes the AT port again when the second fails,
    // so the card is never left half plugged.
    bool plug(std::string* error) override
    {
        if (!port->open(error))
            return false;
        if (!modemPort->open(error)) {
            port->close(true);
            return false;
        }
        // A card put back boots afresh: the SIM asks for its PIN again.
        modem->powerOn();
        data->powerOn();
        pluggedIn = true;
        // The presence flags restart false, so the next watchClient pass finds clients of the new
        // ports afresh.
        clientPresent = false;
        dataClientPresent = false;
        return true;
    }

    bool dropLine(std::string* error) override
    {
        if (!pluggedIn) {
            if (error)
                *error = "not plugged in";
            return false;
        }
        // The client's descriptor goes dead; the card keeps its state and is
        // at once reachable again at the same path.
        modem->lineDropped();
        clientPresent = false;
        // Only the AT port is reopened; the modem port and any data call are left as they are.
        return port->open(error);
    }

    void requestShutdown() override
    {
        if (shutdownHandler)
            shutdownHandler();
    }

    void wakeUp()
    {
        // The pipe is non-blocking, so when it is full the write fails instead of blocking. A full
        // pipe already means the loop will wake, so the result is ignored.
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(wake[1], &c, 1);
    }

    void serveRequests()
    {
        // Swaps the queue out under the lock and runs the lines after releasing it, so control()
        // callers can queue more while commands execute.
        std::deque<std::pair<std::string, std::promise<std::string>>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(requests);
        }
        for (auto& [line, promise] : batch)
            promise.set_value(commands->execute(line));
    }

    void watchClient()
    {
        // A client that closed the port takes its half-typed line or text
        // prompt with it, even when another open follows at once.
        if (pluggedIn && port->takeCloseEvents())
            modem->lineDropped();
        // When a client leaves, output still queued for it is discarded, so the next client does
        // not receive stale replies.
        const bool present = pluggedIn && port->clientPresent();
        if (clientPresent && !present)
            port->discardOutput();
        clientPresent = present;

        // Closing the modem port drops DTR: the card ends the call.
        const bool closed = pluggedIn && modemPort->takeCloseEvents();
        const bool dataPresent = pluggedIn && modemPort->clientPresent();
        // A close event counts even when a new client already holds the port, so a call never
        // outlives the client that made it.
        if (closed || (dataClientPresent && !dataPresent))
            data->clientGone();
        if (dataClientPresent && !dataPresent)
            modemPort->discardOutput();
        dataClientPresent = dataPresent;
    }

    // A call lasts while the card may carry it: radio off, the SIM or the
    // packet registration gone, and the network ends it.
    void checkBearer()
    {
        if (data->inCall() && !data->mayConnect())
            data->drop();
    }

    void loop()
    {
        // Each pass rebuilds the poll set from the current state. The wake pipe is always at index
        // 0, followed by the AT and modem ports while a client is present, the close watchers
        // while plugged, and the server's descriptors last.
        std::vector<pollfd> fds;
        while (!stopping) {
            watchClient();
            fds.clear();
            fds.push_back({wake[0], POLLIN, 0});
            // atIndex and dataIndex are only read when the matching presence flag was set, since
            // without a client there is no entry of that port at that index.
            const std::size_t atIndex = fds.size();
            if (clientPresent) {
                short events = POLLIN;
                // POLLOUT is asked for only while output is pending; a writable pty would
                // otherwise make poll return at once on every pass.
                if (port->hasPendingOutput())
                    events |= POLLOUT;
                fds.push_back({port->fd(), events, 0});
            }
            const std::size_t dataIndex = fds.size();
            if (dataClientPresent) {
                short events = POLLIN;
                if (modemPort->hasPendingOutput())
                    events |= POLLOUT;
                fds.push_back({modemPort->fd(), events, 0});
            }
            if (pluggedIn && port->closeWatchFd() >= 0)
                fds.push_back({port->closeWatchFd(), POLLIN, 0});
            if (pluggedIn && modemPort->closeWatchFd() >= 0)
                fds.push_back({modemPort->closeWatchFd(), POLLIN, 0});
            const std::size_t firstControl = fds.size();
            server->addPollFds(fds);

            // While plugged and either client is missing, poll waits at most 20 ms so that a newly
            // opened port is noticed. Otherwise it waits forever unless a deadline is nearer.
            int timeout = pluggedIn && !(clientPresent && dataClientPresent) ? ClientWatchMs : -1;
            for (const auto deadline : {modem->nextDeadline(), server->nextDeadline()}) {
                if (!deadline)
                    continue;
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
                // Adds 1 ms so poll does not return just before the deadline: 7.4 ms left
                // truncates to 7 and waits 8, and a deadline already past gives 0.
                const int ms = static_cast<int>(std::max<long long>(0, wait.count() + 1));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
            const int ready = ::poll(fds.data(), fds.size(), timeout);
            // An interrupted poll just runs the pass again; any other failure ends the loop.
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0) {
                // Before reading: bytes of a new client must not land in the
                // prompt of one that has just gone.
                if (pluggedIn && port->takeCloseEvents())
                    modem->lineDropped();
                if (fds[0].revents & POLLIN) {
                    char drain[64];
                    // Empties the pipe so that many wakeUp calls cost one pass; the non-blocking
                    // read stops once the pipe is empty.
                    while (::read(wake[0], drain, sizeof drain) > 0) {
                    }
                }
                if (clientPresent && (fds[atIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const std::string bytes = port->read();
                    if (!bytes.empty())
                        modem->input(bytes);
                }
                if (clientPresent && port->isOpen() && (fds[atIndex].revents & POLLOUT))
                    port->flush();
                // A call the client has just ended by closing the port must
                // not take bytes of the next client.
                if (pluggedIn && modemPort->takeCloseEvents())
                    data->clientGone();
                if (dataClientPresent && (fds[dataIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const std::string bytes = modemPort->read();
                    if (!bytes.empty())
                        data->input(bytes);
                }
                if (dataClientPresent && modemPort->isOpen() && (fds[dataIndex].revents & POLLOUT))
                    modemPort->flush();
                // The entries from firstControl on belong to the server, which handles each one
                // itself.
                for (std::size_t i = firstControl; i < fds.size(); ++i)
                    server->handle(fds[i]);
            }
            // Queued control lines, modem timers and the bearer check run on every pass, woken or
            // timed out, which is why the modem's deadline bounds the poll timeout.
            serveRequests();
            modem->runTimers(Clock::now());
            checkBearer();
        }
    }

    // Sends the modem's output to the port while a client listens.
    void output(std::string_view bytes)
    {
        // Modem output is dropped, not buffered, while no client holds the port.
        if (pluggedIn && clientPresent)
            port->write(bytes);
    }

    void dataOutput(std::string_view bytes)
    {
        if (pluggedIn && dataClientPresent)
            modemPort->write(bytes);
    }
};

// An Impl exists from construction, so running(), the path getters and setShutdownHandler work
// before start: running() is false and the paths are empty.
VirtualCard::VirtualCard()
    : impl_(std::make_unique<Impl>())
{
}

VirtualCard::~VirtualCard()
{
    stop();
}

bool VirtualCard::start(const Options& options, std::string* error)
{
    if (running()) {
        if (error)
            *error = "already running";
        return false;
    }
    // A scenario path takes precedence over scenario text.
    std::optional<CardState> state = options.scenarioPath.empty()
        ? parseScenario(options.scenarioText, error)
        : loadScenario(options.scenarioPath, error);
    if (!state)
        return false;
    if (options.scanMs)
        state->network.scanMs = *options.scanMs;
    if (options.simBusyMs)
        state->sim.busyMs = *options.simBusyMs;

    // A fresh Impl is built and moved into impl_ only once everything has opened, so a failed
    // start does not replace impl_.
    auto impl = std::make_unique<Impl>();
    impl->shutdownHandler = std::move(impl_->shutdownHandler);
    if (options.folder.empty()) {
        impl->folder = makeFolder(error);
        if (impl->folder.empty())
            return false;
        impl->ownFolder = true;
    } else {
        impl->folder = options.folder;
    }
    // The callbacks capture the raw Impl pointer, which stays valid after the move into impl_
    // because moving the unique_ptr does not move the object.
    Impl* self = impl.get();
    impl->modem = std::make_unique<Modem>(std::move(*state));
    impl->modem->sink = [self](std::string_view bytes) { self->output(bytes); };
    impl->port = std::make_unique<PtyPort>(impl->folder + "/tty");
    // Lets the modem see how much output still waits for the client.
    impl->modem->backlog = [self] { return self->port->pendingOutput(); };
    impl->data = std::make_unique<DataPort>(*impl->modem);
    impl->data->sink = [self](std::string_view bytes) { self->dataOutput(bytes); };
    impl->modemPort = std::make_unique<PtyPort>(impl->folder + "/modem");
    impl->commands = std::make_unique<ControlCommands>(*impl->modem, *impl->data, *impl);
    impl->server = std::make_unique<ControlServer>([self](std::string_view line) {
        return self->commands->execute(line);
    });
    if (::pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // On failure everything opened so far is closed again, and a folder this run made is removed.
    if (!impl->server->listen(impl->folder + "/control", error) || !impl->plug(error)) {
        impl->server->close();
        impl->port->close(true);
        impl->modemPort->close(true);
        ::close(impl->wake[0]);
        ::close(impl->wake[1]);
        if (impl->ownFolder)
            ::rmdir(impl->folder.c_str());
        return false;
    }
    impl_ = std::move(impl);
    // isRunning is set before the thread starts, so a control() call from now on queues its line
    // rather than failing.
    impl_->isRunning = true;
    impl_->thread = std::thread([self] { self->loop(); });
    return true;
}

void VirtualCard::stop()
{
    if (!running())
        return;
    // The thread is joined before any descriptor is closed, so the loop never polls or writes to a
    // closed one.
    impl_->stopping = true;
    impl_->wakeUp();
    impl_->thread.join();
    impl_->isRunning = false;
    impl_->server->close();
    impl_->port->close(true);
    impl_->modemPort->close(true);
    ::close(impl_->wake[0]);
    ::close(impl_->wake[1]);
    {
        // Whoever still waits for a control reply gets one.
        std::lock_guard lock(impl_->mutex);
        // Requests queued after the last pass get a reply here, so callers blocked in control()
        // return.
        for (auto& [line, promise] : impl_->requests)
            promise.set_value("ERROR card stopped");
        impl_->requests.clear();
    }
    if (impl_->ownFolder)
        ::rmdir(impl_->folder.c_str());
}

bool VirtualCard::running() const
{
    return impl_->isRunning;
}

std::string VirtualCard::ptyPath() const
{
    return impl_->port ? impl_->port->linkPath() : std::string();
}

std::string VirtualCard::modemPath() const
{
    return impl_->modemPort ? impl_->modemPort->linkPath() : std::string();
}

std::string VirtualCard::controlPath() const
{
    return impl_->server ? impl_->server->path() : std::string();
}

std::string VirtualCard::control(const std::string& line)
{
    if (!running())
        return "ERROR card stopped";
    // The caller blocks on the future until the loop has run the line on the card's thread.
    std::future<std::string> reply;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->requests.emplace_back(line, std::promise<std::string>());
        reply = impl_->requests.back().second.get_future();
    }
    impl_->wakeUp();
    return reply.get();
}

// Before start the handler sits in the constructor's Impl, and start carries it over to the
// running one.
void VirtualCard::setShutdownHandler(std::function<void()> handler)
{
    impl_->shutdownHandler = std::move(handler);
}

}  // namespace virtualcard
