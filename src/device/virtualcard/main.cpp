// The standalone virtual card: prints its pty paths and control socket path,
// then serves until SIGINT/SIGTERM or the control command "shutdown".
//
//   virtualcard [--scenario FILE] [--folder DIR] [--scan-ms N] [--sim-busy-ms N]
//
// Without --scenario it loads virtualcard-scenarios/default.json of the
// program's shipped files: beside the executable in a run folder, in
// share/datacard when installed.

#include "device/virtualcard/VirtualCard.h"
#include "platform/DataPaths.h"
#include "platform/RunFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: virtualcard [--scenario FILE] [--folder DIR] [--scan-ms N] [--sim-busy-ms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    virtualcard::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--scenario")
            options.scenarioPath = value;
        else if (arg == "--folder")
            options.folder = value;
        else if (arg == "--scan-ms")
            options.scanMs = std::atoi(value.c_str());
        else if (arg == "--sim-busy-ms")
            options.simBusyMs = std::atoi(value.c_str());
        else
            return usage();
    }
    if (options.scenarioPath.empty())
        options.scenarioPath =
            (DataPaths::detect(RunFolder::executableFolder(), QProcessEnvironment::systemEnvironment()).programFolder()
             + QStringLiteral("/virtualcard-scenarios/default.json"))
                .toStdString();

    // The signals are taken with sigwait below; the card's thread, started
    // after this, inherits the mask and never sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    virtualcard::VirtualCard card;
    card.setShutdownHandler([] { ::kill(::getpid(), SIGTERM); });
    std::string error;
    if (!card.start(options, &error)) {
        std::fprintf(stderr, "virtualcard: %s\n", error.c_str());
        return 1;
    }
    // One write, control last: readers wait for the control line.
    std::printf("pty: %s\nmodem: %s\ncontrol: %s\n", card.ptyPath().c_str(), card.modemPath().c_str(),
                card.controlPath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    card.stop();
    return 0;
}
