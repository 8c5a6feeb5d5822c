#include "device/MessageCommands.h"

#include "device/at/AtArgs.h"
#include "device/at/ParseMessages.h"
#include "device/CardMessages.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/MessageRecord.h"
#include "device/pdu/Pdu.h"
#include "device/Query.h"

#include <mutex>

namespace messages {

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// A message the card holds but nobody can read: kept in the list as
// "other", so that the program neither shows it nor takes its place for
// free.
MEC_SMS_RECORD unreadableRecord(std::uint8_t storage, std::uint16_t index)
{
    MEC_SMS_RECORD r{};
    r.index = index;
    r.storage = storage;
    r.status = mecsms::StatusOther;
    return r;
}

MEC_SMS_RECORD recordOfPdu(std::uint8_t storage, int index, int stat, const std::string& hex)
{
    const auto at = static_cast<std::uint16_t>(index);
    const pdu::Decoded decoded = pdu::decodeHex(hex);
    if (!decoded.ok()) {
        logDeviceEvent("a stored message (" + CardMessages::cardStorage(storage) + " " + std::to_string(index)
                       + ") cannot be read: " + std::string(pdu::errorText(decoded.error)) + " at octet "
                       + std::to_string(decoded.offset) + " of " + hex.substr(0, 400));
        return unreadableRecord(storage, at);
    }
    const std::uint8_t status = lib().messages().viewStatus(storage, at, hex, statusOf(stat, decoded.sms.type));
    return recordOf(decoded.sms, status, storage, at);
}

}  // namespace

MecCode selectStorage(std::uint8_t storage)
{
    CardMessages& state = lib().messages();
    const std::string name = CardMessages::cardStorage(storage);
    if (name.empty())
        return mec::BadArgument;
    if (state.absent().absent(storage))
        return mec::NotSupported;
    if (!state.needsSelection(name))
        return mec::Ok;
    const at::AtCommand command{.text = "AT+CPMS=\"" + name + "\",\"" + name + "\"", .prefixes = {"+CPMS:"},
                                .timeout = at::kSimTimeout};
    std::vector<at::StorageUse> use;
    const at::AtResult result = lib().run(command);
    if (!result.ok()) {
        state.selectionUnknown();
        if (refusesStorage(result)) {
            state.absent().note(storage, "message storage " + name, command.text, result);
            return mec::NotSupported;
        }
        return lib().failureCode(command, result);
    }
    // The answer gives the capacity; a card that leaves it out still works.
    if (const std::string* line = result.line("+CPMS:"); line && at::parseCpmsSet(*line, use) && !use.empty())
        state.setCapacity(storage, use.front().total);
    state.selected(name);
    return mec::Ok;
}

MecCode listCard(std::uint8_t storage, std::vector<MEC_SMS_RECORD>& out)
{
    auto guard = lib().messages().commandLock();
    if (const MecCode code = selectStorage(storage))
        return code;
    // A full SIM lists a few hundred messages; a slow card takes a while.
    const at::AtCommand command{.text = "AT+CMGL=4", .prefixes = {"+CMGL:"}, .pduLines = true,
                                .timeout = at::kNetworkTimeout};
    std::vector<at::ListedMessage> listed;
    if (const MecCode code = queryLines(lib(), command, listed, at::parseCmgl))
        return code;
    out.clear();
    out.reserve(listed.size());
    for (const at::ListedMessage& m : listed)
        if (m.index >= 0 && m.index <= 0xFFFF)
            out.push_back(recordOfPdu(storage, m.index, m.stat, m.pdu));
    return mec::Ok;
}

MecCode readCard(std::uint8_t storage, std::uint16_t index, MEC_SMS_RECORD& out, std::string* pduHex)
{
    auto guard = lib().messages().commandLock();
    if (const MecCode code = selectStorage(storage))
        return code;
    const at::AtCommand command{.text = "AT+CMGR=" + std::to_string(index), .prefixes = {"+CMGR:"},
                                .pduLines = true, .timeout = at::kSimTimeout};
    const at::AtResult result = lib().run(command);
    if (!result.ok()) {
        // 321: nothing at that index.
        if (result.outcome == at::Outcome::CmsError && result.code == 321)
            return mec::NoRecord;
        return lib().failureCode(command, result);
    }
    // Some cards answer an empty place with a bare OK.
    if (!result.line("+CMGR:"))
        return mec::NoRecord;
    at::ReadMessage read;
    if (!at::parseCmgr(result.lines, read)) {
        logUnreadableAnswer(command, result);
        return mec::Failed;
    }
    out = recordOfPdu(storage, index, read.stat, read.pdu);
    if (pduHex)
        *pduHex = read.pdu;
    return mec::Ok;
}

MecCode writeCard(std::uint8_t storage, const MEC_SMS_RECORD& record, std::uint16_t& index)
{
    std::string why;
    const auto sms = smsToSave(record, &why);
    if (!sms) {
        logDeviceEvent("a message was not filed: " + why);
        return mec::BadArgument;
    }
    const pdu::Encoded encoded = pdu::encode(*sms);
    if (!encoded.ok()) {
        logDeviceEvent("a message was not filed: " + std::string(pdu::errorText(encoded.error)));
        return mec::BadArgument;
    }
    auto guard = lib().messages().commandLock();
    if (const MecCode code = selectStorage(storage))
        return code;
    const at::AtCommand command{.text = "AT+CMGW=" + std::to_string(encoded.tpduLength) + ","
                                        + std::to_string(statOf(record.status)),
                                .prefixes = {"+CMGW:"}, .timeout = at::kSimTimeout, .promptPayload = encoded.hex()};
    int written = 0;
    if (const MecCode code = queryLine(lib(), command, written, at::parseCmgw))
        return code;
    if (written < 0 || written > 0xFFFF)
        return mec::Failed;
    index = static_cast<std::uint16_t>(written);
    return mec::Ok;
}

MecCode deleteCard(std::uint8_t storage, std::uint16_t index)
{
    auto guard = lib().messages().commandLock();
    if (const MecCode code = selectStorage(storage))
        return code;
    if (const MecCode code = queryOk(lib(), {.text = "AT+CMGD=" + std::to_string(index), .timeout = at::kSimTimeout}))
        return code;
    lib().messages().forget(storage, index);
    return mec::Ok;
}

}  // namespace messages
