#pragma once

// The message store's own record of a short message, as the store keeps it
// and hands it out in copies: one message, or one entry for all the parts
// of a long (concatenated) message that are present.

#include <cstdint>
#include <string_view>

struct MEC_SMS_RECORD;

// One part of a joined long message.
struct SmsPartEntry {
    std::uint16_t index;    // the part's location in its storage
    std::uint32_t present;  // non-zero: the entry is used
    std::uint8_t sequence;  // the part's number, from 1
};

constexpr int SmsMaxParts = 5;
// Bytes of UTF-8 text taken in: enough for any text of five parts (765
// septets of two-byte letters such as é or Δ make 1530 bytes, 335 Chinese
// characters 1005), which the ANSI texts' 800 bytes were not once a Chinese
// character takes three bytes.
constexpr std::size_t SmsTextLimit = 1536;
constexpr std::size_t SmsNumberLimit = 32;  // characters of a number

struct SMS_RECORD {
    std::uint16_t size;         // sizeof(SMS_RECORD) on every record the store makes
    std::uint16_t index;        // joined: the index of the part it was first built from
    std::uint32_t longMessage;  // 1: a part, or the parts, of a long message
    std::uint16_t reference;
    std::uint8_t totalParts;
    std::uint8_t partNumber;    // of a single part
    SmsPartEntry parts[SmsMaxParts];
    char contactName[128];      // filled in the copies handed out by iteration
    char number[36];            // sender (inbox) or recipient
    char text[SmsTextLimit + 4];  // UTF-8, NUL-terminated; joined: the parts' texts in order
    char date[24];              // "yyyy-mm-dd  hh:mm:ss" or empty
    char extraAddress[36];
    std::uint8_t storage;       // mecsms::Sim, CardMemory, Pc
    std::uint8_t status;        // mecsms::StatusRead ... StatusOther
    std::uint8_t folder;        // smsfolder
};

namespace smsfolder {
constexpr std::uint8_t None = 0;  // an undefined status: listed, never counted
constexpr std::uint8_t Inbox = 1;
constexpr std::uint8_t Sent = 2;
constexpr std::uint8_t Draft = 3;
constexpr std::uint8_t Other = 4;  // kept, counted nowhere, shown only when listing all
} // namespace smsfolder

// The message store's own result codes; the library's codes pass through
// unchanged, and 4207/4208 come from RecipientList.
namespace smsresult {
constexpr std::uint16_t Ok = 0;
constexpr std::uint16_t NoRecordGiven = 1;
constexpr std::uint16_t NoPartListed = 5;    // marking a long message that lists no part
constexpr std::uint16_t InvalidStorage = 6;  // also: a text that cannot be coded
constexpr std::uint16_t NoMore = 13;
constexpr std::uint16_t NoRecipient = 1000;
constexpr std::uint16_t PcFull = 4204;
constexpr std::uint16_t SimFull = 4205;
constexpr std::uint16_t CardFull = 4206;
} // namespace smsresult

bool isValidSmsStorage(std::uint8_t storage);
// The folder of a status: 1, 2 inbox, 3 sent box, 4 draft box, 5 other,
// anything else none.
std::uint8_t smsFolderOf(std::uint8_t status);

// How many part-table entries are used.
int usedParts(const SMS_RECORD& record);
// A long message whose part table lists at least one part. A part that
// could not be joined (it gives no total) is a plain message here.
bool isJoined(const SMS_RECORD& record);
// Whether a used entry of the part table has this index.
bool holdsIndex(const SMS_RECORD& record, std::uint16_t index);

// "yyyy-mm-dd  hh:mm:ss" of a library time (year, month, day, hour, minute,
// second); the fields are printed as they are, however odd.
void formatSmsDate(char (&date)[24], const std::uint16_t (&time)[6]);
// The reverse; false (and time all zero) when the text is not such a date.
bool parseSmsDate(std::string_view date, std::uint16_t (&time)[6]);

// Appends to the record's text what fits before its NUL, cut on a
// character boundary: the field is never written past its size.
void appendSmsText(SMS_RECORD& record, std::string_view text);

// The store's record of one record the library gave: the fields copied,
// the folder and number and date from the status. storage, status and the
// text are taken as the library gave them (text at most SmsTextLimit bytes).
SMS_RECORD smsRecordFromDevice(const MEC_SMS_RECORD& device);
