#pragma once

// Between the wire and the program: a short message as the card stores it
// (a PDU and its +CMGL/+CMGR status) and the MEC_SMS_RECORD the program
// reads, saves and sends. Pure; no card involved.
//
// Texts the program reads are always UTF-8. Texts it hands in are unpacked
// GSM codes (one per byte) when the coding is 7-bit and the message goes to
// the SIM or the card memory or is sent; otherwise UTF-8.

#include "device/MecApi.h"
#include "device/pdu/Sms.h"

#include <optional>
#include <string>
#include <string_view>

namespace messages {

// +CMGL/+CMGR <stat> (0 unread, 1 read, 2 unsent, 3 sent) and the record's
// status (1 read, 2 unread, 3 sent, 4 unsent), both ways. A status report
// or anything else the storage holds is 5 (other).
std::uint8_t statusOf(int stat, pdu::MessageType type);
int statOf(std::uint8_t status);

// The record of a stored message. Fields the PDU does not have stay zero.
MEC_SMS_RECORD recordOf(const pdu::Sms& sms, std::uint8_t status, std::uint8_t storage, std::uint16_t index);

// What the program handed in, as the message to file (a deliver for a
// received status, a submit otherwise) or to send (always a submit).
// Fails (nullopt, with why) on a text that cannot be read in its coding
// or a number that cannot be an address.
std::optional<pdu::Sms> smsToSave(const MEC_SMS_RECORD& record, std::string* why);
std::optional<pdu::Sms> smsToSend(const MEC_SMS_RECORD& record, const MecSmsConfig& config, std::string* why);

// A record as read (UTF-8 text) in the form a card storage takes: a 7-bit
// text as GSM codes.
MEC_SMS_RECORD withGsmCodes(const MEC_SMS_RECORD& record);

// The record's text as UTF-8, whatever form the program handed it in.
std::string recordTextUtf8(const MEC_SMS_RECORD& record, bool gsmCodes);

// The relative validity a config digit stands for: '0' 12 hours, '1' a
// day, '2' a week, '3' (and anything else) the longest the octet can say.
pdu::Validity validityOf(char digit);

// A number the network can route: an optional '+' and 1 to 20 of
// 0-9 * # (a longer or other one is refused before any PDU is built).
bool isDiallableNumber(std::string_view number);

// A number as the card gives it: digits, or their UCS-2 hex while +CSCS is
// UCS2 ("002B0038..." for "+8..."), which some cards use for numbers too.
std::string numberFromCard(const std::string& text);

// "2024-05-02 08:15:42" of a time stamp (the report callback's time text).
std::string timeText(const pdu::Timestamp& time);

}  // namespace messages
