#include "device/MessageReports.h"

#include "device/at/ParseMessages.h"
#include "device/CardMessages.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MessageCommands.h"
#include "device/MessageRecord.h"
#include "device/pdu/Pdu.h"

#include <optional>

namespace {

std::string shortened(const std::string& text)
{
    return text.size() > 400 ? text.substr(0, 400) + "..." : text;
}

// TP-ST: 0..31 the message was delivered (or replaced); from 32 on the
// network still tries (32..63) or gave up.
int reportResult(std::uint8_t status)
{
    return status < 0x20 ? 0 : status;
}

struct Place {
    std::uint8_t storage;
    std::uint16_t index;
};

// Where a +CMTI or +CDSI report says the card filed something.
std::optional<Place> placeOf(const std::string& line)
{
    at::MessageIndex where;
    const int storage = at::parseCmti(line, where) ? CardMessages::storageCode(where.mem) : -1;
    if (storage < 0 || where.index < 0 || where.index > 0xFFFF)
        return std::nullopt;
    return Place{static_cast<std::uint8_t>(storage), static_cast<std::uint16_t>(where.index)};
}

}  // namespace

void MessageReports::install()
{
    at::AtEngine& engine = library_.engine();
    engine.addUrcHandler("+CMTI:", [this](const at::Urc& u) { filed(u); });
    engine.addUrcHandler("+CMT:", [this](const at::Urc& u) { pushed(u); }, true);
    engine.addUrcHandler("+CDSI:", [this](const at::Urc& u) { reportFiled(u); });
    engine.addUrcHandler("+CDS:", [this](const at::Urc& u) { reportPushed(u); }, true);
}

void MessageReports::filed(const at::Urc& urc)
{
    const std::optional<Place> place = placeOf(urc.line);
    if (!place) {
        logDeviceEvent("a new-message report that cannot be read: " + shortened(urc.line));
        return;
    }
    const auto [cardStorage, index] = *place;
    MEC_SMS_RECORD record{};
    std::string pdu;
    const MecCode read = messages::readCard(cardStorage, index, record, &pdu);
    if (read != mec::Ok) {
        // The program reads it itself, or finds it at the next load.
        announce(cardStorage, index);
        return;
    }
    const pdu::Decoded decoded = pdu::decodeHex(pdu);
    if (decoded.ok() && decoded.sms.isFlash()) {
        // Some cards file a class 0 message: it is shown, not kept.
        flash(decoded.sms.address.text(), decoded.sms.text());
        messages::deleteCard(cardStorage, index);
        return;
    }
    // It was unread when it came, whatever reading it did to the card.
    library_.messages().markUnread(cardStorage, index, pdu);
    if (library_.messages().saveLocation() == mecsms::Pc && record.status != mecsms::StatusOther) {
        record.status = mecsms::StatusUnread;
        record.recordSize = 0;
        if (library_.pcMessages().save(record) == mec::Ok) {
            messages::deleteCard(cardStorage, index);
            announce(mecsms::Pc, record.index);
            return;
        }
        logDeviceEvent("a new message stays on the card: the PC store does not take it");
    }
    announce(cardStorage, index);
}

void MessageReports::pushed(const at::Urc& urc)
{
    at::PushedMessage message;
    const bool parsed = at::parseCmt(urc.line, urc.pdu, message);
    const pdu::Decoded decoded = pdu::decodeHex(parsed ? message.pdu : std::string());
    if (!parsed || !decoded.ok()) {
        logDeviceEvent("a message the card handed over cannot be read: " + shortened(urc.line) + " / "
                       + shortened(urc.pdu));
        return;
    }
    if (decoded.sms.isFlash()) {
        flash(decoded.sms.address.text(), decoded.sms.text());
        return;
    }
    // Not filed by the card: the PC keeps it, or else the SIM.
    MEC_SMS_RECORD record = messages::recordOf(decoded.sms, mecsms::StatusUnread, mecsms::Pc, 0);
    if (library_.pcMessages().save(record) == mec::Ok) {
        announce(mecsms::Pc, record.index);
        return;
    }
    std::uint16_t index = 0;
    if (messages::writeCard(mecsms::Sim, messages::withGsmCodes(record), index) == mec::Ok) {
        announce(mecsms::Sim, index);
        return;
    }
    logDeviceEvent("a message the card handed over could be filed nowhere: " + shortened(urc.pdu));
}

void MessageReports::reportPushed(const at::Urc& urc)
{
    at::PushedMessage message;
    if (!at::parseCds(urc.line, urc.pdu, message)) {
        logDeviceEvent("a delivery report that cannot be read: " + shortened(urc.line));
        return;
    }
    const pdu::Decoded decoded = pdu::decodeHex(message.pdu);
    if (!decoded.ok() || decoded.sms.type != pdu::MessageType::StatusReport) {
        logDeviceEvent("a delivery report that cannot be read: " + shortened(message.pdu));
        return;
    }
    report(decoded.sms.status, decoded.sms.address.text(), messages::timeText(decoded.sms.dischargeTime));
}

void MessageReports::reportFiled(const at::Urc& urc)
{
    const std::optional<Place> place = placeOf(urc.line);
    if (!place) {
        logDeviceEvent("a filed delivery report that cannot be read: " + shortened(urc.line));
        return;
    }
    const auto [cardStorage, index] = *place;
    MEC_SMS_RECORD record{};
    std::string pdu;
    if (messages::readCard(cardStorage, index, record, &pdu) != mec::Ok)
        return;
    const pdu::Decoded decoded = pdu::decodeHex(pdu);
    if (!decoded.ok() || decoded.sms.type != pdu::MessageType::StatusReport) {
        logDeviceEvent("a filed delivery report that cannot be read: " + shortened(pdu));
        return;
    }
    report(decoded.sms.status, decoded.sms.address.text(), messages::timeText(decoded.sms.dischargeTime));
    // Told; it would only fill the storage.
    messages::deleteCard(cardStorage, index);
}

void MessageReports::announce(std::uint8_t storage, std::uint16_t index)
{
    if (auto callback = library_.smsArriveNew.load())
        callback(storage, index);
}

void MessageReports::flash(const std::string& number, const std::string& text)
{
    if (auto callback = library_.smsArriveClass0.load())
        callback(number.c_str(), text.c_str());
}

void MessageReports::report(int status, const std::string& number, const std::string& time)
{
    if (auto callback = library_.smsSendReportArrive.load())
        callback(static_cast<std::uint8_t>(reportResult(static_cast<std::uint8_t>(status))), number.c_str(),
                 time.c_str());
}
