// Status operations: operation mode, signal, battery, network, versions.

#include "DeviceLibrary.h"
#include "RecordText.h"
#include "MecApi.h"
#include "MecCodes.h"
#include "NetworkReports.h"
#include "device/at/ParseGeneral.h"

#include <algorithm>
#include <cstring>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}


// One information line that answers a command, parsed by `parse`.
template <class T, class Parse>
MecCode query(const char* text, const char* prefix, T& out, Parse parse)
{
    const at::AtResult result = lib().run({.text = text, .prefixes = {prefix}});
    if (!result.ok())
        return codeOf(result);
    const std::string* line = result.line(prefix);
    return line && parse(*line, out) ? mec::Ok : mec::Failed;
}

// An identification answer without prefix (+CGMR, +CGMM, +CGSN).
MecCode identification(const char* text, const char* prefix, std::string& out)
{
    const at::AtResult result = lib().run({.text = text, .bareLines = true});
    if (!result.ok())
        return codeOf(result);
    return at::parse_identification(result.lines, prefix, out) ? mec::Ok : mec::Failed;
}
} // namespace

MecCode MEC_GetOperationMode(std::uint8_t* mode)
{
    int fun = 0;
    if (const MecCode code = query("AT+CFUN?", "+CFUN:", fun, at::parse_cfun_query))
        return code;
    // 1 is full function; 0 (minimum) and 4 (radio off) are both offline.
    *mode = fun == 1 ? 5 : 6;
    return mec::Ok;
}

MecCode MEC_SetOperationMode(std::uint8_t mode)
{
    if (mode != 5 && mode != 6)
        return mec::BadArgument;
    return codeOf(lib().run({.text = mode == 5 ? "AT+CFUN=1" : "AT+CFUN=4", .timeout = at::kNetworkTimeout}));
}

MecCode MEC_GetCsq(int* level)
{
    at::Csq csq;
    if (const MecCode code = query("AT+CSQ", "+CSQ:", csq, at::parse_csq))
        return code;
    *level = csq.rssi;
    return mec::Ok;
}

MecCode MEC_GetCspower(int* value)
{
    at::Cbc cbc;
    if (const MecCode code = query("AT+CBC", "+CBC:", cbc, at::parse_cbc))
        return code;
    // The program's scale runs to 255 and takes a card offline at 175 or
    // below: 0 % sits at the bottom of the usable range, 100 % at the top.
    // A card on external power (bcs 1 or 2) counts as full; a power fault as empty.
    if (cbc.bcs == 3)
        *value = 0;
    else if (cbc.bcs == 1 || cbc.bcs == 2)
        *value = 255;
    else
        *value = 175 + (std::clamp(cbc.bcl, 0, 100) * 80 + 50) / 100;
    return mec::Ok;
}

MecCode MEC_GetNetworkPara(void* record)
{
    Registration registration;
    if (!ReadRegistration(lib(), registration))
        return lib().started() ? mec::Failed : mec::NoCard;
    auto* bytes = static_cast<char*>(record);
    CopyRecordText(bytes, MecNetworkDomainOffset, registration.networkType());
    std::memset(bytes + MecNetworkDomainOffset, 0, MecNetworkRecordSize - MecNetworkDomainOffset);
    bytes[MecNetworkDomainOffset] = static_cast<char>(registration.domainByte());
    return mec::Ok;
}

MecCode MEC_GetZdonPara(void* record)
{
    Registration registration;
    std::string name;
    if (!ReadRegistration(lib(), registration) || !ReadOperatorName(lib(), name))
        return lib().started() ? mec::Failed : mec::NoCard;
    auto* bytes = static_cast<char*>(record);
    std::memset(bytes, 0, MecOperatorRecordSize);
    CopyRecordText(bytes, MecOperatorRoamingOffset, name);
    CopyRecordText(bytes + MecOperatorRoamingOffset, MecOperatorRecordSize - MecOperatorRoamingOffset,
             registration.roaming() ? "ROAM_ON" : "ROAM_OFF");
    return mec::Ok;
}

MecCode MEC_TestSimState()
{
    // The SIM's message storage answers once the SIM has finished loading.
    return codeOf(lib().run({.text = "AT+CPMS?", .prefixes = {"+CPMS:"}}));
}

MecCode MEC_GetSoftwareVersion(char* version, char* internalVersion)
{
    std::string revision;
    if (const MecCode code = identification("AT+CGMR", "+CGMR:", revision))
        return code;
    CopyRecordText(version, MecVersionSize, revision);
    CopyRecordText(internalVersion, MecVersionSize, revision);
    return mec::Ok;
}

MecCode MEC_GetBoardVersion(char* version)
{
    std::string model;
    if (const MecCode code = identification("AT+CGMM", "+CGMM:", model))
        return code;
    CopyRecordText(version, MecVersionSize, model);
    return mec::Ok;
}

MecCode MEC_QueryImei(char* imei)
{
    const at::AtResult result = lib().run({.text = "AT+CGSN", .bareLines = true});
    if (!result.ok())
        return codeOf(result);
    std::string serial;
    if (!at::parse_cgsn(result.lines, serial))
        return mec::Failed;
    CopyRecordText(imei, MecImeiSize, serial);
    return mec::Ok;
}
