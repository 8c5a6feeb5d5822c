/*
 * Checks SessionBus::addressOverride, which reads an environment and decides whether the session
 * bus address must be replaced. The cases expect no override (nullopt) when
 * DBUS_SESSION_BUS_ADDRESS is set and non-empty, or when XDG_RUNTIME_DIR holds a listening socket
 * named bus, and "disabled:" in every other case shown.
 */
#include "platform/SessionBus.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket at path, as a session's bus is.
int listenAt(const QString& path)
{
    // strncpy into the zeroed sun_path leaves its last byte zero, so the path stays terminated
    // even if cut short; on a bind or listen failure -1 is returned and the caller's ASSERT stops
    // the test.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(SessionBus, UsedOnlyWhenOneExists)
{
    TempFolder dir;
    QDir().mkpath(dir.file("withbus"));
    QDir().mkpath(dir.file("nobus"));
    QDir().mkpath(dir.file("plainfile"));
    // A regular file named bus must not count: only a socket at that path makes a bus.
    dir.write("plainfile/bus", "not a socket");
    const int bus = listenAt(dir.file("withbus/bus"));
    ASSERT_GE(bus, 0);

    struct Case {
        const char* what;
        QString address;
        QString runtime;
        std::optional<QByteArray> expected;
    } const cases[] = {
        {"an address is set", "unix:path=/run/user/1000/bus", QString(), std::nullopt},
        {"the runtime folder holds the bus", QString(), dir.file("withbus"), std::nullopt},
        {"no address, no runtime folder", QString(), QString(), QByteArray("disabled:")},
        {"a runtime folder without a bus", QString(), dir.file("nobus"), QByteArray("disabled:")},
        {"a plain file where the bus would be", QString(), dir.file("plainfile"), QByteArray("disabled:")},
        {"an empty address", QStringLiteral(""), dir.file("nobus"), QByteArray("disabled:")},
    };
    for (const Case& c : cases) {
        // A null QString means the variable is left out, while QStringLiteral("") sets it empty;
        // the last case needs that difference to show an empty address counts as none.
        QProcessEnvironment env;
        if (!c.address.isNull())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address);
        if (!c.runtime.isNull())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
        EXPECT_EQ(SessionBus::addressOverride(env), c.expected) << c.what;
    }
    ::close(bus);
}

} // namespace
