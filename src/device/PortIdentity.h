#pragma once

// Who is behind a serial port's path. A tty number is handed to the next
// device that comes: /dev/ttyUSB2 of a card pulled out may a minute later
// be a GPS receiver's, and /dev/pts/3 another user's terminal. The library
// reopens a configured path only while it still leads to the same device.
//
// A USB port is the same device when the USB vendor, product, serial number
// (or, without one, the USB port it sits in) and the interface match, read
// from sysfs. A port without a sysfs device (a pseudo-terminal) is the same
// only while it is the same node: device number, owner and creation time.

#include <optional>
#include <string>

struct PortIdentity {
    std::string text;  // what was compared, for the log
    bool operator==(const PortIdentity&) const = default;
};

// nullopt when the path leads to no character device.
std::optional<PortIdentity> identifyPort(const std::string& path, const std::string& sysRoot = "/sys");

// The identity of a tty whose sysfs device folder (the resolved
// /sys/dev/char/<major>:<minor>) is `ttyFolder`: the USB device and the
// interface above it, or the folder itself for a port that is not on USB.
std::string sysfsIdentity(const std::string& ttyFolder);
