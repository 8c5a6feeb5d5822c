/*
 * Passes each card operation to the device-control library through askCard, with context_ as the
 * completion's receiver. Each lambda makes the library call, copying what it needs by value, and
 * returns either the library's code alone or a tuple of the code and the outputs read. Outputs
 * start zeroed or default-constructed, so a failing call still answers with those values.
 * readFieldSizes is the only operation that goes to the card client directly, handing a read of
 * the field limits back to the business root's settings.
 */
#include "app/CardDevice.h"

#include "business/TBL_base.h"

#include <cstring>

namespace {
// The text at the start of a record field, without reading past it.
std::string fieldText(const char* field, std::size_t size)
{
    // strnlen stops at the first NUL or at `size`, whichever comes first: a field holding "LTE"
    // followed by zeros gives "LTE", while a field of `size` bytes with no NUL gives all of them.
    return std::string(field, strnlen(field, size));
}
} // namespace

void MecCardDevice::echo(CardDone<> done)
{
    askCard(&context_, [] { return MEC_Echo(); }, std::move(done));
}

void MecCardDevice::clearEcho(CardDone<> done)
{
    askCard(&context_, [] { return MEC_ClearEcho(); }, std::move(done));
}

void MecCardDevice::isNetSupportLock(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t supported = 0; return std::tuple{MEC_IsNetSupportLock(&supported), supported}; },
            std::move(done));
}

void MecCardDevice::getOperationMode(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t mode = 0; return std::tuple{MEC_GetOperationMode(&mode), mode}; },
            std::move(done));
}

void MecCardDevice::setOperationMode(std::uint8_t mode, CardDone<> done)
{
    askCard(&context_, [mode] { return MEC_SetOperationMode(mode); }, std::move(done));
}

void MecCardDevice::getPinState(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t state = 0; return std::tuple{MEC_GetPinState(&state), state}; },
            std::move(done));
}

void MecCardDevice::setPin(const std::string& code, const std::string& newPin, CardDone<> done)
{
    // The strings are copied into the lambda because the call may run after the caller's strings
    // are gone; an empty new PIN is passed as a null pointer.
    askCard(&context_, [code, newPin] { return MEC_SetPin(code.c_str(), newPin.empty() ? nullptr : newPin.c_str()); },
            std::move(done));
}

void MecCardDevice::netcardStart(CardDone<> done)
{
    askCard(&context_, [] { return MEC_NetcardStart(); }, std::move(done));
}

void MecCardDevice::netcardStop(CardDone<> done)
{
    askCard(&context_, [] { return MEC_NetcardStop(); }, std::move(done));
}

void MecCardDevice::getNetworkPara(CardDone<NetworkParameters> done)
{
    askCard(&context_, [] {
        char record[MecNetworkRecordSize] = {};
        NetworkParameters out;
        const MecCode code = MEC_GetNetworkPara(record);
        // On a failing code the record is not read, so type stays empty and domain stays 255.
        if (code == 0) {
            out.type = fieldText(record, MecNetworkDomainOffset);
            out.domain = static_cast<std::uint8_t>(record[MecNetworkDomainOffset]);
        }
        return std::tuple{code, out};
    }, std::move(done));
}

void MecCardDevice::getZdonPara(CardDone<OperatorParameters> done)
{
    askCard(&context_, [] {
        char record[MecOperatorRecordSize] = {};
        OperatorParameters out;
        const MecCode code = MEC_GetZdonPara(record);
        if (code == 0) {
            // The name is whatever precedes the roaming offset; the roaming text runs from there
            // to the record's end, and each is cut at its first NUL.
            out.name = fieldText(record, MecOperatorRoamingOffset);
            out.roaming = fieldText(record + MecOperatorRoamingOffset, MecOperatorRecordSize - MecOperatorRoamingOffset);
        }
        return std::tuple{code, out};
    }, std::move(done));
}

void MecCardDevice::getCsq(CardDone<int> done)
{
    askCard(&context_, [] { int level = 0; return std::tuple{MEC_GetCsq(&level), level}; }, std::move(done));
}

void MecCardDevice::getCspower(CardDone<int> done)
{
    askCard(&context_, [] { int value = 0; return std::tuple{MEC_GetCspower(&value), value}; }, std::move(done));
}

void MecCardDevice::ifPinEnable(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t enabled = 0; return std::tuple{MEC_IfPinEnable(&enabled), enabled}; },
            std::move(done));
}

void MecCardDevice::testSimState(CardDone<> done)
{
    askCard(&context_, [] { return MEC_TestSimState(); }, std::move(done));
}

void MecCardDevice::getNetLockStatus(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t status = 0; return std::tuple{MEC_GetNetLockStatus(&status), status}; },
            std::move(done));
}

void MecCardDevice::unlockNet(const std::string& code, CardDone<std::uint8_t> done)
{
    askCard(&context_, [code] {
        std::uint8_t status = 0;
        return std::tuple{MEC_UnlockNet(code.c_str(), &status), status};
    }, std::move(done));
}

void MecCardDevice::readServiceProviderName(CardDone<std::string> done)
{
    askCard(&context_, [] {
        // READ BINARY of EF_SPN (6F46) from offset 1, past the display
        // condition byte: the 16 bytes of the name.
        const std::int32_t request[5] = {176, 0x6F46, 0, 1, 16};
        std::uint8_t answer[SimOperateAnswerSize] = {};
        const MecCode code = SIMOperate(request, answer);
        std::string name;
        // The name starts at the answer's text offset and cannot run past the answer buffer; on
        // failure it stays empty.
        if (code == 0)
            name = fieldText(reinterpret_cast<const char*>(answer) + SimOperateTextOffset,
                             SimOperateAnswerSize - SimOperateTextOffset);
        return std::tuple{code, name};
    }, std::move(done));
}

void MecCardDevice::poweroff(CardDone<> done)
{
    askCard(&context_, [] { return MEC_Poweroff(0); }, std::move(done));
}

void MecCardDevice::setCheckCard(bool enabled, CardDone<> done)
{
    askCard(&context_, [enabled] { return enabled ? MEC_enableCheckCard() : MEC_disableCheckCard(); },
            std::move(done));
}

void MecCardDevice::readFieldSizes(CardDone<> done)
{
    TBL_base* root = businessRoot();
    // Without a business root the completion is called at once, before this returns, not on a
    // later turn of the event loop.
    if (!root) {
        if (done)
            done(bl::RootNotCreated);
        return;
    }
    // Asked on the card thread, taken into the limits here: the windows
    // read the limits at any time.
    cardClient().request(
        &context_,
        [query = root->settings().query(), asked = root->settings().stamp()] {
            TBLSet::Sizes read = TBLSet::readSizes(query, TBLSet::kAllStorages);
            read.asked = asked;
            return read;
        },
        [done = std::move(done)](const TBLSet::Sizes& read) {
            // The root is looked up again because it may be gone by the time the answer arrives;
            // in that case the code is RootNotCreated.
            TBL_base* root = businessRoot();
            const MecCode code = root ? root->settings().takeSizes(read) : bl::RootNotCreated;
            if (done)
                done(code);
        });
}

void MecCardDevice::setModemPara(const ModemParameters& parameters, CardDone<> done)
{
    askCard(&context_, [parameters] {
        // A profile that leaves the card's context skips MEC_SetModemPara and counts as success,
        // so only the credentials may still be set.
        const MecCode context = parameters.leavesCardContext()
                                    ? MecCode{0}
                                    : MEC_SetModemPara(parameters.pdpType.toLatin1().constData(),
                                                       parameters.apn.toUtf8().constData(),
                                                       parameters.pdpAddress.toLatin1().constData());
        // A failed context stops here with its code; a profile without credentials ends with the
        // context's code.
        if (context != 0 || !parameters.hasCredentials)
            return context;
        // A card without +CGAUTH (4) still dials: pppd offers the credentials
        // to the network itself.
        const MecCode auth = MEC_SetModemAuth(static_cast<std::uint8_t>(parameters.authProtocol),
                                              parameters.userName.toUtf8().constData(),
                                              parameters.password.toUtf8().constData());
        // Example: an authentication code of 4 becomes 0, while any other code, such as 3, is
        // passed on.
        return auth == 4 ? MecCode{0} : auth;
    }, std::move(done));
}

void MecCardDevice::readEmergencyNumbers(CardDone<EmergencyList> done)
{
    askCard(&context_, [] {
        std::array<char, MecEmergencyListSize> bytes{};
        const MecCode code = MEC_GetEmergencyCall(bytes.data());
        EmergencyList list;
        // The list is filled from the zeroed buffer only on success; otherwise the completion gets
        // a default-constructed list.
        if (code == 0)
            list.fill(bytes.data());
        return std::tuple{code, list};
    }, std::move(done));
}
