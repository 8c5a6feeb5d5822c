#include "platform/SessionBus.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool isSocket(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

std::optional<QByteArray> SessionBus::addressOverride(const QProcessEnvironment& env)
{
    if (!env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return std::nullopt;
    // The user's bus of a systemd or similar session, which the D-Bus library
    // finds by itself when no address is set.
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && isSocket(runtime + QStringLiteral("/bus")))
        return std::nullopt;
    return QByteArrayLiteral("disabled:");
}

void SessionBus::neverAutolaunch()
{
    if (const std::optional<QByteArray> address = addressOverride(QProcessEnvironment::systemEnvironment()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
}
