#pragma once

#include "device/at/ParseNetwork.h"
#include "device/MecApi.h"

#include <cstdint>
#include <mutex>
#include <optional>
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
    bool operator==(const Registration&) const = default;
};

// Reads the registration now (+CREG?, +CGREG?). A card without packet
// service answers ERROR to +CGREG?: circuit-switched only then.
MecCode readRegistration(DeviceLibrary& library, Registration& out);
// The selected operator's long name (+COPS?), "Not Found" when none.
MecCode readOperatorName(DeviceLibrary& library, std::string& out);

// Turns the registration codes the card sends by itself into ZpasNotify
// (network type) and ZdonNotify (operator, domain, roaming). Only a change
// is reported, and the operator's name is read again only when the cell or
// the roaming state changed: a card that repeats its reports, or floods
// them, costs no command per report.
class NetworkReports {
public:
    explicit NetworkReports(DeviceLibrary& library) : library_(library) {}
    void install();
    // A new session: nothing has been reported yet.
    void reset();

private:
    void report(const at::Creg& update, bool packet);
    std::string operatorNameFor(const Registration& now);

    DeviceLibrary& library_;
    std::mutex lock_;
    std::optional<Registration> last_;
    // The registration the operator's name was read for.
    std::optional<Registration> nameReadFor_;
    std::string name_;
};
