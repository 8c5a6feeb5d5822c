/*
 * Turns a JSON scenario into the CardState a virtual card starts from. parseScenario calls one
 * loader per top-level section in a fixed order; each fills its part of the state, takes a default
 * for every missing key and checks ranges, and any broken rule throws ScenarioError, which
 * parseScenario catches and turns into the error text and nullopt. The order matters where
 * sections depend on one another: preloaded messages need their storages, the EN phonebook is
 * built from the SIM's emergency numbers, and the services read the voice section's "waiting"
 * flag. loadScenario reads the file, only when it is regular and within a size bound, and hands
 * its text to parseScenario.
 */
#include "device/virtualcard/Scenario.h"

#include "device/virtualcard/Charset.h"
#include "device/virtualcard/MessageFactory.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace virtualcard {

namespace {

// Raised inside the loader and turned into the error text; it never leaves
// this file.
struct ScenarioError {
    std::string what;
};

// A missing or null key gives the fallback; any other value that is not a string throws instead of
// being converted.
std::string str(const QJsonObject& o, const char* key, const std::string& fallback = {})
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        throw ScenarioError{std::string(key) + " must be a string"};
    return v.toString().toStdString();
}

// Missing or null gives the fallback; any JSON number passes the check, while a string such as "3"
// or a boolean throws.
int num(const QJsonObject& o, const char* key, int fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        throw ScenarioError{std::string(key) + " must be a number"};
    return v.toInt();
}

// Storages are held to the indexes +CMGR reaches (up to 9999), phonebooks to
// the same, so that a client cannot make the card keep entries without end.
int capacity(const QJsonObject& o, int fallback)
{
    constexpr int MaxCapacity = 9999;
    const int n = num(o, "capacity", fallback);
    if (n < 0 || n > MaxCapacity)
        throw ScenarioError{"capacity must be 0.." + std::to_string(MaxCapacity)};
    return n;
}

bool flag(const QJsonObject& o, const char* key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isBool())
        throw ScenarioError{std::string(key) + " must be true or false"};
    return v.toBool();
}

// A value that is not an array gives an empty list, not the fallback, and items that are not
// strings become empty strings through QJsonValue::toString.
std::vector<std::string> strings(const QJsonObject& o, const char* key, std::vector<std::string> fallback = {})
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    std::vector<std::string> out;
    for (const QJsonValue item : v.toArray())
        out.push_back(item.toString().toStdString());
    return out;
}

// Missing or empty text keeps the fallback; the rest is read in base 16, e.g. "1A2B" gives 6699,
// and text toUInt rejects throws.
unsigned hexNumber(const QJsonObject& o, const char* key, unsigned fallback)
{
    const std::string text = str(o, key);
    if (text.empty())
        return fallback;
    bool ok = false;
    const unsigned value = QString::fromStdString(text).toUInt(&ok, 16);
    if (!ok)
        throw ScenarioError{std::string(key) + " must be hexadecimal"};
    return value;
}

// actFromName gives nothing for an unknown name, which throws here rather than leaving the
// technology unset.
int act(const std::string& name)
{
    const auto a = actFromName(name);
    if (!a)
        throw ScenarioError{"unknown access technology " + name};
    return *a;
}

void loadIdentity(const QJsonObject& o, Identity& id)
{
    id.manufacturer = str(o, "manufacturer", "Datacard");
    id.model = str(o, "model", "Virtual Card");
    id.revision = str(o, "revision", "1.0");
    id.imei = str(o, "imei", "350000000000000");
}

void loadSim(const QJsonObject& o, Sim& sim)
{
    sim.present = flag(o, "present", true);
    sim.iccid = str(o, "iccid", "89860000000000000000");
    sim.imsi = str(o, "imsi", "001010000000000");
    sim.msisdn = str(o, "msisdn");
    sim.spn = str(o, "spn");
    sim.spnDisplay = static_cast<std::uint8_t>(num(o, "spnDisplay", 0));
    sim.mncLength = num(o, "mncLength", 2);
    sim.pin = str(o, "pin", "1234");
    sim.puk = str(o, "puk", "12345678");
    sim.pinEnabled = flag(o, "pinEnabled", true);
    sim.pinMaxAttempts = num(o, "pinMaxAttempts", 3);
    sim.pukMaxAttempts = num(o, "pukMaxAttempts", 10);
    // Attempts left default to the maximum, so the maximum has to be read first; the same holds
    // for pukAttempts.
    sim.pinAttempts = num(o, "pinAttempts", sim.pinMaxAttempts);
    sim.pukAttempts = num(o, "pukAttempts", sim.pukMaxAttempts);
    sim.emergencyNumbers = strings(o, "emergencyNumbers", {"112", "911"});
    // EF_ECC holds each number in three BCD bytes.
    constexpr std::size_t MaxEmergencyNumbers = 16;
    if (sim.emergencyNumbers.size() > MaxEmergencyNumbers)
        throw ScenarioError{"at most " + std::to_string(MaxEmergencyNumbers) + " emergency numbers"};
    // Each number is 1 to 6 characters of digits, '*' and '#': "112" passes, while "" or "11 2"
    // throws.
    for (const std::string& number : sim.emergencyNumbers) {
        if (number.empty() || number.size() > 6
            || number.find_first_not_of("0123456789*#") != std::string::npos)
            throw ScenarioError{"emergency number \"" + number + "\" must be 1 to 6 of 0-9, * and #"};
    }
    sim.busyMs = num(o, "busyMs", 0);
}

void loadNetLock(const QJsonObject& o, NetLock& lock)
{
    lock.supported = flag(o, "supported", true);
    lock.enabled = flag(o, "enabled", false);
    lock.code = str(o, "code", "0000000000000000");
    lock.networks = strings(o, "networks");
    lock.maxAttempts = num(o, "maxAttempts", 5);
    // Attempts left default to maxAttempts, read just before.
    lock.attempts = num(o, "attempts", lock.maxAttempts);
}

void loadNetwork(const QJsonObject& o, Network& net, bool& online)
{
    // Each operator's long name falls back to its numeric code and its short name to the long one;
    // its technologies default to "gsm".
    for (const QJsonValue v : o.value("operators").toArray()) {
        const QJsonObject item = v.toObject();
        Operator op;
        op.numeric = str(item, "numeric");
        op.longName = str(item, "long", op.numeric);
        op.shortName = str(item, "short", op.longName);
        op.forbidden = flag(item, "forbidden", false);
        for (const auto& name : strings(item, "acts", {"gsm"}))
            op.acts.push_back(act(name));
        // The numeric code is checked only after the technology names, so a bad name is reported
        // first.
        if (op.numeric.empty())
            throw ScenarioError{"an operator needs its numeric code"};
        net.operators.push_back(std::move(op));
    }
    net.registered = str(o, "registered");
    // The operator automatic selection prefers defaults to the one registered.
    net.automatic = str(o, "automatic", net.registered);
    // An empty registered operator is allowed and means none; a non-empty one must be among the
    // operators loaded above.
    if (!net.registered.empty() && !net.find(net.registered))
        throw ScenarioError{"registered operator " + net.registered + " is not among the operators"};
    const auto service = serviceFromName(str(o, "service", "normal"));
    if (!service)
        throw ScenarioError{"unknown service state"};
    net.service = *service;
    net.forceRoaming = flag(o, "roaming", false);
    const std::string forced = str(o, "act");
    // A forced technology is set only when "act" is given; otherwise net.act keeps what Network
    // starts with.
    if (!forced.empty())
        net.act = act(forced);
    net.ws46 = num(o, "ws46", 25);
    net.roam = num(o, "roam", 1);
    if (net.roam < 0 || net.roam > 1)
        throw ScenarioError{"roam must be 0 or 1"};
    net.rssi = num(o, "rssi", 20);
    net.ber = num(o, "ber", 99);
    // Both hex fields fall back to what the Network already holds.
    net.lac = static_cast<std::uint16_t>(hexNumber(o, "lac", net.lac));
    net.cellId = hexNumber(o, "cellId", net.cellId);
    net.scanMs = num(o, "scanMs", 3000);
    // The flag lands in CardState::startOnline, which startSession turns into +CFUN 1 when true
    // and 4 when false.
    online = flag(o, "online", true);
}

pdu::Timestamp timestamp(const std::string& text)
{
    // Missing or empty time means the moment of loading.
    if (text.empty())
        return pdu::Timestamp::now();
    const QDateTime t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
    if (!t.isValid())
        throw ScenarioError{"bad time " + text};
    pdu::Timestamp ts;
    ts.year = t.date().year();
    ts.month = t.date().month();
    ts.day = t.date().day();
    ts.hour = t.time().hour();
    ts.minute = t.time().minute();
    ts.second = t.time().second();
    // The UTC offset in seconds becomes quarter hours, e.g. +02:00 is 7200 / 900 = 8.
    ts.zoneQuarters = t.offsetFromUtc() / 900;
    return ts;
}

int statFromName(const std::string& name)
{
    if (name == "unread")
        return RecUnread;
    if (name == "read")
        return RecRead;
    if (name == "unsent")
        return StoUnsent;
    if (name == "sent")
        return StoSent;
    // Only these four names are known; any other status throws.
    throw ScenarioError{"unknown message status " + name};
}

void loadMessages(const QJsonObject& o, CardState& state)
{
    state.serviceCentre = str(o, "serviceCentre");
    const QJsonArray storages = o.value("storages").toArray();
    // An absent or empty "storages" gives SM with 30 slots and ME with 100; a listed storage
    // without "capacity" gets 0 slots.
    if (storages.isEmpty()) {
        state.messageStores = {{"SM", 30, {}}, {"ME", 100, {}}};
    } else {
        for (const QJsonValue v : storages) {
            const QJsonObject item = v.toObject();
            state.messageStores.push_back({str(item, "name"), capacity(item, 0), {}});
        }
    }
    // Each preloaded message takes the next reference from 1 upward, and all the parts
    // buildMessages splits it into share that reference.
    int reference = 1;
    for (const QJsonValue v : o.value("preloaded").toArray()) {
        const QJsonObject item = v.toObject();
        const std::string storeName = str(item, "storage", "SM");
        MessageStore* store = state.messageStore(storeName);
        if (!store)
            throw ScenarioError{"no message storage " + storeName};
        const int stat = statFromName(str(item, "status", "unread"));
        ReadableMessage msg;
        // Statuses unsent and sent make an outgoing Submit addressed by "to"; read and unread make
        // an incoming Deliver from "from".
        const bool outgoing = stat == StoUnsent || stat == StoSent;
        msg.type = outgoing ? pdu::MessageType::Submit : pdu::MessageType::Deliver;
        msg.address = outgoing ? str(item, "to") : str(item, "from");
        msg.text = str(item, "text");
        // Incoming messages default to the card's service centre, outgoing ones to none.
        msg.serviceCentre = str(item, "serviceCentre", outgoing ? std::string() : state.serviceCentre);
        msg.time = timestamp(str(item, "time"));
        // The class is set only when the key is there; "class": null gives class 1.
        if (item.contains("class"))
            msg.messageClass = num(item, "class", 1);
        std::string why;
        const auto parts = buildMessages(msg, stat, reference++, &why);
        // buildMessages returns no parts when the text cannot be encoded, and fills why with the
        // reason.
        if (parts.empty())
            throw ScenarioError{"message \"" + msg.text.substr(0, 20) + "\" cannot be encoded: " + why};
        for (const StoredMessage& part : parts) {
            // Each part takes the lowest free slot; firstFree's 0 is taken as a full storage and
            // stops the load.
            const int index = store->firstFree();
            if (index == 0)
                throw ScenarioError{"message storage " + storeName + " is full"};
            store->slots[index] = part;
        }
    }
}

void loadPhonebooks(const QJsonArray& books, CardState& state)
{
    for (const QJsonValue v : books) {
        const QJsonObject item = v.toObject();
        Phonebook book;
        book.name = str(item, "name");
        book.capacity = capacity(item, 250);
        book.numberLength = num(item, "numberLength", 20);
        book.nameBytes = num(item, "nameBytes", 14);
        for (const QJsonValue e : item.value("entries").toArray()) {
            const QJsonObject entry = e.toObject();
            // Without "index" an entry takes the book's first free index; an entry at an index
            // already used replaces the earlier one.
            const int index = num(entry, "index", book.firstFree());
            if (index < 1 || index > book.capacity)
                throw ScenarioError{"phonebook " + book.name + ": index " + std::to_string(index) + " out of range"};
            Contact contact{str(entry, "number"), str(entry, "name")};
            // The name's length is measured with alphaLength and compared with nameBytes, the room
            // a name has in this book.
            if (alphaLength(contact.name) > static_cast<std::size_t>(book.nameBytes))
                throw ScenarioError{"phonebook " + book.name + ": name " + contact.name + " is too long"};
            book.entries[index] = std::move(contact);
        }
        state.phonebooks.push_back(std::move(book));
    }
    // With no phonebooks given the card has SM with 250 entries, numbers of 20 and names of 14.
    if (state.phonebooks.empty())
        state.phonebooks.push_back({"SM", 250, 20, 14, false, {}});
    // The emergency numbers of the SIM, read-only, as the "EN" phonebook.
    Phonebook en{"EN", static_cast<int>(std::max<std::size_t>(state.sim.emergencyNumbers.size(), 1)), 6, 14, true, {}};
    int index = 1;
    // EN entries take indexes 1, 2, ... in the order of the SIM's list, without names.
    for (const auto& number : state.sim.emergencyNumbers)
        en.entries[index++] = Contact{number, ""};
    state.phonebooks.push_back(std::move(en));
}

// A card without memory of its own: what the scenario put in "ME" goes
// with it.
void dropCardMemory(CardState& state)
{
    // Only storages and phonebooks named exactly "ME" go; what was preloaded into them is dropped
    // with them.
    std::erase_if(state.messageStores, [](const MessageStore& store) { return store.name == "ME"; });
    std::erase_if(state.phonebooks, [](const Phonebook& book) { return book.name == "ME"; });
}

void loadContexts(const QJsonArray& contexts, CardState& state)
{
    for (const QJsonValue v : contexts) {
        const QJsonObject item = v.toObject();
        PdpContext pdp{str(item, "type", "IP"), str(item, "apn"), str(item, "address")};
        // A context without "cid" goes to 1, and a repeated cid replaces the earlier context.
        const int cid = num(item, "cid", 1);
        state.contexts[cid] = pdp;
        // Authentication is kept only when "auth" is given, with protocol 0, 1 or 2.
        if (item.contains("auth")) {
            const int protocol = num(item, "auth", 0);
            if (protocol < 0 || protocol > 2)
                throw ScenarioError{"contexts: auth must be 0, 1 or 2"};
            state.auths[cid] = PdpAuth{protocol, str(item, "user"), str(item, "password")};
        }
    }
}

DialPlan dialPlan(const std::string& text)
{
    // The text's forms are the ones the error names: answer <ms>, busy, noanswer <ms>, reject or
    // manual.
    const auto plan = parseDialPlan(text);
    if (!plan)
        throw ScenarioError{"dial plan \"" + text + "\" must be answer <ms>, busy, noanswer <ms>, reject or manual"};
    return *plan;
}

int milliseconds(const QJsonObject& o, const char* key, int fallback, int min)
{
    // The bound is min..DialPlan::MaxMs, with min chosen by the caller; the fallback is checked
    // too.
    const int ms = num(o, key, fallback);
    if (ms < min || ms > DialPlan::MaxMs)
        throw ScenarioError{std::string(key) + " must be " + std::to_string(min) + ".."
                            + std::to_string(DialPlan::MaxMs)};
    return ms;
}

void loadVoice(const QJsonObject& o, VoiceSettings& voice)
{
    // The default dial plan is the current one written out and parsed again, so a missing key
    // keeps it unchanged.
    voice.dialPlan = dialPlan(str(o, "dialPlan", dialPlanText(voice.dialPlan)));
    const QJsonObject plans = o.value("numberPlans").toObject();
    // The count is checked before any plan is parsed; each plan must be a string in the dial-plan
    // forms.
    if (static_cast<std::size_t>(plans.size()) > VoiceSettings::MaxNumberPlans)
        throw ScenarioError{"at most " + std::to_string(VoiceSettings::MaxNumberPlans) + " number plans"};
    for (auto it = plans.begin(); it != plans.end(); ++it) {
        if (!it.value().isString())
            throw ScenarioError{"numberPlans: the plan of " + it.key().toStdString() + " must be a string"};
        voice.numberPlans[it.key().toStdString()] = dialPlan(it.value().toString().toStdString());
    }
    voice.alertingMs = milliseconds(o, "alertingMs", voice.alertingMs, 0);
    voice.ringMs = milliseconds(o, "ringMs", voice.ringMs, VoiceSettings::MinRingMs);
    const QJsonValue range = o.value("levelRange");
    // A given range must be two numbers with 0 <= min <= max <= MaxLevel.
    if (!range.isUndefined() && !range.isNull()) {
        const QJsonArray bounds = range.toArray();
        if (bounds.size() != 2 || !bounds[0].isDouble() || !bounds[1].isDouble())
            throw ScenarioError{"levelRange must be [min, max]"};
        voice.levelMin = bounds[0].toInt();
        voice.levelMax = bounds[1].toInt();
        if (voice.levelMin < 0 || voice.levelMax > VoiceSettings::MaxLevel || voice.levelMin > voice.levelMax)
            throw ScenarioError{"levelRange must lie in 0.." + std::to_string(VoiceSettings::MaxLevel)};
    }
    // Without "level" the current level is clamped into the range, so narrowing the range alone
    // never fails; a given level outside it throws.
    voice.level = num(o, "level", std::clamp(voice.level, voice.levelMin, voice.levelMax));
    if (voice.level < voice.levelMin || voice.level > voice.levelMax)
        throw ScenarioError{"level must lie in levelRange"};
}

void loadDataRates(const QJsonObject& o, DataRates& rates)
{
    // Each rate defaults to the default-constructed DataRates value and must lie in
    // 0..DataRates::Max.
    const auto rate = [&](const char* key, std::uint64_t fallback) {
        const int n = num(o, key, static_cast<int>(fallback));
        if (n < 0 || static_cast<std::uint64_t>(n) > DataRates::Max)
            throw ScenarioError{std::string(key) + " must be 0.." + std::to_string(DataRates::Max)};
        return static_cast<std::uint64_t>(n);
    };
    rates.up = rate("upRate", DataRates{}.up);
    rates.down = rate("downRate", DataRates{}.down);
}

UssdNode ussdNode(const QJsonObject& o, int depth)
{
    // Codes enter at depth 1 and each level of options adds one, so MaxDepth bounds how deep the
    // menus nest.
    if (depth > UssdService::MaxDepth)
        throw ScenarioError{"USSD menus nest deeper than " + std::to_string(UssdService::MaxDepth)};
    UssdNode node;
    node.text = str(o, "text");
    node.ucs2 = flag(o, "ucs2", false);
    node.timeout = flag(o, "timeout", false);
    // size() counts the bytes of the UTF-8 text, not its characters.
    if (node.text.size() > 182)
        throw ScenarioError{"a USSD answer holds at most 182 characters"};
    const QJsonObject options = o.value("options").toObject();
    // Each option key is the reply that leads to its node.
    for (auto it = options.begin(); it != options.end(); ++it)
        node.options[it.key().toStdString()] = ussdNode(it.value().toObject(), depth + 1);
    return node;
}

void loadUssd(const QJsonObject& o, UssdService& ussd)
{
    ussd.answerMs = num(o, "answerMs", ussd.answerMs);
    ussd.timeoutMs = num(o, "timeoutMs", ussd.timeoutMs);
    if (ussd.answerMs < 0 || ussd.timeoutMs < 0)
        throw ScenarioError{"USSD times must not be negative"};
    const QJsonObject codes = o.value("codes").toObject();
    // Each code maps to the root node the network answers with.
    for (auto it = codes.begin(); it != codes.end(); ++it)
        ussd.codes[it.key().toStdString()] = ussdNode(it.value().toObject(), 1);
}

// Texts of the toolkit go into alpha identifiers and text strings of at
// most 255 bytes; a label or prompt of more than this would not fit.
constexpr std::size_t kStkTextLimit = 100;

StkItem stkItem(const QJsonObject& o, int depth)
{
    StkItem item;
    item.id = num(o, "id", 0);
    // Every item needs an id 1..255; a missing id gives 0 and throws.
    if (item.id < 1 || item.id > 255)
        throw ScenarioError{"a toolkit item needs an id of 1 to 255"};
    item.label = str(o, "label");
    const std::string kind = str(o, "kind", "text");
    if (kind == "menu") {
        // Top-level items come in at depth 1 and each sub-menu adds one, so a menu at depth
        // MaxDepth throws.
        if (depth >= StkItem::MaxDepth)
            throw ScenarioError{"toolkit menus nest deeper than " + std::to_string(StkItem::MaxDepth)};
        item.kind = StkItem::Kind::Menu;
        const QJsonArray items = o.value("items").toArray();
        for (const auto& v : items)
            item.items.push_back(stkItem(v.toObject(), depth + 1));
        // A sub-menu holds 1 to MaxItems items, unlike the top menu, which may be empty.
        if (item.items.empty() || item.items.size() > StkItem::MaxItems)
            throw ScenarioError{"a toolkit sub-menu holds 1 to 20 items"};
    } else if (kind == "text") {
        item.kind = StkItem::Kind::Text;
    } else if (kind == "input") {
        item.kind = StkItem::Kind::Input;
    } else if (kind == "sms") {
        item.kind = StkItem::Kind::Sms;
    } else {
        throw ScenarioError{"a toolkit item is a menu, a text, an input or an sms"};
    }
    item.text = str(o, "text");
    item.confirm = flag(o, "confirm", true);
    item.minLength = num(o, "min", 1);
    item.maxLength = num(o, "max", 8);
    item.digits = flag(o, "digits", true);
    item.ucs2 = flag(o, "ucs2", false);
    item.to = str(o, "to");
    item.alpha = str(o, "alpha");
    // Lengths are checked for every kind of item, not just inputs, so even a text item's min and
    // max must lie in 0..160.
    if (item.minLength < 0 || item.maxLength < item.minLength || item.maxLength > 160)
        throw ScenarioError{"a toolkit input needs 0 <= min <= max <= 160"};
    if (item.label.size() > kStkTextLimit || item.text.size() > kStkTextLimit || item.alpha.size() > kStkTextLimit)
        throw ScenarioError{"a toolkit text holds at most 100 bytes"};
    // An optional leading '+' then only digits, at most 20 characters in all: "+123" passes, "+"
    // or "12a" fails.
    const auto isNumber = [](const std::string& t) {
        const std::size_t first = !t.empty() && t[0] == '+' ? 1 : 0;
        return t.size() > first && t.size() <= 20
            && std::all_of(t.begin() + static_cast<long>(first), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (item.kind == StkItem::Kind::Sms && !isNumber(item.to))
        throw ScenarioError{"a toolkit message needs a number to send to"};
    return item;
}

void loadStk(const QJsonObject& o, StkApplication& stk)
{
    stk.present = flag(o, "present", true);
    stk.title = str(o, "title", stk.title);
    if (stk.title.size() > kStkTextLimit)
        throw ScenarioError{"a toolkit text holds at most 100 bytes"};
    const QJsonArray items = o.value("items").toArray();
    for (const auto& v : items)
        stk.items.push_back(stkItem(v.toObject(), 1));
    // The top menu may be empty but holds at most MaxItems items.
    if (stk.items.size() > StkItem::MaxItems)
        throw ScenarioError{"a toolkit menu holds at most 20 items"};
}

// The network's supplementary services; "waiting" of the voice section
// gives call waiting for voice when "waitingClasses" is not given.
void loadServices(const QJsonObject& o, bool voiceWaiting, SupplementaryServices& services)
{
    // A class mask lies in 0..AllServiceClasses; its fallback passes the same check.
    const auto classMask = [](const QJsonObject& from, const char* key, int fallback) {
        const int mask = num(from, key, fallback);
        if (mask < 0 || mask > AllServiceClasses)
            throw ScenarioError{std::string(key) + " must be a class mask 0..255"};
        return mask;
    };
    for (const QJsonValue item : o.value("forwarding").toArray()) {
        const QJsonObject f = item.toObject();
        // A missing reason gives -1 and so throws at the range check below.
        const int reason = num(f, "reason", -1);
        const int classes = classMask(f, "class", 1);
        Forwarding where;
        where.number = str(f, "number");
        where.type = !where.number.empty() && where.number.front() == '+' ? 145 : 129;
        where.time = num(f, "time", where.time);
        if (reason < 0 || reason >= SupplementaryServices::StoredReasons)
            throw ScenarioError{"a forwarding reason is 0..3"};
        if (!isForwardingNumberText(where.number))
            throw ScenarioError{"a forwarding number is 1 to 40 digits, '+' first only"};
        if (where.time < 5 || where.time > 30)
            throw ScenarioError{"a forwarding time is 5..30 s"};
        // Each set bit of the mask gets an entry of its own under (reason, bit): class 5 gives
        // entries for 1 and 4.
        for (int bit = 1; bit <= AllServiceClasses; bit <<= 1)
            if (classes & bit)
                services.forwarding[{reason, bit}] = where;
    }
    const QJsonObject barring = o.value("barring").toObject();
    for (auto it = barring.begin(); it != barring.end(); ++it) {
        const std::string facility = it.key().toStdString();
        if (!isStoredBarringFacility(facility))
            throw ScenarioError{"barring facilities are AO, OI, OX, AI and IR"};
        // The mask is read from the key's own value in the barring object, 0 when null.
        services.barring[facility] = classMask(barring, it.key().toUtf8().constData(), 0);
    }
    services.barringPassword = str(o, "barringPassword", services.barringPassword);
    // The password, given or kept from the default, must be 4 to 8 digits.
    if (!isDigitsText(services.barringPassword, 4, 8))
        throw ScenarioError{"barringPassword must be 4 to 8 digits"};
    // Without "waitingClasses", call waiting is class 1 (voice) when the voice section asks for
    // waiting, and off otherwise.
    services.waitingClasses = classMask(o, "waitingClasses", voiceWaiting ? 1 : 0);
    services.clir = num(o, "clir", services.clir);
    services.clirProvisioning = num(o, "clirProvisioning", services.clirProvisioning);
    if (services.clir < 0 || services.clir > 2 || services.clirProvisioning < 0 || services.clirProvisioning > 4)
        throw ScenarioError{"clir must be 0..2 and clirProvisioning 0..4"};
}

}  // namespace

std::optional<CardState> parseScenario(const std::string& json, std::string* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    // A parse failure gives a null document; a valid array instead of an object fails too, and
    // then errorString has nothing to say.
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = "not a JSON object: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    CardState state;
    try {
        // A missing section is an empty object, so every field of it takes its default.
        loadIdentity(root.value("identity").toObject(), state.identity);
        loadSim(root.value("sim").toObject(), state.sim);
        loadNetLock(root.value("netLock").toObject(), state.netLock);
        loadNetwork(root.value("network").toObject(), state.network, state.startOnline);
        const QJsonObject battery = root.value("battery").toObject();
        state.battery.status = num(battery, "status", 0);
        state.battery.level = num(battery, "level", 80);
        // Messages come after the SIM and network, phonebooks after the SIM, whose emergency
        // numbers fill EN.
        loadMessages(root.value("messages").toObject(), state);
        loadPhonebooks(root.value("phonebooks").toArray(), state);
        loadContexts(root.value("contexts").toArray(), state);
        loadDataRates(root.value("data").toObject(), state.dataRates);
        loadVoice(root.value("voice").toObject(), state.voice);
        loadUssd(root.value("ussd").toObject(), state.ussd);
        loadStk(root.value("stk").toObject(), state.stk);
        // The voice section's "waiting" flag, true when missing, only sets the default of
        // waitingClasses.
        loadServices(root.value("services").toObject(), flag(root.value("voice").toObject(), "waiting", true),
                     state.services);
        const QJsonObject quirks = root.value("quirks").toObject();
        state.quirks.registersWithoutZeros = flag(quirks, "registersWithoutZeros", false);
        state.quirks.refusesS3 = flag(quirks, "refusesS3", false);
        state.quirks.bareAtAnswersError = flag(quirks, "bareAtAnswersError", false);
        state.quirks.refusesNumericErrors = flag(quirks, "refusesNumericErrors", false);
        state.quirks.plainPinErrors = flag(quirks, "plainPinErrors", false);
        state.quirks.refusesStorageQuery = flag(quirks, "refusesStorageQuery", false);
        state.quirks.filesFlashMessages = flag(quirks, "filesFlashMessages", false);
        // Only the three strings shown are accepted, each mapped to the byte with the same hex
        // digits.
        const std::string success = str(quirks, "simSuccessStatus", "90");
        if (success == "90")
            state.quirks.simSuccessWord = 0x90;
        else if (success == "9F")
            state.quirks.simSuccessWord = 0x9F;
        else if (success == "61")
            state.quirks.simSuccessWord = 0x61;
        else
            throw ScenarioError{"simSuccessStatus must be \"90\", \"9F\" or \"61\""};
        const std::string form = str(quirks, "serialNumberForm", "bare");
        if (form == "bare")
            state.quirks.serialNumberForm = SerialNumberForm::Bare;
        else if (form == "prefixed")
            state.quirks.serialNumberForm = SerialNumberForm::Prefixed;
        else if (form == "quoted")
            state.quirks.serialNumberForm = SerialNumberForm::Quoted;
        else
            throw ScenarioError{"serialNumberForm must be \"bare\", \"prefixed\" or \"quoted\""};
        // 0 passes; any negative rate throws.
        const int connectRate = num(quirks, "connectRate", 0);
        if (connectRate < 0)
            throw ScenarioError{"connectRate must be 0 or a rate in bit/s"};
        state.quirks.connectRate = static_cast<std::uint64_t>(connectRate);
        state.quirks.dialNeedsCid = flag(quirks, "dialNeedsCid", false);
        state.quirks.noChup = flag(quirks, "noChup", false);
        state.quirks.clccEmptyNumber = flag(quirks, "clccEmptyNumber", false);
        state.quirks.dialWaitsForOutcome = flag(quirks, "dialWaitsForOutcome", false);
        state.quirks.noClcc = flag(quirks, "noClcc", false);
        // An empty or missing connectLine gives ConnectLine::None; only the two strings shown
        // select another.
        const std::string connectLine = str(quirks, "connectLine", "");
        if (connectLine.empty())
            state.quirks.connectLine = ConnectLine::None;
        else if (connectLine == "+COLP")
            state.quirks.connectLine = ConnectLine::Colp;
        else if (connectLine == "^CONN")
            state.quirks.connectLine = ConnectLine::Conn;
        else
            throw ScenarioError{"connectLine must be \"\", \"+COLP\" or \"^CONN\""};
        state.quirks.noClip = flag(quirks, "noClip", false);
        state.quirks.noClvlRange = flag(quirks, "noClvlRange", false);
        state.quirks.ws46Prefixed = flag(quirks, "ws46Prefixed", false);
        state.quirks.noWs46 = flag(quirks, "noWs46", false);
        state.quirks.ussdPackedHex = flag(quirks, "ussdPackedHex", false);
        state.quirks.ussdRawLines = flag(quirks, "ussdRawLines", false);
        state.quirks.stkLowerCaseHex = flag(quirks, "stkLowerCaseHex", false);
        const std::string forwardingClass = str(quirks, "forwardingClass", "given");
        if (forwardingClass == "given")
            state.quirks.forwardingClass = Quirks::ForwardingClass::Given;
        else if (forwardingClass == "255")
            state.quirks.forwardingClass = Quirks::ForwardingClass::All;
        else if (forwardingClass == "omitted")
            state.quirks.forwardingClass = Quirks::ForwardingClass::Omitted;
        else
            throw ScenarioError{"forwardingClass must be \"given\", \"255\" or \"omitted\""};
        state.quirks.radioStaysOff = flag(quirks, "radioStaysOff", false);
        state.quirks.registrationQueryStray = flag(quirks, "registrationQueryStray", false);
        const std::string band = str(quirks, "bandDialect", "syscfg");
        // "none" turns the band dialect off; "syscfg", the default, leaves it on.
        if (band != "syscfg" && band != "none")
            throw ScenarioError{"bandDialect must be \"syscfg\" or \"none\""};
        state.quirks.noBandDialect = band == "none";
        state.quirks.noCardMemory = flag(quirks, "noCardMemory", false);
        // Memory is dropped last, after messages and phonebooks have been loaded and checked
        // against "ME".
        if (state.quirks.noCardMemory)
            dropCardMemory(state);
    } catch (const ScenarioError& e) {
        // The error text is written only when the caller gives somewhere to put it.
        if (error)
            *error = e.what;
        return std::nullopt;
    }
    return state;
}

// The shipped scenario has a few kilobytes. Only a regular file is read: a
// FIFO given as the scenario would block the card's start for good.
constexpr qint64 MaxScenarioBytes = 4 * 1024 * 1024;

std::optional<CardState> loadScenario(const std::string& path, std::string* error)
{
    QByteArray json;
    // readAll reads only a regular file and fails a larger one, so a FIFO or a huge file cannot
    // hold up the start.
    const RegularFile::Status status =
        RegularFile::readAll(QString::fromStdString(path), MaxScenarioBytes, &json);
    if (status != RegularFile::Status::Ok) {
        if (error) {
            switch (status) {
            case RegularFile::Status::NotRegular:
                *error = path + " is not a regular file";
                break;
            case RegularFile::Status::TooLarge:
                *error = path + " is larger than " + std::to_string(MaxScenarioBytes) + " bytes";
                break;
            // Any other status reads as a file that could not be opened.
            default:
                *error = "cannot open " + path;
            }
        }
        return std::nullopt;
    }
    // The bytes are handed over as they are, and JSON parsing reports any fault in them.
    return parseScenario(json.toStdString(), error);
}

}  // namespace virtualcard
