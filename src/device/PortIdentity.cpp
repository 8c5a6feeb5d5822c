#include "device/PortIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A small sysfs attribute; empty when absent.
QString attribute(const QDir& folder, const char* name)
{
    QFile file(folder.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

} // namespace

std::string sysfsIdentity(const std::string& ttyFolder)
{
    QDir folder(QString::fromStdString(ttyFolder));
    QString interface;
    // Walk up: .../1-2/1-2:1.3/ttyUSB2/tty/ttyUSB2 or .../1-2/1-2:1.0/tty/ttyACM0.
    for (int depth = 0; depth < 12; ++depth) {
        if (interface.isEmpty() && QFileInfo::exists(folder.filePath(QStringLiteral("bInterfaceNumber"))))
            interface = attribute(folder, "bInterfaceNumber");
        if (QFileInfo::exists(folder.filePath(QStringLiteral("idVendor")))) {
            QString serial = attribute(folder, "serial");
            // Without a serial number the USB port it sits in tells it apart.
            if (serial.isEmpty())
                serial = QStringLiteral("port ") + folder.dirName();
            return QStringLiteral("usb %1:%2 %3 interface %4")
                .arg(attribute(folder, "idVendor"), attribute(folder, "idProduct"), serial, interface)
                .toStdString();
        }
        if (!folder.cdUp())
            break;
    }
    return "sysfs " + ttyFolder;
}

std::optional<PortIdentity> identifyPort(const std::string& path, const std::string& sysRoot)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    const QString node = QStringLiteral("%1/dev/char/%2:%3")
                             .arg(QString::fromStdString(sysRoot))
                             .arg(major(info.st_rdev))
                             .arg(minor(info.st_rdev));
    const QString folder = QFileInfo(node).canonicalFilePath();
    if (!folder.isEmpty())
        return PortIdentity{sysfsIdentity(folder.toStdString())};
    // Pseudo-terminals have no sysfs device; a new one of the same number
    // is a new node.
    return PortIdentity{"node " + std::to_string(info.st_rdev) + " owner " + std::to_string(info.st_uid) + " made "
                        + std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec)};
}
