// Network operations: the packet context the dial-up connection uses and
// its authentication.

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

// A user name or password as +CGAUTH takes it: a quoted string, so no
// quote and no control character, which cards read differently (a
// backslash is escaped by quotedArg).
bool isCredential(const std::string& text)
{
    if (text.size() > 100)
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"')
            return false;
    }
    return true;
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

MecCode MEC_SetModemAuth(std::uint8_t auth, const char* user, const char* password)
{
    const std::string userName = user ? user : "";
    const std::string secret = password ? password : "";
    if (auth > 2 || !isCredential(userName) || !isCredential(secret)) {
        // Neither text goes to the log: one holds a password, both may hold
        // the line ends that made them unfit.
        logDeviceEvent("the context's authentication was not set: protocol " + std::to_string(auth)
                       + ", the user name or the password cannot be sent");
        return mec::BadArgument;
    }
    std::string text = "AT+CGAUTH=1," + std::to_string(auth);
    if (auth != 0)
        text += "," + at::quotedArg(userName) + "," + at::quotedArg(secret);
    const at::AtCommand command{.text = text};
    const at::AtResult result = lib().run(command);
    if (result.ok())
        return mec::Ok;
    // +CGAUTH is optional in TS 27.007: a card without it answers a plain
    // ERROR, whatever +CMEE says.
    if (result.outcome == at::Outcome::Error)
        return mec::NotSupported;
    return lib().failureCode(command, result);
}
