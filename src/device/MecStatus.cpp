// Status operations: operation mode, signal, battery, network, versions.

#include "device/at/ParseGeneral.h"
#include "device/at/ParseSim.h"
#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/NetworkReports.h"
#include "device/Query.h"
#include "platform/RecordText.h"

#include <algorithm>
#include <cstring>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// An identification answer without prefix (+CGMR, +CGMM); some cards put
// the command's name in front, and such a line is the answer too, not an
// unsolicited code.
MecCode identification(const char* text, const char* prefix, std::string& out)
{
    return queryAnswer(lib(), {.text = text, .prefixes = {prefix}, .bareLines = true},
                       [&](const at::AtResult& result) { return at::parseIdentification(result.lines, prefix, out); });
}
} // namespace

MecCode MEC_GetOperationMode(std::uint8_t* mode)
{
    int fun = 0;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CFUN?", .prefixes = {"+CFUN:"}}, fun, at::parseCfunQuery))
        return code;
    // 1 is full function; 0 (minimum) and 4 (radio off) are both offline.
    *mode = fun == 1 ? 5 : 6;
    return mec::Ok;
}

MecCode MEC_SetOperationMode(std::uint8_t mode)
{
    if (mode != 5 && mode != 6)
        return mec::BadArgument;
    // Some cards set their message storages back when the radio restarts.
    lib().messages().selectionUnknown();
    return codeOf(lib().run({.text = mode == 5 ? "AT+CFUN=1" : "AT+CFUN=4", .timeout = at::kRadioTimeout}));
}

MecCode MEC_GetCsq(int* level)
{
    at::Csq csq;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CSQ", .prefixes = {"+CSQ:"}}, csq, at::parseCsq))
        return code;
    *level = csq.rssi;
    return mec::Ok;
}

MecCode MEC_GetCspower(int* value)
{
    at::Cbc cbc;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CBC", .prefixes = {"+CBC:"}}, cbc, at::parseCbc))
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
    if (const MecCode code = readRegistration(lib(), registration))
        return code;
    auto* bytes = static_cast<char*>(record);
    std::memset(bytes, 0, MecNetworkRecordSize);
    copyRecordText(bytes, MecNetworkDomainOffset, registration.networkType());
    bytes[MecNetworkDomainOffset] = static_cast<char>(registration.domainByte());
    return mec::Ok;
}

MecCode MEC_GetZdonPara(void* record)
{
    Registration registration;
    std::string name;
    if (const MecCode code = readRegistration(lib(), registration))
        return code;
    if (const MecCode code = readOperatorName(lib(), name))
        return code;
    auto* bytes = static_cast<char*>(record);
    std::memset(bytes, 0, MecOperatorRecordSize);
    copyRecordText(bytes, MecOperatorRoamingOffset, name);
    copyRecordText(bytes + MecOperatorRoamingOffset, MecOperatorRecordSize - MecOperatorRoamingOffset,
                   registration.roaming() ? "ROAM_ON" : "ROAM_OFF");
    return mec::Ok;
}

MecCode MEC_TestSimState()
{
    // The SIM's message storage answers once the SIM has finished loading.
    const at::AtCommand storage{.text = "AT+CPMS?", .prefixes = {"+CPMS:"}};
    if (!lib().storageQueryRefused()) {
        const at::AtResult result = lib().run(storage);
        if (result.ok())
            return mec::Ok;
        if (!mayBeUnknownCommand(result))
            return lib().failureCode(storage, result);
    }
    // A card that does not answer +CPMS? (or cannot say why it fails):
    // the SIM is ready when it is unlocked and its phonebook answers. Once
    // the phonebook answers while +CPMS? still fails, the card is known
    // not to answer +CPMS? and it is not asked again.
    at::PinState pin;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CPIN?", .prefixes = {"+CPIN:"}}, pin, at::parseCpinQuery))
        return code;
    if (pin != at::PinState::Ready)
        return mec::Failed;
    const at::AtCommand phonebook{.text = "AT+CPBS?", .prefixes = {"+CPBS:"}};
    const at::AtResult book = lib().run(phonebook);
    if (!book.ok())
        return lib().failureCode(phonebook, book);
    if (!lib().storageQueryRefused())
        lib().noteStorageQueryRefused();
    return mec::Ok;
}

MecCode MEC_GetSoftwareVersion(char* version, char* internalVersion)
{
    std::string revision;
    if (const MecCode code = identification("AT+CGMR", "+CGMR:", revision))
        return code;
    copyRecordText(version, MecVersionSize, revision);
    copyRecordText(internalVersion, MecVersionSize, revision);
    return mec::Ok;
}

MecCode MEC_GetBoardVersion(char* version)
{
    std::string model;
    if (const MecCode code = identification("AT+CGMM", "+CGMM:", model))
        return code;
    copyRecordText(version, MecVersionSize, model);
    return mec::Ok;
}

MecCode MEC_QueryImei(char* imei)
{
    std::string serial;
    if (const MecCode code =
            queryLines(lib(), {.text = "AT+CGSN", .prefixes = {"+CGSN:"}, .bareLines = true}, serial, at::parseCgsn))
        return code;
    copyRecordText(imei, MecImeiSize, serial);
    return mec::Ok;
}
