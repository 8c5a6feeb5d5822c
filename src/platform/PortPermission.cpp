#include "platform/PortPermission.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user is in at most NGROUPS_MAX groups (65536 on Linux); the lists are
// asked for their size first and never grow past that.
constexpr int kMaxGroups = 65536;

bool sessionHas(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0 || count > kMaxGroups)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    }
    return false;
}

bool userListedIn(gid_t group)
{
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_name)
        return false;
    if (user->pw_gid == group)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        if (count <= 0 || count > kMaxGroups)
            return false;
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    }
    return false;
}

} // namespace

bool PortPermission::denied() const
{
    return exists && (accessError == EACCES || accessError == EPERM);
}

PortPermission PortPermission::of(const QString& path)
{
    PortPermission port;
    port.path = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0)
        return port;
    port.exists = true;
    port.accessError = ::access(name.constData(), R_OK | W_OK) == 0 ? 0 : errno;
    const struct group* owner = ::getgrgid(info.st_gid);
    port.group = owner && owner->gr_name ? QString::fromLocal8Bit(owner->gr_name) : QString::number(info.st_gid);
    port.sessionHasGroup = sessionHas(info.st_gid);
    port.userListedInGroup = userListedIn(info.st_gid);
    return port;
}
