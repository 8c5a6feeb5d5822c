#pragma once

#include "device/at/ParseNetwork.h"

#include <cstdint>
#include <string>

class DeviceLibrary;

// The card's registration as the program shows it: network type text,
// service domain and roaming, from the circuit-switched (+CREG) and the
// packet-switched (+CGREG) registration.
struct Registration {
    at::Creg cs;
    at::Creg ps;

    // "No Service", "Limited Service", or the radio technology in use
    // ("GSM", "GPRS", "EDGE", "UMTS", "HSDPA", "HSUPA", "HSPA", "LTE").
    std::string networkType() const;
    // 0 circuit-switched only, 1 packet-switched only, 2 both, 255 none.
    std::uint8_t domainByte() const;
    // "CS_ONLY", "PS_ONLY", "CS_PS" or empty.
    const char* domainText() const;
    bool roaming() const;
};

// Reads the registration now (+CREG?, +CGREG?); false when the card does
// not answer +CREG?.
bool ReadRegistration(DeviceLibrary& library, Registration& out);
// The selected operator's long name (+COPS?), "Not Found" when none.
bool ReadOperatorName(DeviceLibrary& library, std::string& out);

namespace NetworkReports {
// Turns the registration codes the card sends by itself into ZpasNotify
// (network type) and ZdonNotify (operator, domain, roaming).
void install(DeviceLibrary& library);
} // namespace NetworkReports
