#include "CardBench.h"

#include "device/MecApi.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cardbench {

bool startLibrary(const std::string& port, const QTemporaryDir& folder)
{
    QFile ini(folder.filePath("card.ini"));
    if (!folder.isValid() || !ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(("[Card]\nPort=" + port + "\n").c_str());
    ini.close();
    QDir::setCurrent(folder.path());
    if (MEC_Startup(0, 400, 0) != 0 || MEC_Echo() != 0 || MEC_ClearEcho() != 0)
        return false;
    std::uint8_t pin = 0;
    if (MEC_GetPinState(&pin) != 0)
        return false;
    return pin != 1 || MEC_SetPin("1234", nullptr) == 0;
}

long long cardCommandLines(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::write(fd, "state\n", 6) == 6) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        char buffer[4096];
        while (!reply.ends_with('\n') && reply.size() < (1u << 20) && Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    static const std::string key = "\"commandLines\":";
    const std::size_t at = reply.find(key);
    if (!reply.starts_with("OK ") || at == std::string::npos)
        return -1;
    return std::atoll(reply.c_str() + at + key.size());
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace cardbench
