#pragma once

// One pppd run as a child process: started without a shell, its standard
// output and error on one pipe, signalled and reaped only while it is still
// ours to signal (a reaped pid may already belong to another process).
//
// One thread (the dialer's reader) reads the output and calls
// waitForExit(); any thread may signal().

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace dialup {

class PppdProcess {
public:
    // Starts argv[0] (looked up on PATH when it has no slash) with the
    // default signal dispositions, standard input from /dev/null, in its
    // own process group. 0, NoDialer when it cannot be run at all, or
    // InternalError.
    static int start(const std::vector<std::string>& argv, std::unique_ptr<PppdProcess>* process);

    ~PppdProcess();
    PppdProcess(const PppdProcess&) = delete;
    PppdProcess& operator=(const PppdProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads what the child wrote, waiting at most `timeout`; empty when
    // nothing came. `ended` is set once the output is closed.
    std::string read(std::chrono::milliseconds timeout, bool* ended);

    // Reaps the child when it has ended; its wait status, or nothing while
    // it runs.
    std::optional<int> reapIfEnded();

    // Sends a signal unless the child is already reaped; false then.
    bool signal(int sig);

private:
    PppdProcess() = default;

    pid_t pid_ = -1;
    int output_ = -1;  // read end of the pipe, non-blocking
    int pidfd_ = -1;   // readable once the child ends; -1 where the kernel has none
    std::mutex mutex_;
    bool reaped_ = false;
};

}  // namespace dialup
