#include "device/PcMessages.h"

#include "device/DeviceLog.h"

void PcMessages::open(const std::string& path)
{
    if (const MecCode code = database_.open(path))
        logDeviceEvent("the PC messages in " + path + " cannot be used (code " + std::to_string(code)
                       + "): PC operations fail until the file is repaired or moved away");
}
