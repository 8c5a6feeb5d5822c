// Short-message operations: the SIM (storage 0) and the card memory (1)
// through TS 27.005 in PDU mode, the PC (2) through the library's database.

#include "device/at/AtArgs.h"
#include "device/at/ParseMessages.h"
#include "device/CardMessages.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/MessageCommands.h"
#include "device/MessageRecord.h"
#include "device/pdu/Pdu.h"
#include "device/Query.h"
#include "platform/RecordText.h"

#include <cstring>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

bool isCard(std::uint8_t storage)
{
    return storage == mecsms::Sim || storage == mecsms::CardMemory;
}

MecCode runOk(const std::string& text, at::Millis timeout = at::kDefaultTimeout)
{
    return queryOk(lib(), {.text = text, .timeout = timeout});
}

// The card's storage for arriving messages, by save location: the SIM for
// "SIM" and for "PC" (the library moves them to the PC as they come), the
// card memory for the card's own choice.
MecCode applySaveLocation(std::uint8_t location)
{
    auto guard = lib().messages().commandLock();
    const char* arrivals = location == 0 ? "ME" : "SM";
    const at::AtCommand command{.text = std::string("AT+CPMS=\"SM\",\"SM\",\"") + arrivals + "\"",
                                .prefixes = {"+CPMS:"}, .timeout = at::kSimTimeout};
    at::AtResult result = lib().run(command);
    lib().messages().selected("SM");
    if (!result.ok() && location == 0) {
        // A card without a memory of its own keeps them on the SIM.
        result = lib().run({.text = "AT+CPMS=\"SM\",\"SM\",\"SM\"", .prefixes = {"+CPMS:"}, .timeout = at::kSimTimeout});
    }
    if (!result.ok()) {
        lib().messages().selectionUnknown();
        return lib().failureCode(command, result);
    }
    return mec::Ok;
}


}  // namespace

MecCode MEC_LoadMessages(std::uint8_t storage)
{
    std::vector<MEC_SMS_RECORD> records;
    MecCode code = mec::BadArgument;
    if (isCard(storage))
        code = messages::listCard(storage, records);
    else if (storage == mecsms::Pc)
        code = lib().pcMessages().list(records);
    if (code != mec::Ok)
        return code;
    const bool none = records.empty();
    lib().messages().setLoaded(storage, std::move(records));
    return none ? mec::NoRecord : mec::Ok;
}

MecCode MEC_GetFirstMessage(int, MEC_SMS_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return lib().messages().first(record->storage, record);
}

MecCode MEC_GetNextMessage(MEC_SMS_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    return lib().messages().next(record->storage, record);
}

MecCode MEC_GetMessage(std::uint16_t index, MEC_SMS_RECORD* record)
{
    if (!record)
        return mec::BadArgument;
    const std::uint8_t storage = record->storage;
    if (isCard(storage))
        return messages::readCard(storage, index, *record);
    if (storage == mecsms::Pc)
        return lib().pcMessages().get(index, *record);
    return mec::BadArgument;
}

MecCode MEC_SaveMessage(MEC_SMS_RECORD* record)
{
    if (!record || record->recordSize != sizeof(MEC_SMS_RECORD))
        return mec::BadArgument;
    if (isCard(record->storage)) {
        std::uint16_t index = 0;
        if (const MecCode code = messages::writeCard(record->storage, *record, index))
            return code;
        record->index = index;
        return mec::Ok;
    }
    if (record->storage == mecsms::Pc)
        return lib().pcMessages().save(*record);
    return mec::BadArgument;
}

MecCode MEC_SendMessage(MEC_SMS_RECORD* record)
{
    if (!record || record->recordSize != sizeof(MEC_SMS_RECORD))
        return mec::BadArgument;
    std::string why;
    const auto sms = messages::smsToSend(*record, lib().messages().config(), &why);
    if (!sms) {
        logDeviceEvent("a message was not sent: " + why);
        return mec::BadArgument;
    }
    const pdu::Encoded encoded = pdu::encode(*sms);
    if (!encoded.ok()) {
        logDeviceEvent("a message was not sent: " + std::string(pdu::errorText(encoded.error)));
        return mec::BadArgument;
    }
    const at::AtCommand command{.text = "AT+CMGS=" + std::to_string(encoded.tpduLength), .prefixes = {"+CMGS:"},
                                .timeout = at::kNetworkTimeout, .promptPayload = encoded.hex()};
    int reference = 0;
    return queryLine(lib(), command, reference, at::parseCmgs);
}

MecCode MEC_DeleteMessage(std::uint16_t index, std::uint8_t storage)
{
    if (isCard(storage))
        return messages::deleteCard(storage, index);
    if (storage == mecsms::Pc)
        return lib().pcMessages().remove(index);
    return mec::BadArgument;
}

MecCode MEC_SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t storage)
{
    if (storage == mecsms::Pc) {
        MEC_SMS_RECORD record{};
        if (const MecCode code = lib().pcMessages().get(index, record))
            return code;
        // Only a received message is read or unread.
        if (record.status != mecsms::StatusRead && record.status != mecsms::StatusUnread)
            return mec::Ok;
        return lib().pcMessages().setStatus(index, read ? mecsms::StatusRead : mecsms::StatusUnread);
    }
    if (!isCard(storage))
        return mec::BadArgument;
    // Reading a message marks it read in the card; there is no command for
    // unread, so the library keeps that in mind (CardMessages).
    MEC_SMS_RECORD record{};
    std::string pdu;
    if (const MecCode code = messages::readCard(storage, index, record, &pdu))
        return code;
    if (read)
        lib().messages().markRead(storage, index);
    else if (record.status == mecsms::StatusRead || record.status == mecsms::StatusUnread)
        lib().messages().markUnread(storage, index, pdu);
    return mec::Ok;
}

MecCode MEC_GetSmsCenter(char* number)
{
    if (!number)
        return mec::BadArgument;
    at::ServiceCentre centre;
    if (const MecCode code = queryLine(lib(), {.text = "AT+CSCA?", .prefixes = {"+CSCA:"}, .timeout = at::kSimTimeout},
                                       centre, at::parseCsca))
        return code;
    copyRecordText(number, mecsms::CenterSize, messages::numberFromCard(centre.address));
    return mec::Ok;
}

MecCode MEC_SetSmsCenter(const char* number)
{
    const std::string text = number ? number : "";
    if (!messages::isDiallableNumber(text))
        return mec::BadArgument;
    const char* type = text.front() == '+' ? "145" : "129";
    return runOk("AT+CSCA=" + at::quotedArg(text) + "," + type, at::kSimTimeout);
}

MecCode MEC_SetSmsConfig(MecSmsConfig config)
{
    lib().messages().setConfig(config);
    // '1' SIM, '2' PC; anything else leaves it to the card.
    const bool chosen = config.storage == '1' || config.storage == '2';
    lib().messages().setSaveLocation(chosen ? static_cast<std::uint8_t>(config.storage - '0') : 0);
    return mec::Ok;
}

MecCode MEC_GetSmsSaveLocation(std::uint32_t* location)
{
    if (!location)
        return mec::BadArgument;
    *location = lib().messages().saveLocation();
    return mec::Ok;
}

MecCode MEC_SetSmsSaveLocation(std::uint8_t location)
{
    if (location > 2)
        return mec::BadArgument;
    if (const MecCode code = applySaveLocation(location))
        return code;
    lib().messages().setSaveLocation(location);
    return mec::Ok;
}

MecCode MEC_InitSmsSet()
{
    if (const MecCode code = runOk("AT+CMGF=0"))
        return code;
    // New messages announced with +CMTI (class 0 straight with +CMT),
    // reports with +CDS; cards that lack a mode take a plainer one.
    bool reporting = false;
    for (const char* cnmi : {"AT+CNMI=2,1,0,2,0", "AT+CNMI=2,1,0,1,0", "AT+CNMI=1,1,0,1,0", "AT+CNMI=1,1"}) {
        if (runOk(cnmi) == mec::Ok) {
            reporting = true;
            break;
        }
    }
    if (!reporting)
        logDeviceEvent("the card takes no AT+CNMI: new messages are seen only when a storage is loaded");
    return applySaveLocation(lib().messages().saveLocation());
}
