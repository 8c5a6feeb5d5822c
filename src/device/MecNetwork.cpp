// Network operations: the packet context the dial-up connection uses.

#include "device/at/AtArgs.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"

#include <string>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// An APN is dot-separated labels of letters, digits and hyphens (TS 23.003
// 9.1); operators also use '_'. At most 100 characters.
bool isApn(const std::string& apn)
{
    if (apn.size() > 100)
        return false;
    for (const char c : apn)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
              || c == '_'))
            return false;
    return true;
}

// Dotted IPv4 text: four numbers of 0 to 255.
bool isIpv4(const std::string& text)
{
    int parts = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            break;
        if (text[i] != '.')
            return false;
        ++i;
    }
    return parts == 4;
}

}  // namespace

MecCode MEC_SetModemPara(const char* pdpType, const char* apn, const char* pdpAddress)
{
    std::string type = pdpType ? pdpType : "";
    const std::string accessPoint = apn ? apn : "";
    const std::string address = pdpAddress ? pdpAddress : "";
    if (type.empty())
        type = "IP";
    if ((type != "IP" && type != "PPP") || !isApn(accessPoint) || (!address.empty() && !isIpv4(address))) {
        logDeviceEvent("the packet context was not set: type \"" + type + "\", APN \"" + accessPoint + "\", address \""
                       + address + "\" cannot be sent");
        return mec::BadArgument;
    }
    // Context 1 is the one the dial-up connection (*99#) uses.
    const at::AtCommand command{.text = "AT+CGDCONT=1," + at::quotedArg(type) + "," + at::quotedArg(accessPoint) + ","
                                        + at::quotedArg(address)};
    return queryOk(lib(), command);
}
