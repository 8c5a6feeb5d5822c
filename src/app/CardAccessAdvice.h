#pragma once

#include "platform/ModemManagerPorts.h"
#include "platform/PortPermission.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

// Tells the user why a real card cannot be reached, where the library alone
// would only see "no card": a port of a group the user is not in
// ("dialout"), or ModemManager holding the card's port. Each is told once a
// run; the virtual card needs neither.
class CardAccessAdvice {
public:
    struct Situation {
        // The port card.ini names, or every candidate of Port=auto.
        std::vector<PortPermission> ports;
        ModemManagerPorts::Answer modemManager;
    };

    // The group the user lacks, when no port can be opened for want of it;
    // empty when a port can be opened or none is denied.
    static QString permissionText(const std::vector<PortPermission>& ports);
    // ModemManager's hold on one of the ports, with what to do; `udevRule`
    // is the shipped rule that keeps it off the card.
    static QString modemManagerText(const std::vector<PortPermission>& ports,
                                    const ModemManagerPorts::Answer& modemManager, const QString& udevRule);

    // The situation now, from card.ini, the ports and `bus` (the system
    // bus, where ModemManager lives); none for the virtual card.
    static std::optional<Situation> look(const QDBusConnection& bus);
    // The shipped udev rule, as a path to copy from.
    static QString udevRulePath();

    // The texts of the situation not told yet this run, one paragraph each.
    QString untold(const Situation& situation);
    // Looks, and shows what is untold in a message box.
    void check(QWidget* owner, const QDBusConnection& bus = QDBusConnection::systemBus());

private:
    bool permissionTold_ = false;
    bool modemManagerTold_ = false;
};

// The main window's: told as the card is not detected.
CardAccessAdvice& cardAccessAdvice();
