#pragma once

// Gammu's SMS functions driven with our messages: its decoder read back into
// plain fields, and its encoder fed from a pdu::Sms, its fixed-slot frame
// laid out as the PDU an AT modem takes (the way Gammu's own AT driver does
// it). Test code only; Gammu is the independent oracle.

#include "device/pdu/Sms.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gammu_bridge {

// What Gammu makes of a PDU, in Gammu's terms.
struct GammuView {
    int error = 0;  // GSM_Error; 1 is ERR_NONE
    int type = 0;   // GSM_SMSMessageType: 1 deliver, 2 status report, 3 submit
    std::string number;
    std::string serviceCentre;
    int coding = 0;        // GSM_Coding_Type
    int messageClass = -1;
    std::string text;      // UTF-8, for the text codings
    std::vector<std::uint8_t> data;  // for 8-bit data
    int udhType = 0;       // GSM_UDH
    int reference8 = -1;
    int reference16 = -1;
    int part = 0;
    int total = 0;
    pdu::Timestamp time;          // DateTime: the centre's time stamp
    pdu::Timestamp secondTime;    // SMSCTime: the discharge time of a report
    int deliveryStatus = 0;
    int messageReference = 0;
    bool replyPath = false;
    bool rejectDuplicates = false;
    bool ok() const { return error == 1; }
};

GammuView decodeWithGammu(std::span<const std::uint8_t> pdu);

// Gammu encodes the fields of message (deliver or submit); nullopt when
// Gammu refuses. Gammu has no encoder for a status report.
std::optional<std::vector<std::uint8_t>> encodeWithGammu(const pdu::Sms& message);

// GSM_EncodeSMSFrame's fixed-slot frame, field by field into a PDU.
std::vector<std::uint8_t> layOutFrame(const unsigned char* frame, int length, bool submit);

// Gammu's own cutting of a long text into parts, each laid out as a submit
// PDU to number.
std::vector<std::vector<std::uint8_t>> splitAndEncodeWithGammu(const std::string& utf8, bool unicode,
                                                               const std::string& number);

}  // namespace gammu_bridge
