#include "GammuBridge.h"

#include "device/pdu/GsmAlphabet.h"

#include <gammu.h>

#include <cstring>
#include <memory>

namespace gammu_bridge {

namespace {

// Gammu strings are big-endian UTF-16 ending in two zero octets.
void toGammuString(unsigned char* out, std::size_t capacity, const std::string& utf8)
{
    const std::vector<std::uint8_t> units = pdu::utf8ToUcs2(utf8);
    const std::size_t n = std::min(units.size(), capacity - 2) & ~std::size_t{1};
    std::memcpy(out, units.data(), n);
    out[n] = 0;
    out[n + 1] = 0;
}

std::string fromGammuString(const unsigned char* s)
{
    return pdu::ucs2ToUtf8(std::span<const std::uint8_t>(s, UnicodeLength(s) * 2));
}

pdu::Timestamp fromGammuTime(const GSM_DateTime& t)
{
    return pdu::Timestamp{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Timezone / 900};
}

GSM_DateTime toGammuTime(const pdu::Timestamp& t)
{
    GSM_DateTime g{};
    g.Year = t.year;
    g.Month = t.month;
    g.Day = t.day;
    g.Hour = t.hour;
    g.Minute = t.minute;
    g.Second = t.second;
    g.Timezone = t.zoneQuarters * 900;
    return g;
}

}  // namespace

std::vector<std::uint8_t> layOutFrame(const unsigned char* frame, int length, bool submit)
{
    const GSM_SMSMessageLayout& layout = submit ? PHONE_SMSSubmit : PHONE_SMSDeliver;
    std::vector<std::uint8_t> out;
    auto copy = [&](int at, int count) { out.insert(out.end(), frame + at, frame + at + count); };
    copy(layout.SMSCNumber, frame[layout.SMSCNumber] + 1);
    const std::uint8_t first = frame[layout.firstbyte];
    out.push_back(first);
    if (submit)
        out.push_back(frame[layout.TPMR]);
    copy(layout.Number, 2 + (frame[layout.Number] + 1) / 2);
    out.push_back(frame[layout.TPPID]);
    out.push_back(frame[layout.TPDCS]);
    if (submit && (first & 0x18) == 0x10)
        out.push_back(frame[layout.TPVP]);
    if (!submit)
        copy(layout.DateTime, 7);
    out.push_back(frame[layout.TPUDL]);
    copy(layout.Text, length - layout.Text);
    return out;
}

GammuView decodeWithGammu(std::span<const std::uint8_t> pdu)
{
    auto sms = std::make_unique<GSM_SMSMessage>();
    GSM_SetDefaultSMSData(sms.get());
    size_t end = 0;
    GammuView view;
    view.error = GSM_DecodePDUFrame(nullptr, sms.get(), pdu.data(), pdu.size(), &end, TRUE);
    if (!view.ok())
        return view;
    view.type = sms->PDU;
    view.number = fromGammuString(sms->Number);
    view.serviceCentre = fromGammuString(sms->SMSC.Number);
    view.coding = sms->Coding;
    view.messageClass = sms->Class;
    if (sms->Coding == SMS_Coding_8bit)
        view.data.assign(sms->Text, sms->Text + sms->Length);
    else
        // Length counts septets for the default alphabet, escapes included;
        // the text itself ends at its terminator.
        view.text = fromGammuString(sms->Text);
    view.udhType = sms->UDH.Type;
    view.reference8 = sms->UDH.ID8bit;
    view.reference16 = sms->UDH.ID16bit;
    view.part = sms->UDH.PartNumber;
    view.total = sms->UDH.AllParts;
    view.time = fromGammuTime(sms->DateTime);
    view.secondTime = fromGammuTime(sms->SMSCTime);
    view.deliveryStatus = sms->DeliveryStatus;
    view.messageReference = sms->MessageReference;
    view.replyPath = sms->ReplyViaSameSMSC;
    view.rejectDuplicates = sms->RejectDuplicates;
    return view;
}

std::optional<std::vector<std::uint8_t>> encodeWithGammu(const pdu::Sms& message)
{
    if (message.type == pdu::MessageType::StatusReport)
        return std::nullopt;
    auto sms = std::make_unique<GSM_SMSMessage>();
    GSM_SetDefaultSMSData(sms.get());
    const bool submit = message.type == pdu::MessageType::Submit;
    // Gammu asks for a status report by giving a submit the status-report
    // type.
    sms->PDU = !submit ? SMS_Deliver : message.statusReport ? SMS_Status_Report : SMS_Submit;
    toGammuString(sms->SMSC.Number, sizeof sms->SMSC.Number, message.serviceCentre.text());
    toGammuString(sms->Number, sizeof sms->Number, message.address.text());
    sms->Class = message.coding.messageClass ? *message.coding.messageClass : -1;
    sms->MessageReference = message.messageReference;
    sms->ReplyViaSameSMSC = message.replyPath;
    sms->RejectDuplicates = message.rejectDuplicates;
    if (message.validity.format == pdu::ValidityFormat::Relative) {
        sms->SMSC.Validity.Format = SMS_Validity_RelativeFormat;
        sms->SMSC.Validity.Relative = static_cast<GSM_ValidityPeriod>(message.validity.relative);
    } else {
        sms->SMSC.Validity.Format = SMS_Validity_NotAvailable;
    }
    sms->DateTime = toGammuTime(message.serviceCentreTime);

    switch (message.coding.alphabet) {
    case pdu::Alphabet::Gsm7: sms->Coding = SMS_Coding_Default_No_Compression; break;
    case pdu::Alphabet::Ucs2: sms->Coding = SMS_Coding_Unicode_No_Compression; break;
    case pdu::Alphabet::Data8: sms->Coding = SMS_Coding_8bit; break;
    }
    if (message.coding.alphabet == pdu::Alphabet::Data8) {
        std::memcpy(sms->Text, message.userData.content.data(), message.userData.content.size());
        sms->Length = static_cast<int>(message.userData.content.size());
    } else {
        toGammuString(sms->Text, sizeof sms->Text, message.text());
        sms->Length = static_cast<int>(UnicodeLength(sms->Text));
    }

    sms->UDH.Type = UDH_NoUDH;
    if (const auto& c = message.userData.concatenation) {
        sms->UDH.Type = c->wideReference ? UDH_ConcatenatedMessages16bit : UDH_ConcatenatedMessages;
        sms->UDH.ID8bit = c->wideReference ? -1 : c->reference;
        sms->UDH.ID16bit = c->wideReference ? c->reference : -1;
        sms->UDH.PartNumber = c->sequence;
        sms->UDH.AllParts = c->total;
        GSM_EncodeUDHHeader(nullptr, &sms->UDH);
    }

    const GSM_SMSMessageLayout layout = submit ? PHONE_SMSSubmit : PHONE_SMSDeliver;
    unsigned char frame[1000] = {};
    int length = 0;
    if (GSM_EncodeSMSFrame(nullptr, sms.get(), frame, layout, &length, TRUE) != ERR_NONE)
        return std::nullopt;
    return layOutFrame(frame, length, submit);
}

std::vector<std::vector<std::uint8_t>> splitAndEncodeWithGammu(const std::string& utf8, bool unicode,
                                                               const std::string& number)
{
    std::vector<unsigned char> text((utf8.size() + 1) * 4);
    toGammuString(text.data(), text.size(), utf8);
    GSM_MultiPartSMSInfo info;
    GSM_ClearMultiPartSMSInfo(&info);
    info.EntriesNum = 1;
    info.UnicodeCoding = unicode;
    info.Entries[0].ID = SMS_ConcatenatedTextLong;
    info.Entries[0].Buffer = text.data();
    auto parts = std::make_unique<GSM_MultiSMSMessage>();
    std::vector<std::vector<std::uint8_t>> pdus;
    if (GSM_EncodeMultiPartSMS(nullptr, &info, parts.get()) != ERR_NONE)
        return pdus;
    for (int i = 0; i < parts->Number; ++i) {
        GSM_SMSMessage& sms = parts->SMS[i];
        sms.PDU = SMS_Submit;
        toGammuString(sms.Number, sizeof sms.Number, number);
        unsigned char frame[1000] = {};
        int length = 0;
        if (GSM_EncodeSMSFrame(nullptr, &sms, frame, PHONE_SMSSubmit, &length, TRUE) != ERR_NONE)
            return {};
        pdus.push_back(layOutFrame(frame, length, true));
    }
    return pdus;
}

}  // namespace gammu_bridge
