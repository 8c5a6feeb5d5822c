#pragma once

// What the card holds that outlives a command: the identity, the SIM with its
// codes and files, the network as the radio sees it, the stores of short
// messages and contacts. Loaded from a scenario; kept across unplug and
// replug like the non-volatile memory of a real card (only the modem's
// Session and Settings start afresh at power-up).

#include "device/virtualcard/DialPlan.h"
#include "device/virtualcard/SupplementaryServices.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace virtualcard {

struct Identity {
    std::string manufacturer;
    std::string model;
    std::string revision;
    std::string imei;
};

// Access technologies as +CREG/+COPS number them (TS 27.007 <AcT>).
enum Act : int {
    ActGsm = 0,
    ActGsmCompact = 1,
    ActUtran = 2,
    ActEdge = 3,
    ActHsdpa = 4,
    ActHsupa = 5,
    ActHspa = 6,
};
bool isUtran(int act);
// "gsm", "umts", "hsdpa", ... or the number itself.
std::optional<int> actFromName(const std::string& name);

struct Sim {
    bool present = true;
    std::string iccid;
    std::string imsi;
    std::string msisdn;
    std::string spn;               // service provider name, EF_SPN
    std::uint8_t spnDisplay = 0;   // display condition byte of EF_SPN
    int mncLength = 2;             // digits of the MNC inside the IMSI
    std::string pin;
    std::string puk;
    bool pinEnabled = true;        // PIN requested at power-up
    int pinAttempts = 3;
    int pukAttempts = 10;
    int pinMaxAttempts = 3;
    int pukMaxAttempts = 10;
    std::vector<std::string> emergencyNumbers;  // EF_ECC
    int busyMs = 0;                // SIM still loading after the PIN

    std::string homeNetwork() const;  // MCC + MNC of the IMSI
};

// Network personalisation ("PN"): the card serves only SIMs of the listed
// networks until the 16-digit control key is given.
struct NetLock {
    bool supported = true;
    bool enabled = false;
    std::string code;
    std::vector<std::string> networks;
    int attempts = 5;
    int maxAttempts = 5;
};

struct Operator {
    std::string numeric;
    std::string longName;
    std::string shortName;
    std::vector<int> acts;   // access technologies offered, best last
    bool forbidden = false;
};

// How the card sees the radio side. The registration state that +CREG shows
// is derived from this plus the session (radio on, SIM ready, selection).
enum class Service { Normal, Searching, None, Denied, Unknown };
std::optional<Service> serviceFromName(const std::string& name);

struct Network {
    std::vector<Operator> operators;
    std::string automatic;        // where automatic selection camps
    std::string registered;       // current operator (numeric), empty: none
    Service service = Service::Normal;
    bool forceRoaming = false;    // roaming even on the home network
    std::optional<int> act;       // forced access technology
    int ws46 = 25;                // preferred radio systems
    int roam = 1;                 // ^SYSCFG <roam>: 0 home network only, 1 roaming too
    int rssi = 20;
    int ber = 99;
    std::uint16_t lac = 0x2A1F;
    std::uint32_t cellId = 0x0C35A1;
    int scanMs = 3000;            // time +COPS=? takes

    const Operator* find(const std::string& numeric) const;
};

struct Battery {
    int status = 0;  // +CBC <bcs>
    int level = 80;  // +CBC <bcl>, percent
};

// Status of a stored message, as +CMGL/+CMGR number it.
enum MessageStat : int { RecUnread = 0, RecRead = 1, StoUnsent = 2, StoSent = 3, StatAll = 4 };

struct StoredMessage {
    int stat = RecUnread;
    std::vector<std::uint8_t> pdu;   // service-centre address + TPDU
    std::size_t tpduLength = 0;
};

struct MessageStore {
    std::string name;   // "SM", "ME"
    int capacity = 0;
    std::map<int, StoredMessage> slots;  // 1-based index

    int firstFree() const;  // 0 when full
    int used() const { return static_cast<int>(slots.size()); }
};

struct Contact {
    std::string number;   // digits, with '+' when international
    std::string name;     // UTF-8
};

struct Phonebook {
    std::string name;   // "SM", "ME", "EN"
    int capacity = 0;
    int numberLength = 20;   // digits
    int nameBytes = 14;      // alpha identifier bytes on the SIM
    bool readOnly = false;
    std::map<int, Contact> entries;

    int firstFree() const;
};

struct PdpContext {
    std::string type = "IP";
    std::string apn;
    std::string address;
};

// +CGAUTH of a context: protocol 0 none, 1 PAP, 2 CHAP.
struct PdpAuth {
    int protocol = 0;
    std::string user;
    std::string password;
};

// How +CGSN gives the IMEI: "356938035643809", "+CGSN: 356938035643809"
// or "+CGSN: \"356938035643809\"".
enum class SerialNumberForm { Bare, Prefixed, Quoted };

// The line a card sends when the far end takes a dialled call: none (the
// client sees it in +CLCC), +COLP: "<number>",<type> (the connected line,
// TS 27.007 7.8) or ^CONN:<idx>,0 as some makers' cards send.
enum class ConnectLine { None, Colp, Conn };

// Ways real cards answer beside the letter of V.250 and 27.007 that the
// program must still read.
struct Quirks {
    bool registersWithoutZeros = false;  // ATS3? answers "13", not "013"
    bool refusesS3 = false;              // ATS3? answers ERROR: S3 cannot be read
    bool bareAtAnswersError = false;     // a line of just "AT" answers ERROR
    bool refusesNumericErrors = false;   // +CMEE=1/2 answer ERROR: every error is plain ERROR
    bool plainPinErrors = false;         // +CPIN=, +CLCK, +CPWD fail with plain ERROR whatever +CMEE says
    bool refusesStorageQuery = false;    // +CPMS? answers ERROR
    bool filesFlashMessages = false;     // class 0 is filed and announced with +CMTI
    // sw1 of a successful +CRSM: 0x90 (90 00), or 0x9F / 0x61 with the
    // length of the data as sw2, as SIMs and USIMs end some commands.
    int simSuccessWord = 0x90;
    SerialNumberForm serialNumberForm = SerialNumberForm::Bare;
    // The modem port's CONNECT carries the line rate ("CONNECT 7200000"),
    // as many UMTS cards send it; 0: a bare CONNECT.
    std::uint64_t connectRate = 0;
    // ATD*99# fails (NO CARRIER): the card has no default context and takes
    // only the form with the cid, ATD*99***<cid>#.
    bool dialNeedsCid = false;
    // +CHUP answers ERROR: the card has only ATH to end calls.
    bool noChup = false;
    // +CLCC gives a withheld number as an empty one (,"",128) instead of
    // leaving the number fields out.
    bool clccEmptyNumber = false;
    // A voice dial keeps its final result until the call comes about (OK
    // when answered, BUSY, NO ANSWER, NO CARRIER), as a V.250 dial does;
    // any character meanwhile abandons it. Otherwise OK comes at once.
    bool dialWaitsForOutcome = false;
    // +CLCC answers ERROR: the card does not list its calls, and the
    // client follows them by the card's lines alone.
    bool noClcc = false;
    ConnectLine connectLine = ConnectLine::None;
    // +CLIP answers ERROR: a call rings without the caller's number.
    bool noClip = false;
    // +CLVL=? answers ERROR: the card does not tell its range of levels
    // (reading and setting the level still work).
    bool noClvlRange = false;
    // +WS46? and +WS46=? answer with "+WS46: " in front, as many cards do;
    // TS 27.007 gives them bare.
    bool ws46Prefixed = false;
    // +WS46 answers ERROR in every form: the card cannot keep to one radio
    // system.
    bool noWs46 = false;
    // A 7-bit USSD answer comes as the hex of its packed septets, as many
    // cards give it, instead of as text.
    bool ussdPackedHex = false;
    // A 7-bit USSD answer keeps its line breaks raw (CR LF) inside its
    // quotes, as some cards send it.
    bool ussdRawLines = false;
    // The SIM toolkit's proactive commands come as lower-case hex without
    // quotes, as some cards send them, instead of quoted upper-case hex.
    bool stkLowerCaseHex = false;
    // How +CCFC=<reason>,2 names the class of each line: as asked, as 255
    // (every class), or not at all.
    enum class ForwardingClass { Given, All, Omitted } forwardingClass = ForwardingClass::Given;
    // +CFUN=1 answers OK and the radio stays as it was, as a card in flight
    // mode or behind rfkill does.
    bool radioStaysOff = false;
    // The card has no memory of its own: no "ME" message storage and no
    // "ME" phonebook, whatever the scenario lists.
    bool noCardMemory = false;
    // The band dialect the card speaks: the maker's ^SYSCFG, or none (every
    // form of ^SYSCFG answers ERROR).
    bool noBandDialect = false;
    // +CREG? and +CGREG? answer "<n>,<stat>,1": a stray third field
    // whatever <n> is, and no location.
    bool registrationQueryStray = false;
};

// The voice side of the scenario: what the far ends of dialled calls do,
// the card's clock for calls, the loudspeaker.
struct VoiceSettings {
    static constexpr std::size_t MaxNumberPlans = 64;
    static constexpr int MaxLevel = 255;
    static constexpr int MinRingMs = 100;   // a ring without pause would flood the line

    DialPlan dialPlan;                              // for every number without its own
    std::map<std::string, DialPlan> numberPlans;    // by the number as dialled
    int alertingMs = 1000;    // from the dial until the far end rings
    int ringMs = 3000;        // between two RINGs of an incoming call
    // +CLVL: the range of a common UMTS stick, 0 to 5.
    int levelMin = 0;
    int levelMax = 5;
    int level = 3;

    const DialPlan& planFor(const std::string& number) const;
};

// The traffic a data call carries while it is up, in bytes per second each
// way (up: from the computer, down: to it).
struct DataRates {
    // Far beyond any card; keeps the counters' arithmetic in range.
    static constexpr std::uint64_t Max = 1'000'000'000;
    std::uint64_t up = 2048;
    std::uint64_t down = 16384;
};

// The network's USSD menus: a code the user sends (*100#) leads to an
// answer; an answer with options waits for the user's reply, which leads to
// the option's answer.
struct UssdNode {
    std::string text;                        // UTF-8
    bool ucs2 = false;                       // sent as UCS-2 (dcs 72), else 7-bit (dcs 15)
    bool timeout = false;                    // the network never answers: +CUSD: 5
    std::map<std::string, UssdNode> options; // reply -> answer; none: the dialogue ends
};

struct UssdService {
    static constexpr int MaxDepth = 8;
    int answerMs = 300;       // from the request to the network's answer
    int timeoutMs = 5000;     // from the request to +CUSD: 5 for a timeout node
    std::map<std::string, UssdNode> codes;
};

// The SIM's toolkit application: a main menu whose items open a sub-menu,
// show a text, ask for an input or send a short message.
struct StkItem {
    static constexpr std::size_t MaxItems = 20;
    static constexpr int MaxDepth = 4;
    int id = 0;                      // 1..255, unique within its menu
    std::string label;               // the menu entry, UTF-8
    enum class Kind { Menu, Text, Input, Sms } kind = Kind::Text;
    std::vector<StkItem> items;      // Menu: the sub-menu
    std::string text;                // Text: what is shown; Input: the prompt; Sms: the message
    bool confirm = true;             // Text: the user clears it
    int minLength = 1;               // Input
    int maxLength = 8;
    bool digits = true;              // Input: digits only, else any text
    bool ucs2 = false;               // Input: UCS-2 answer
    std::string to;                  // Sms: recipient
    std::string alpha;               // Sms: what the user sees while it goes
};

struct StkApplication {
    bool present = true;             // false: the card has no toolkit commands
    std::string title = "Services";
    std::vector<StkItem> items;
};

struct CardState {
    Identity identity;
    Sim sim;
    NetLock netLock;
    Network network;
    Battery battery;
    std::vector<MessageStore> messageStores;   // "SM" first
    std::string serviceCentre;                  // +CSCA, with '+' when international
    std::vector<Phonebook> phonebooks;          // "SM" first
    std::map<int, PdpContext> contexts;         // +CGDCONT by cid
    std::map<int, PdpAuth> auths;               // +CGAUTH by cid
    int nextMessageReference = 0;
    bool startOnline = true;                    // +CFUN at power-up
    DataRates dataRates;                        // of a call on the modem port
    VoiceSettings voice;
    UssdService ussd;
    StkApplication stk;
    SupplementaryServices services;
    Quirks quirks;

    MessageStore* messageStore(const std::string& name);
    Phonebook* phonebook(const std::string& name);
};

}  // namespace virtualcard
