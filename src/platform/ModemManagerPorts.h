#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <vector>

// What ModemManager holds, asked over D-Bus (its object manager). Nothing
// here starts ModemManager: a service that is not running is not activated.
namespace ModemManagerPorts {

constexpr const char* Service = "org.freedesktop.ModemManager1";
constexpr const char* ManagerPath = "/org/freedesktop/ModemManager1";
constexpr const char* ModemInterface = "org.freedesktop.ModemManager1.Modem";

// A bus that lies is not believed past these.
constexpr int MaxModems = 32;
constexpr int MaxPortsPerModem = 64;

struct Modem {
    QString objectPath;
    QString device;      // the USB device's sysfs path
    QStringList ports;   // kernel names: "ttyUSB2", "cdc-wdm0", "wwan0"
};

struct Answer {
    bool running = false;
    std::vector<Modem> modems;
    QString error;  // set when the bus answered something unexpected

    // The modem that has the port (a kernel name or a /dev path), or null.
    const Modem* holding(const QString& port) const;
};

// Asks `bus` (the system bus in the program; a private bus in tests),
// waiting at most timeoutMs for the answer.
Answer query(const QDBusConnection& bus, int timeoutMs = 1000);

} // namespace ModemManagerPorts
