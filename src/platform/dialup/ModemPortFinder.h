#pragma once

// Finds the card's modem port from the port its AT channel uses, through
// sysfs: a USB data card shows one tty per USB interface, and the one that
// takes ATD and PPP is a sibling of the AT port.
//
// The rule, kept conservative so that a wrong port is never dialled:
// - the AT port (a link such as /dev/serial/by-id/... is resolved first)
//   must be a tty whose sysfs device sits on a USB interface;
// - the candidates are the ttys (ttyUSB*, ttyACM*) of the other interfaces
//   of the same USB device; the AT port itself is never one;
// - a CDC ACM interface (bInterfaceClass 02, subclass 02) is the modem when
//   there is one, the lowest-numbered such interface first;
// - else the lowest-numbered candidate interface: cards with vendor-specific
//   interfaces (class ff) put their modem port first, before the diagnostic
//   and AT ports;
// - nothing else (no USB parent, no sibling with a tty) finds no modem.

#include "platform/dialup/DialupService.h"

#include <optional>
#include <string>

namespace dialup {

class ModemPortFinder {
public:
    // sysfsRoot is "/sys" on a real machine; devRoot is where the tty nodes
    // are named ("/dev").
    explicit ModemPortFinder(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

    std::optional<ModemDevice> find(const std::string& atPort) const;

private:
    std::string sysfsRoot_;
    std::string devRoot_;
};

}  // namespace dialup
