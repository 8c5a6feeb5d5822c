#pragma once

// The device-control library as the program calls it: MEC_ operations that
// return a 16-bit code (0 success, MecCodes.h for the rest) and hand their
// outputs back through pointers, read only after success; callbacks that run
// on the library's own event thread; library messages (3026-3231) posted to
// the registered window. The windows never see AT commands.

#include <cstddef>
#include <cstdint>

class QObject;

using MecCode = std::uint16_t;

// --- records exchanged with the program --------------------------------

// MEC_GetNetworkPara: network type text at 0, service domain at 68
// (0 circuit-switched, 1 packet-switched, 2 both, other none).
constexpr int MecNetworkRecordSize = 80;
constexpr int MecNetworkDomainOffset = 68;
// MEC_GetZdonPara: operator name at 0, roaming text at 344.
constexpr int MecOperatorRecordSize = 380;
constexpr int MecOperatorRoamingOffset = 344;
// What ZdonNotify reports: network information, 212 bytes, texts NUL-padded.
struct ZdonRecord {
    char operatorName[68];  // "Not Found" when there is none
    char extra[72];
    char domain[36];        // "CS_ONLY", "PS_ONLY", "CS_PS" or empty
    char roaming[36];       // "ROAM_ON", "ROAM_OFF"
};
static_assert(sizeof(ZdonRecord) == 212);
// SIMOperate: five 32-bit request values; a 136-byte answer whose text
// starts at byte 8.
constexpr int SimOperateAnswerSize = 136;
constexpr int SimOperateTextOffset = 8;
constexpr int MecVersionSize = 100;

// A short message as the program and the library exchange it: 500 bytes,
// little-endian, zero-filled before use. Texts are NUL-terminated UTF-8.
#pragma pack(push, 1)
struct MEC_SMS_RECORD {
    std::uint32_t recordSize;      // 500 when the program saves or sends; 0 when it reads
    std::uint16_t index;           // location in its storage, given by the library
    std::uint32_t longMessage;     // 1: one part of a concatenated message
    std::uint16_t reference;       // of the concatenated message
    std::uint8_t totalParts;
    std::uint8_t partNumber;       // from 1
    char destination[40];          // recipient, at most 39 characters
    char originator[40];           // sender
    char extraAddress[40];         // carried through unchanged
    std::uint8_t coding;           // 1 GSM 7-bit default alphabet, 4 UCS-2
    std::uint8_t unused1;
    std::uint16_t storedTime[6];   // year, month, day, hour, minute, second; year 0: no time
    std::uint8_t unused2[6];
    std::uint16_t receivedTime[6]; // the service centre's time stamp of a received message
    std::uint8_t unused3[6];
    // What the library hands out is UTF-8. What the program hands in is
    // unpacked GSM codes, one per byte, for a 7-bit text saved on the SIM
    // or the card memory and for every 7-bit text sent; otherwise UTF-8.
    std::uint8_t text[320];
    // Bytes of text. A UTF-8 text of 255 bytes or more says 255 and ends
    // at its NUL, or at the end of the field (mecSmsTextBytes).
    std::uint8_t textLength;
    std::uint8_t status;           // 1 read, 2 unread, 3 sent, 4 unsent, 5 other
    std::uint8_t storage;          // 0 SIM, 1 card memory, 2 PC
    std::uint8_t unused4[5];
};

// What the library uses for the messages it sends and files: 37 bytes,
// passed by value.
struct MecSmsConfig {
    char smsCenter[34];    // the service centre; empty: the card's own
    char validity;         // '0' 12 hours, '1' a day, '2' a week, '3' the longest
    std::uint8_t report;   // 1: ask for delivery reports
    char storage;          // where arriving messages go: '0' the card's choice, '1' SIM, '2' PC
};
// A contact: 3104 bytes, texts NUL-terminated UTF-8, zero-filled behind.
struct MEC_CONTACT_RECORD {
    std::uint32_t reserved;        // kept as it is
    std::uint32_t index;           // set by the library when the contact is made
    std::uint32_t groupId;         // 0: none
    char name[128];
    char secondText[128];
    char thirdText[128];
    char email[130];
    char note[128];
    char web[128];
    std::uint8_t reservedA[650];   // kept as it is
    std::uint8_t reservedB[650];   // kept as it is
    std::uint16_t reservedValue;   // kept as it is
    std::uint8_t unused[128];
    struct NumberSlot {
        char number[50];           // slot 0 mobile, 1 home/office, 2-4 further telephones
        std::uint8_t rest[128];
    } numbers[5];
    std::uint8_t storage;          // 0 SIM, 1 card memory, 2 PC
    std::uint8_t padding;
};

// A contact group: 42 bytes.
struct MEC_GROUP_RECORD {
    std::uint32_t recordSize;      // 42 when the program makes or renames one; 0 when read
    std::uint32_t groupId;
    char name[33];
    std::uint8_t storage;
};

// The sizes of a storage's fields: 762 bytes; the caller sets recordSize
// and storage. A text size is in bits, with flags saying which codings the
// storage takes (bit 0 GSM 7-bit, bit 1 8-bit, bit 2 UCS-2).
struct MEC_FIELD_SIZES {
    std::uint32_t recordSize;      // 762
    std::uint16_t numberBits;
    std::uint8_t numberFlags;
    std::uint8_t unused1;
    char numberCharacters[32];     // characters a number may hold
    std::uint16_t nameBits;
    std::uint8_t nameFlags;
    std::uint8_t unused2;
    std::uint16_t emailBits;
    std::uint8_t emailFlags;
    std::uint8_t unused3[5];
    std::uint8_t secondTextFlags;
    std::uint8_t unused4;
    std::uint16_t secondTextBits;
    std::uint8_t thirdTextFlags;
    std::uint8_t unused5;
    std::uint16_t thirdTextBits;
    std::uint8_t noteFlags;
    std::uint8_t unused6;
    std::uint16_t webBits;
    std::uint8_t webFlags;
    std::uint8_t unused7;
    std::uint16_t noteBits;
    std::uint8_t unused8[6];
    std::uint32_t capacity;        // contacts the storage holds
    std::uint16_t numberSlots;     // 0 to 5
    std::uint8_t unused9[640];
    std::uint32_t messageCount;    // messages the storage holds
    std::uint32_t messageBits;     // the text of one message
    std::uint8_t messageFlags;
    std::uint8_t unused10[31];
    std::uint8_t storage;
    std::uint8_t unused11;
};

// A call entry: a missed, received or dialled call, or one finished
// dial-up connection of the connection log. 94 bytes, little-endian,
// zero-filled before use; the text is NUL-terminated UTF-8.
struct MEC_CALL_ENTRY {
    std::uint32_t recordSize;      // 94 when the connection log saves one; 0 in call records and when read
    std::uint32_t entryId;         // given by the library; names the entry to delete
    char text[44];                 // the number of a call, the user name of a connection
    std::uint32_t duration;        // seconds
    double bytesSent;              // connection log only
    double bytesReceived;          // connection log only
    std::uint8_t kind;             // mecCall::Missed .. mecCall::ConnectionLog
    std::uint8_t unused1;
    std::uint16_t dateTime[6];     // start: year, month, day, hour, minute, second, local time
    std::uint8_t unused2[6];
    std::uint8_t storage;          // 2 PC; the card's own lists (0, 1) are not kept here
    std::uint8_t unused3;
};

// One call of the card's call list (+CLCC), 64 bytes.
struct MEC_CALL_INFO {
    std::int32_t index;       // the card's call id (+CLCC <idx>, 1..7); the +CHLD=1x/2x codes name it
    std::int32_t direction;   // 0 dialled here, 1 came in
    std::int32_t state;       // mecCallState: 0 active, 1 held, 2 dialling, 3 alerting, 4 incoming, 5 waiting
    std::int32_t mode;        // 0 voice, 1 data, 2 fax, 9 unknown
    std::int32_t multiparty;  // 1 in a conference
    std::int32_t numberType;  // 145 international, 129 otherwise, 0 no number
    char number[40];          // NUL-terminated; empty when withheld
};

// What MEC_SendCLCCCmd fills: 1284 bytes.
struct MEC_CALL_LIST {
    std::int32_t count;  // listed calls, 0..20
    MEC_CALL_INFO calls[20];
};

#pragma pack(pop)
static_assert(sizeof(MEC_CALL_INFO) == 64);
static_assert(offsetof(MEC_CALL_INFO, state) == 8);
static_assert(sizeof(MEC_CALL_LIST) == 1284);
static_assert(sizeof(MEC_SMS_RECORD) == 500);
static_assert(offsetof(MEC_SMS_RECORD, storedTime) == 136);
static_assert(offsetof(MEC_SMS_RECORD, receivedTime) == 154);
static_assert(offsetof(MEC_SMS_RECORD, text) == 172);
static_assert(offsetof(MEC_SMS_RECORD, textLength) == 492);
static_assert(sizeof(MecSmsConfig) == 37);
static_assert(sizeof(MEC_CONTACT_RECORD) == 3104);
static_assert(offsetof(MEC_CONTACT_RECORD, email) == 396);
static_assert(offsetof(MEC_CONTACT_RECORD, web) == 654);
static_assert(offsetof(MEC_CONTACT_RECORD, reservedValue) == 2082);
static_assert(offsetof(MEC_CONTACT_RECORD, numbers) == 2212);
static_assert(offsetof(MEC_CONTACT_RECORD, storage) == 3102);
static_assert(sizeof(MEC_GROUP_RECORD) == 42);
static_assert(sizeof(MEC_FIELD_SIZES) == 762);
static_assert(offsetof(MEC_FIELD_SIZES, nameBits) == 40);
static_assert(offsetof(MEC_FIELD_SIZES, secondTextFlags) == 52);
static_assert(offsetof(MEC_FIELD_SIZES, noteBits) == 66);
static_assert(offsetof(MEC_FIELD_SIZES, capacity) == 74);
static_assert(offsetof(MEC_FIELD_SIZES, messageCount) == 720);
static_assert(offsetof(MEC_FIELD_SIZES, messageFlags) == 728);
static_assert(offsetof(MEC_FIELD_SIZES, storage) == 760);
static_assert(sizeof(MEC_CALL_ENTRY) == 94);
static_assert(offsetof(MEC_CALL_ENTRY, text) == 8);
static_assert(offsetof(MEC_CALL_ENTRY, duration) == 52);
static_assert(offsetof(MEC_CALL_ENTRY, bytesSent) == 56);
static_assert(offsetof(MEC_CALL_ENTRY, bytesReceived) == 64);
static_assert(offsetof(MEC_CALL_ENTRY, kind) == 72);
static_assert(offsetof(MEC_CALL_ENTRY, dateTime) == 74);
static_assert(offsetof(MEC_CALL_ENTRY, storage) == 92);

// How many bytes of text a record carries.
inline std::size_t mecSmsTextBytes(const MEC_SMS_RECORD& record)
{
    std::size_t n = record.textLength;
    if (n == 255)
        while (n < sizeof record.text && record.text[n] != 0)
            ++n;
    return n;
}

namespace mecsms {
constexpr std::uint8_t Sim = 0;
constexpr std::uint8_t CardMemory = 1;
constexpr std::uint8_t Pc = 2;
constexpr std::uint8_t StatusRead = 1;
constexpr std::uint8_t StatusUnread = 2;
constexpr std::uint8_t StatusSent = 3;
constexpr std::uint8_t StatusUnsent = 4;
constexpr std::uint8_t StatusOther = 5;
constexpr std::uint8_t CodingGsm7 = 1;
constexpr std::uint8_t CodingUcs2 = 4;
constexpr int CenterSize = 34;
} // namespace mecsms
constexpr int MecImeiSize = 32;

namespace mecCall {
constexpr std::uint8_t Missed = 1;
constexpr std::uint8_t Received = 2;
constexpr std::uint8_t Dialled = 3;
constexpr std::uint8_t ConnectionLog = 4;
} // namespace mecCall

namespace mecCallState {
constexpr std::int32_t Active = 0;
constexpr std::int32_t Held = 1;
constexpr std::int32_t Dialling = 2;
constexpr std::int32_t Alerting = 3;
constexpr std::int32_t Incoming = 4;
constexpr std::int32_t Waiting = 5;
} // namespace mecCallState

// The outcome of a dial, the wParam of DevDialResult (3032): 0 the dialled
// call ended before it was answered (the far end rejected it), 1 answered;
// the others are failures.
namespace mecDial {
constexpr int Ended = 0;
constexpr int Answered = 1;
constexpr int Busy = 2;
constexpr int NoAnswer = 3;
constexpr int Failed = 4;
} // namespace mecDial

// The emergency numbers MEC_GetEmergencyCall fills: 16 NUL-terminated
// entries of 36 bytes, unused ones empty.
constexpr int MecEmergencyEntries = 16;
constexpr int MecEmergencyEntrySize = 36;
constexpr int MecEmergencyListSize = MecEmergencyEntries * MecEmergencyEntrySize;  // 576

// MEC_GetMicMuteState's answers.
constexpr MecCode MecMicMuted = 7312;
constexpr MecCode MecMicNotMuted = 7313;

// --- callbacks ---------------------------------------------------------

using MeStateChangedCallback = void (*)(std::uint8_t eventType);  // 1 card came, 2 card went
using ZdonNotifyCallback = void (*)(const void* zdonRecord);      // a ZdonRecord
using ZpasNotifyCallback = void (*)(const char* networkType);
using SmsArriveNewCallback = void (*)(std::uint8_t storage, std::uint32_t index);
using SmsArriveClass0Callback = void (*)(const char* number, const char* text);
using SmsSendReportArriveCallback = void (*)(std::uint8_t result, const char* number, const char* time);
using CallCallComingCallback = void (*)(const char* number);

MecCode MEC_SetCallBackMeStateChanged(MeStateChangedCallback callback, int reserved);
MecCode MEC_SetCallBackZdonNotify(ZdonNotifyCallback callback, int reserved);
MecCode MEC_SetCallBackZpasNotify(ZpasNotifyCallback callback, int reserved);
MecCode MEC_SetCallBackSmsArriveNew(SmsArriveNewCallback callback, int reserved);
MecCode MEC_SetCallBackSmsArriveClass0(SmsArriveClass0Callback callback, int reserved);
MecCode MEC_SetCallBackSmsSendReportArrive(SmsSendReportArriveCallback callback, int reserved);
MecCode MEC_SetCallBackCallCallComing(CallCallComingCallback callback, int reserved);

// --- session -----------------------------------------------------------

// Reads card.ini, opens the card's port (starting the virtual card when so
// configured) and starts watching for the card. A card that is absent now is
// reported later through MeStateChanged. A configured port whose path comes
// to lead to another device is not reopened.
MecCode MEC_Startup(std::uint8_t a, std::uint16_t b, std::uint16_t c);
// Closes the card's port. The callbacks are cleared and none runs any more
// once it returns: register them again after the next MEC_Startup.
MecCode MEC_Shutdown();
// flag 0 registers the window for the library's messages, any other value
// forgets it.
MecCode MEC_RegisterAppHandle(QObject* window, int flag);
MecCode MEC_Echo();          // the card answers
MecCode MEC_ClearEcho();     // echo off, numeric errors, event reporting on
MecCode MEC_NetcardStart();  // network registration reporting and SIM set-up
MecCode MEC_NetcardStop();
MecCode MEC_enableCheckCard();
MecCode MEC_disableCheckCard();
MecCode MEC_Poweroff(std::uint8_t mode);
MecCode MEC_setIsDialing(std::uint8_t dialing);
// The program is ending: the operations from now on share this much time,
// each cut to what is left and failing with code 2 once it is used up,
// whatever the card does. MEC_Startup lifts the limit.
MecCode MEC_LimitExitTime(std::uint32_t milliseconds);

// Where the card's packet data goes, for the dial-up service: a real card's
// AT port (its modem port is found beside it), or the in-process virtual
// card's modem port and control socket. Texts are NUL-terminated.
struct MecDataPort {
    std::uint8_t virtualCard = 0;  // 1: the in-process virtual card
    char atPort[256] = {};
    char modemPort[256] = {};
    char controlPath[256] = {};
};
// NoCard while the library has no port.
MecCode MEC_GetDataPort(MecDataPort* port);

// The PC store as MEC_Startup left it, for the window to tell the user:
// code mec::Ok while it is open, else what its open failed with
// (mec::PcStoreDamaged: the file is damaged, of a newer program, not ours
// or holding objects ours never has, and was kept as it was). path is its
// file, reason what the log says of the refusal. Texts NUL-terminated and
// cut to fit.
struct MecPcStoreState {
    MecCode code = 0;
    char path[1024] = {};
    char reason[256] = {};
};
MecCode MEC_GetPcStoreState(MecPcStoreState* state);

// --- status ------------------------------------------------------------

MecCode MEC_GetOperationMode(std::uint8_t* mode);  // 5 online, 6 offline
MecCode MEC_SetOperationMode(std::uint8_t mode);
MecCode MEC_GetCsq(int* level);                     // 0..31, 99 unknown
MecCode MEC_GetCspower(int* value);                 // 0 empty .. 255 full
MecCode MEC_GetNetworkPara(void* record);           // MecNetworkRecordSize bytes
MecCode MEC_GetZdonPara(void* record);              // MecOperatorRecordSize bytes
MecCode MEC_TestSimState();                         // SIM storage ready
MecCode MEC_GetSoftwareVersion(char* version, char* internalVersion);  // 100 bytes each
MecCode MEC_GetBoardVersion(char* version);         // 100 bytes
MecCode MEC_QueryImei(char* imei);                  // MecImeiSize bytes

// --- SIM and lock ------------------------------------------------------

MecCode MEC_GetPinState(std::uint8_t* state);  // 1 PIN awaited, 2 PUK awaited, 0 ready
// PIN entry (newPin null or empty) or PUK with a new PIN.
MecCode MEC_SetPin(const char* code, const char* newPin);
MecCode MEC_IfPinEnable(std::uint8_t* enabled);
MecCode MEC_SetPinEnable(std::uint8_t enable, const char* pin);
MecCode MEC_ChangePinPasswd(const char* oldPin, const char* newPin);
MecCode MEC_IsNetSupportLock(std::uint8_t* supported);
// 1 not locked, 2 code needed, 5 busy (ask again), 6 locked for good.
MecCode MEC_GetNetLockStatus(std::uint8_t* status);
// status: 0 still locked, 1 unlocked, 3 attempts used up, 4 locked for good.
MecCode MEC_UnlockNet(const char* code, std::uint8_t* status);
// request: command (176 READ BINARY, 178 READ RECORD, 192 GET RESPONSE),
// file id, P1, P2, length. answer: sw1, sw2, length of data, then the data
// as text from byte 8 (NUL-terminated).
MecCode SIMOperate(const std::int32_t request[5], std::uint8_t* answer);

// --- network -----------------------------------------------------------

// The packet context of the dial-up connection: PDP type ("IP" or "PPP";
// empty: "IP"), APN (empty: the network's) and a fixed PDP address (dotted
// IPv4; empty: the network's).
MecCode MEC_SetModemPara(const char* pdpType, const char* apn, const char* pdpAddress);
// The authentication of that context (TS 27.007 +CGAUTH): auth 0 none,
// 1 PAP, 2 CHAP, with the user name and password the network is given (at
// most 100 bytes each, no '"' and no control character; anything else fails
// with 5 before a command is sent). 4 when the card does not take +CGAUTH.
MecCode MEC_SetModemAuth(std::uint8_t auth, const char* user, const char* password);

// Network selection (TS 27.007 +COPS, radio systems through +WS46). Mode
// codes: 0 manual (reported only), 1 automatic GSM only, 2 automatic WCDMA
// only, 4 manual search (before listing the operators; nothing is sent),
// 5 automatic on both. Setting 1 or 2 on a card without +WS46 gives 4.
MecCode MEC_GetNetworkSelectMode(std::uint8_t* mode);
MecCode MEC_SetNetworkSelectMode(std::uint8_t mode);
// The operator-specific band setting, 0 or 1 (a reported 2: neither). It
// has no standard command: the card's answer to each dialect's test
// command (AT^SYSCFG=?) chooses the dialect, once per card; 4 for a card
// that speaks none known here.
MecCode MEC_SetNetworkSelectMode_Vadoror(std::uint8_t band);
MecCode MEC_GetBandSelectMode(std::uint8_t* band);

// One operator of the list +COPS=? gives. 128 bytes.
struct MEC_OPERATOR_ENTRY {
    std::int32_t state;       // 0 unknown, 1 available, 2 current, 3 forbidden
    char longName[68];        // the operator's long name
    char name[20];            // the short name (the long one cut when there is none)
    char numeric[12];         // MCC and MNC digits
    char technology[24];      // "2G", "3G", "4G", or empty when not given
};
static_assert(sizeof(MEC_OPERATOR_ENTRY) == 128);
constexpr std::uint32_t MecOperatorListSize = 100;  // entries the list buffer holds

// The visible operators, in the card's order, into the caller's buffer of
// MecOperatorListSize entries (*list points at it). The card scans every
// band: this takes up to three minutes; call it off the window thread.
MecCode MEC_GetOperaterList(MEC_OPERATOR_ENTRY** list, std::uint32_t* count);

// A manual registration. 80 bytes.
struct MEC_OPERATOR_CHOICE {
    std::int32_t mode;        // 1 manual
    std::int32_t format;      // 2 numeric
    char numeric[64];         // MCC and MNC, 5 or 6 digits
    std::int32_t technology;  // 0 GSM, 2 UTRAN (TS 27.007 <AcT>)
    std::int32_t reserved;
};
static_assert(sizeof(MEC_OPERATOR_CHOICE) == 80);
// Registers with the operator; the card's failure code when the network
// refuses (a forbidden operator). 5, before anything is sent, for a choice
// that is not mode 1, format 2 and 5 or 6 digits.
MecCode MEC_SetOperator(MEC_OPERATOR_CHOICE choice);

// --- USSD ----------------------------------------------------------------

// The network's answer, posted to the registered window as DevUssdResult
// with the record as an owned block in lParam. 360 bytes.
struct MEC_USSD_RECORD {
    std::int32_t result;  // +CUSD <m>: 0 done, 1 reply expected, 2 ended by the
                          // network, 3 another client answered, 4 not supported, 5 timeout
    char data[352];       // UTF-8; for UCS-2 (dcs) the card's upper-case hex
    std::int32_t dcs;     // TS 23.038 5; 15 when the card gave none
};
static_assert(sizeof(MEC_USSD_RECORD) == 360);

// AT+CUSD=1,"<text>",15: 1 to 133 printable ASCII characters other than
// '"', else 5 before anything is sent. The answer comes later.
MecCode MEC_SendUssdRequest(const char* text, std::uint32_t length);
// AT+CUSD=2: the dialogue ends.
MecCode MEC_SendUssdCancel();

// --- SIM toolkit ---------------------------------------------------------

// What the card's toolkit asks for, posted to the registered window as
// DevStkMainMenu (3225, or 3228 when a toolkit session ended),
// DevStkSubMenu, DevStkDisplayText, DevStkSmsState or DevStkInputText with
// the record as an owned block in lParam. 2132 bytes; texts NUL-terminated
// UTF-8, cut on a character boundary.
struct MEC_STK_RECORD {
    std::uint32_t itemCount;       // at most 20
    char items[20][48];
    std::uint32_t itemIds[20];
    char title[48];
    std::uint32_t displayKind;     // 1 show only, 2 ask for confirmation
    char text[512];                // text to show, the message-sending state
    char prompt[512];              // input prompt
    std::uint32_t minLength;
    std::uint32_t maxLength;
    std::uint32_t inputKind;       // 0 GSM text, 1 yes/no, 2 digits, 3 UCS-2 text, 4 UCS-2 digits
};
static_assert(sizeof(MEC_STK_RECORD) == 2132);
static_assert(offsetof(MEC_STK_RECORD, itemIds) == 964);
static_assert(offsetof(MEC_STK_RECORD, title) == 1044);
static_assert(offsetof(MEC_STK_RECORD, displayKind) == 1092);
static_assert(offsetof(MEC_STK_RECORD, text) == 1096);
static_assert(offsetof(MEC_STK_RECORD, prompt) == 1608);
static_assert(offsetof(MEC_STK_RECORD, minLength) == 2120);
static_assert(offsetof(MEC_STK_RECORD, inputKind) == 2128);

// The toolkit is switched on (AT+CUSATA=1) on first use. A card without the
// toolkit commands makes every call answer 4 (not supported) at once until
// the card is taken out. Calls that answer a command the card has not
// asked for (no menu shown, no text to confirm, no input asked) answer 5.

// The main menu: posted again when the card has sent one; otherwise it
// comes as soon as the card sends it.
MecCode MEC_SetStkMainMenu();
// A main-menu item chosen (MENU SELECTION envelope).
MecCode MEC_SelectStkMainMenu(std::uint32_t itemId);
// A sub-menu item chosen (answer to the card's SELECT ITEM).
MecCode MEC_SelectStkSubMenu(std::uint32_t itemId);
// 1: one level back, 0: leave the toolkit. With nothing asked, the main
// menu is posted again.
MecCode MEC_SetStkMenuBack(std::uint32_t oneLevel);
// The text the card asked to confirm was confirmed.
MecCode MEC_StkConfirmDisplayText();
// The answer to the card's input request. inputKind as in the record; for
// yes/no "1" is yes. 5 before anything is sent for an answer outside the
// request's length or alphabet.
MecCode MEC_StkInputText(std::uint32_t inputKind, const char* text);

// --- supplementary services ------------------------------------------

// Forwarding (TS 27.007 +CCFC), barring (+CLCK on a barring facility), call
// waiting (+CCWA) and the presentation of our own number (+CLIR), for voice
// calls. Codes: 0 done; mec::ServiceRefused (7) when the network or the
// card refused (a wrong barring password too); 5 before anything is sent
// for an argument out of range; 2 and 3 as everywhere.
#pragma pack(push, 1)
// What MEC_GetCallForwardSet fills: 38 bytes.
struct MEC_CALL_FORWARD_INFO {
    std::uint32_t status;  // 1 voice calls are forwarded, 0 not
    std::uint32_t classx;  // 1 voice (the only class reported)
    char number[30];       // where to, NUL-terminated
};
// A forwarding change: 42 bytes, zero-filled, passed by value.
struct MEC_CALL_FORWARD_CMD {
    std::uint32_t reason;  // +CCFC <reason>: 0 unconditional, 1 busy, 2 no reply, 3 not reachable, 4, 5 groups
    std::uint32_t mode;    // 3 registration, 4 erasure
    char number[34];       // registration: 1 to 26 characters, digits, '+' first only
};
// A barring change: 24 bytes, zero-filled, passed by value.
struct MEC_CALL_BARRING_CMD {
    char facility[10];     // "AO", "OI", "OX", "AI", "IR", "AB", "AG" or "AC", NUL-terminated
    std::uint32_t mode;    // 1 lock, 0 unlock
    char password[10];     // the barring password, 4 to 8 digits, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(MEC_CALL_FORWARD_INFO) == 38);
static_assert(sizeof(MEC_CALL_FORWARD_CMD) == 42);
static_assert(sizeof(MEC_CALL_BARRING_CMD) == 24);
static_assert(offsetof(MEC_CALL_BARRING_CMD, mode) == 10);
static_assert(offsetof(MEC_CALL_BARRING_CMD, password) == 14);

// The voice forwarding of a reason (0 to 5); info is zeroed and filled.
MecCode MEC_GetCallForwardSet(std::uint32_t reason, MEC_CALL_FORWARD_INFO* info);
// Registers or erases the voice forwarding of a reason; result (may be
// null) is zeroed and, on success, tells the state now in force.
MecCode MEC_SetCallForwardCmd(MEC_CALL_FORWARD_CMD command, MEC_CALL_FORWARD_INFO* result);
// facility: the two letters and a NUL. status: 1 voice calls barred, 0 not.
MecCode MEC_GetCallBarringCmd(const char* facility, std::uint32_t* status);
// status (may be null): the mode now in force, on success.
MecCode MEC_SetCallBarringCmd(MEC_CALL_BARRING_CMD command, std::uint32_t* status);
// mode: 1 our number is shown to the called party, 0 withheld.
MecCode MEC_GetCallerListMode(std::uint32_t* mode);
MecCode MEC_CallerModeSetCmd(std::uint32_t mode);
// state: 1 call waiting on for voice calls, 0 off.
MecCode MEC_GetCallWaiting(std::uint32_t* state);
MecCode MEC_SetCallWaiting(std::uint32_t on);

// --- short messages ----------------------------------------------------

// Reads a storage (0 SIM, 1 card memory, 2 PC) into the library, where the
// First/Next walk hands its messages out. 13: the storage holds none.
MecCode MEC_LoadMessages(std::uint8_t storage);
// The walk over the storage given in record->storage as last loaded; 13 at
// the end. reserved is 0.
MecCode MEC_GetFirstMessage(int reserved, MEC_SMS_RECORD* record);
MecCode MEC_GetNextMessage(MEC_SMS_RECORD* record);
// One message of record->storage read from the storage itself.
MecCode MEC_GetMessage(std::uint16_t index, MEC_SMS_RECORD* record);
// Files one message (one part) in record->storage; record->index then holds
// its location.
MecCode MEC_SaveMessage(MEC_SMS_RECORD* record);
// Sends one message (one part) with the settings of MEC_SetSmsConfig.
MecCode MEC_SendMessage(MEC_SMS_RECORD* record);
MecCode MEC_DeleteMessage(std::uint16_t index, std::uint8_t storage);
// read 1 marks the message read, 0 unread.
MecCode MEC_SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t storage);
MecCode MEC_GetSmsCenter(char* number);  // mecsms::CenterSize bytes
MecCode MEC_SetSmsCenter(const char* number);
MecCode MEC_SetSmsConfig(MecSmsConfig config);
MecCode MEC_GetSmsSaveLocation(std::uint32_t* location);  // 0 the card's choice, 1 SIM, 2 PC
MecCode MEC_SetSmsSaveLocation(std::uint8_t location);
// PDU mode, the storages and new-message reporting: the card is ready for
// the operations above.
MecCode MEC_InitSmsSet();

// --- phonebook ---------------------------------------------------------

// Storages as for messages: 0 SIM, 1 card memory, 2 PC.
MecCode MEC_GetContactCount(std::uint8_t storage, std::uint32_t* count);
// Reads the SIM's (0) or the card memory's (1) phonebook into the library.
MecCode MEC_LoadContacts(std::uint8_t storage);
// The walk over record->storage; 13 at the end (or when there is none).
MecCode MEC_GetFirstContact(MEC_CONTACT_RECORD* record);
MecCode MEC_GetNextContact(MEC_CONTACT_RECORD* record);
// Makes a contact in record->storage; record->index then holds its place.
MecCode MEC_NewContact(MEC_CONTACT_RECORD* record);
MecCode MEC_SetContact(std::uint32_t index, MEC_CONTACT_RECORD* record);
MecCode MEC_DeleteContact(std::uint32_t index, std::uint8_t storage);
// Groups: the PC's, and the card memory's where the card has them.
MecCode MEC_LoadGroup(std::uint8_t storage);
MecCode MEC_GetFirstGroup(MEC_GROUP_RECORD* record);
MecCode MEC_GetNextGroup(MEC_GROUP_RECORD* record);
MecCode MEC_SaveGroup(MEC_GROUP_RECORD* record);
MecCode MEC_SetGroup(MEC_GROUP_RECORD* record);
MecCode MEC_DeleteGroup(std::uint32_t groupId, std::uint8_t storage);
MecCode MEC_GetFieldSizes(MEC_FIELD_SIZES* sizes);

// --- call entries ----------------------------------------------------

// Kinds 1-4 (mecCall), kept on the PC (storage 2) in the library's
// database; the card's own call lists (0, 1) answer mec::NotSupported.
// Entries come oldest first: by their date and time, then by id.
//
// The walk keeps its place in the record: Next hands out the entry of
// record->kind that follows record->dateTime and record->entryId, so give
// it the record the last First or Next filled. An entry deleted meanwhile
// (the one just handed out or any other) neither breaks nor shifts the
// walk. 13 when there is none (more).
MecCode MEC_GetFirstCallEntry(std::uint8_t kind, MEC_CALL_ENTRY* record);  // record->storage selects
MecCode MEC_GetNextCallEntry(MEC_CALL_ENTRY* record);
// Files the entry of record->kind in record->storage; record->entryId then
// names it. A kind holds at most 50 calls (5000 connections): the oldest
// other entry of the kind goes to make room.
MecCode MEC_SaveCallEntry(MEC_CALL_ENTRY* record);
MecCode MEC_DeleteCallEntry(std::uint32_t entryId, std::uint8_t storage);
MecCode MEC_ClearCallEntries(std::uint8_t kind, std::uint8_t storage);
MecCode MEC_GetCallEntryCount(std::uint8_t kind, std::uint8_t storage, std::uint32_t* count);

// --- voice -------------------------------------------------------------
//
// The calls themselves are followed by the library (the card's RING, +CLIP,
// +CCWA, NO CARRIER, BUSY, NO ANSWER, and its call list polled while a call
// exists), which tells the program through CallCallComing (a ringing or
// waiting call, with its number; again on every RING) and the messages
// DevCallReleased, DevCallAnswered, DevCallIdle, DevCallMissed and
// DevDialResult posted to the registered window.

// ATD<number>; — digits, '*', '#', '+' (first only); anything else fails
// with 5 before a command is sent. 0 when the card took the dial; its
// outcome comes as DevDialResult. reserved may be null and is not written.
MecCode MEC_Dial(const char* number, std::uint8_t* reserved);
// ATA. result: 1 connected, 2 failed.
MecCode MEC_Answer(std::uint8_t* result);
// Every call released: +CHUP, ATH on a card without it.
MecCode MEC_Hangup();
// The dial in progress given up.
MecCode MEC_ATDAbort();
// +CHLD: 0, 1, 2, 3, 10 + id (+CHLD=1x), 20 + id (+CHLD=2x); other codes
// fail with 5.
MecCode MEC_SendCHLDCommand(std::int32_t code);
// The card's call list; list is zeroed and filled.
MecCode MEC_SendCLCCCmd(MEC_CALL_LIST* list);
// One DTMF tone (+VTS): 0-9, '*', '#', 'A'-'D'; others fail with 5.
MecCode MEC_SetDTMF(char tone);
// The SIM's emergency numbers (EF_ECC), then 112 and 911, which every
// telephone takes as emergency numbers: alone when the SIM has none or
// cannot be read. list holds MecEmergencyListSize bytes; always 0.
MecCode MEC_GetEmergencyCall(char* list);
// present: 0 when no earphone is plugged in (a card that cannot tell says 1).
MecCode MEC_CheckEarPhone(std::uint8_t* present);
// The card's loudspeaker level (+CLVL) as the raw 0..255 value.
MecCode MEC_ReadEarPhoneVol(std::int32_t* raw);
// position 0..5 as the volume bar has it.
MecCode MEC_SetEarphoneVol(std::int32_t position);
// position 0..3. No standard command sets the microphone's gain: 4 (not
// supported), nothing sent.
MecCode MEC_SetMicrophoneVol(std::int32_t position);
// MecMicMuted or MecMicNotMuted; anything else is a failure.
MecCode MEC_GetMicMuteState();
// 1 mute, 0 unmute (+CMUT).
MecCode MEC_SetMicMute(std::uint8_t mute);

// --- backup ------------------------------------------------------------

// The PC's messages, contacts, groups and call entries to a file, and back
// from one (a file that is not such a database changes nothing).
MecCode MEC_BackUpDBToFile(const char* path);
MecCode MEC_LoadDBFromFile(const char* path);
