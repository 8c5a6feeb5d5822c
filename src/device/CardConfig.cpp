/*
 * Reads where the card is from an ini file and lists the serial ports a card may use. The
 * path-taking load() reads the Card section: a Port of "auto" gives Auto, any other non-empty Port
 * except "virtual" gives a device path, and anything else keeps the default virtual card. The
 * no-argument load() reads card.ini from the settings folder and then resolves the scenario
 * through DataPaths.
 */
#include "device/CardConfig.h"

#include "platform/DataPaths.h"
#include "platform/ProfileReader.h"

#include <QDir>

#include <algorithm>

CardConfig CardConfig::load(const std::string& iniPath)
{
    const ProfileReader ini(QString::fromStdString(iniPath));
    CardConfig config;
    // Trimmed first, so " auto " still counts as auto. Both keywords are compared without regard
    // to case.
    const QString port = ini.readString("Card", "Port", QString(), 1024).trimmed();
    config.scenario = ini.readString("Card", "Scenario", "./virtualcard-scenarios/default.json", 1024).toStdString();
    if (port.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        config.kind = Kind::Auto;
    else if (!port.isEmpty() && port.compare(QLatin1String("virtual"), Qt::CaseInsensitive) != 0) {
        config.kind = Kind::Path;
        config.path = port.toStdString();
    }
    return config;
}

CardConfig CardConfig::load()
{
    const DataPaths& paths = DataPaths::current();
    CardConfig config = load(paths.settingsFile(QStringLiteral("card.ini")).toStdString());
    // Runs whether or not the ini set a Scenario, so the built-in default is resolved the same
    // way.
    config.scenario = paths.resource(QString::fromStdString(config.scenario)).toStdString();
    return config;
}

std::vector<std::string> candidateSerialPorts(const std::string& devFolder)
{
    const QDir dev(QString::fromStdString(devFolder));
    std::vector<std::string> ports;
    // Cards put their AT port on an ACM interface or on one of several
    // ttyUSB ports of the same device; all are tried, lowest number first.
    for (const QString& name : dev.entryList({"ttyACM*", "ttyUSB*"}, QDir::System | QDir::Files)) {
        ports.push_back(dev.filePath(name).toStdString());
    }
    // Shorter names sort first so numbers order as numbers: "/dev/ttyUSB2" (12 characters) comes
    // before "/dev/ttyUSB10" (13). At equal length, text order puts ttyACM0 before ttyUSB0.
    std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return ports;
}
