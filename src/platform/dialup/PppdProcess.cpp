/*
 * Starts pppd as a child with stdin on /dev/null and stdout and stderr on one pipe, then lets the
 * caller read its output with a timeout, reap it without blocking and signal it. reapIfEnded and
 * signal share mutex_ and reaped_, so no signal is sent to a pid after it has been reaped. When a
 * pidfd can be opened, poll also wakes when pppd exits, even after its output has closed.
 */
#include "platform/dialup/PppdProcess.h"

#include "platform/dialup/DialErrors.h"
#include "platform/dialup/DialupLog.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dialup {

namespace {

class SpawnSetup {
public:
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    // pidfd_open returns -1 on failure; without the syscall number the pidfd is always -1 and read
    // relies on the output pipe alone.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

int PppdProcess::start(const std::vector<std::string>& argv, std::unique_ptr<PppdProcess>* process)
{
    if (argv.empty() || argv.front().empty())
        return NoDialer;
    std::array<int, 2> pipe{-1, -1};
    // O_CLOEXEC keeps the pipe out of every other child; the dup2 actions give pppd copies on 1
    // and 2 that do not carry the flag.
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
        dialupLogWarning(std::string("cannot make a pipe for pppd: ") + std::strerror(errno));
        return InternalError;
    }
    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, pipe[1], 1);
    ::posix_spawn_file_actions_adddup2(&setup.actions, pipe[1], 2);
    // The program may ignore or block signals (SIGPIPE, the quit signals);
    // pppd must get them as a fresh process does.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP are removed because their handling cannot be changed.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Its own process group: a Ctrl-C on the program's terminal reaches the
    // program, which ends pppd itself.
    ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    ::posix_spawnattr_setflags(&setup.attributes,
                               POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    // Without a slash, posix_spawnp searches PATH; the parent's write end is closed right after
    // either call, so reading sees end of file once pppd and its children close theirs.
    const bool onPath = argv.front().find('/') == std::string::npos;
    const int error = onPath
        ? ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ)
        : ::posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        dialupLogWarning("cannot start " + argv.front() + ": " + std::strerror(error));
        // Errors that mean the program cannot be found or run give NoDialer; any other spawn error
        // gives InternalError.
        return (error == ENOENT || error == EACCES || error == ENOEXEC || error == ENOTDIR) ? NoDialer
                                                                                             : InternalError;
    }
    ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
    auto child = std::unique_ptr<PppdProcess>(new PppdProcess);
    child->pid_ = pid;
    child->output_ = pipe[0];
    // The object now owns both descriptors and closes them in its destructor.
    child->pidfd_ = openPidfd(pid);
    *process = std::move(child);
    return NoError;
}

PppdProcess::~PppdProcess()
{
    if (output_ >= 0)
        ::close(output_);
    if (pidfd_ >= 0)
        ::close(pidfd_);
}

std::string PppdProcess::read(std::chrono::milliseconds timeout, bool* ended)
{
    *ended = output_ < 0;
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    if (output_ >= 0)
        fds[count++] = {output_, POLLIN, 0};
    if (pidfd_ >= 0)
        fds[count++] = {pidfd_, POLLIN, 0};
    if (count == 0) {
        // Output closed and no pidfd: the caller polls for the exit.
        std::this_thread::sleep_for(timeout);
        return {};
    }
    // On a timeout or poll error nothing is read, and ended keeps the value set above.
    if (::poll(fds.data(), count, static_cast<int>(timeout.count())) <= 0)
        return {};
    std::string bytes;
    std::array<char, 4096> buffer{};
    // Reading stops at EAGAIN, at end of output, or at 64 KiB, so one call returns a bounded
    // amount.
    while (output_ >= 0 && bytes.size() < 64 * 1024) {
        const ssize_t n = ::read(output_, buffer.data(), buffer.size());
        if (n > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ::close(output_);
            // With output_ at -1, later calls skip the pipe and report ended; ended means the
            // output ended, not that pppd was reaped.
            output_ = -1;
            *ended = true;
        } else if (errno == EAGAIN) {
            // EAGAIN means the pipe is drained for now; EINTR loops and reads again.
            break;
        }
    }
    return bytes;
}

std::optional<int> PppdProcess::reapIfEnded()
{
    const std::lock_guard lock(mutex_);
    // The exit status is returned only once; every call after the reap returns nullopt.
    if (reaped_)
        return std::nullopt;
    int status = 0;
    pid_t done = -1;
    do
        done = ::waitpid(pid_, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    // 0 from WNOHANG means pppd is still running.
    if (done == 0)
        return std::nullopt;
    reaped_ = true;
    if (done < 0) {
        dialupLogWarning(std::string("pppd cannot be waited for: ") + std::strerror(errno));
        // A waitpid error is reported as an exit with code 20, so the caller still sees pppd as
        // ended.
        return W_EXITCODE(20, 0);
    }
    return status;
}

bool PppdProcess::signal(int sig)
{
    const std::lock_guard lock(mutex_);
    // After the reap the pid may belong to another process, so no signal is sent.
    if (reaped_)
        return false;
    return ::kill(pid_, sig) == 0;
}

}  // namespace dialup
