/*
 * Interprets the text commands of a control channel that drives the simulated card from outside.
 * execute splits off the command word and either changes the Modem's CardState directly or hands
 * the rest of the line to a helper: incoming messages, status reports, network state, faults,
 * floods, data calls or the state summary. Every reply is one line that begins with "OK" or
 * "ERROR", followed by a usage hint, an outcome reported by the modem, or compact JSON. The object
 * holds the Modem, DataPort and CardHost given at construction. It also keeps a running
 * concatenation reference for incoming messages that are split into parts.
 */
#include "device/virtualcard/ControlCommands.h"

#include "device/pdu/Hex.h"
#include "device/pdu/Pdu.h"
#include "device/virtualcard/ControlWords.h"
#include "device/virtualcard/MessageFactory.h"
#include "device/virtualcard/VoiceLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

namespace virtualcard {

using control::lower;
using control::number;
using control::words;

namespace {

// Splits off the first blank-separated word; rest keeps everything after the
// blanks that follow it (message texts keep their inner spaces).
std::string firstWord(const std::string& text, std::string& rest)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        rest.clear();
        return {};
    }
    // For "  +4912 hello  world", the word is "+4912" and rest is "hello  world". A line of only
    // blanks gives an empty word and an empty rest.
    const std::size_t end = text.find(' ', start);
    const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t restStart = end == std::string::npos ? std::string::npos : text.find_first_not_of(' ', end);
    rest = restStart == std::string::npos ? std::string() : text.substr(restStart);
    return word;
}

std::string json(const QJsonValue& value)
{
    // Compact output keeps the whole JSON reply on one line. A value that is neither an array nor
    // an object becomes an empty object through toObject.
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

const char* pinStateName(PinState state)
{
    // The +CPIN text is used when the state has one. The two states without such a text are named
    // here.
    if (const char* text = pinStateText(state))
        return text;
    return state == PinState::NoSim ? "NO SIM" : "SIM FAILURE";
}

// A byte count or rate of the data call: decimal, at most 15 digits, so that
// sums stay far from the counters' limit.
std::optional<std::uint64_t> byteCount(const std::string& text)
{
    // At most 15 digits keeps every value below 10^15, so stoull cannot throw and sums of such
    // values stay far inside 64 bits.
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return std::stoull(text);
}

const char* callStateName(DataPort::Call call)
{
    switch (call) {
    case DataPort::Call::Online:
        return "online";
    case DataPort::Call::OnlineCommand:
        return "command";
    case DataPort::Call::Idle:
        break;
    }
    return "idle";
}

// "+CSQ", "AT+CPIN?", "+COPS=?", "+CMGS=", "D" -> command name and form.
std::pair<std::string, std::optional<Form>> commandPattern(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The "AT" prefix is stripped only when something follows it, so a bare "AT" stays as the name
    // "AT".
    if (text.rfind("AT", 0) == 0 && text.size() > 2)
        text.erase(0, 2);
    std::optional<Form> form;
    // "=?" is tested before "?" because it also ends in '?'. Otherwise "+COPS=?" would become the
    // Read form of "+COPS=". For example, "at+cpin?" gives "+CPIN" with Read, and "D" stays "D"
    // with no form.
    if (text.size() > 2 && text.ends_with("=?")) {
        form = Form::Test;
        text.resize(text.size() - 2);
    } else if (text.size() > 1 && text.ends_with("?")) {
        form = Form::Read;
        text.pop_back();
    } else if (text.size() > 1 && text.ends_with("=")) {
        form = Form::Set;
        text.pop_back();
    }
    return {text, form};
}

}  // namespace

ControlCommands::ControlCommands(Modem& modem, DataPort& data, CardHost& host)
    : modem_(modem), data_(data), host_(host)
{
}

std::string ControlCommands::execute(std::string_view lineView)
{
    std::string args;
    // Only the command word is lowered. args keeps its case and inner spaces for message texts.
    const std::string command = lower(firstWord(std::string(lineView), args));
    if (command == "help") {
        return "OK sms flash smspdu report signal battery network operator unplug plug fault outbox lines data "
               "call stk state shutdown";
    }
    if (command == "sms")
        return incoming(args, std::nullopt);
    if (command == "flash")
        return incoming(args, 0);
    if (command == "smspdu")
        return incomingPdu(args);
    if (command == "report")
        return report(args);
    if (command == "signal") {
        const auto w = words(args);
        // rssi and ber are first read as 0-99 and then narrowed to 0-31 or 99 and 0-7 or 99. So
        // "signal 40" is refused and "signal 99 99" is accepted. An omitted ber keeps the current
        // one.
        const auto rssi = w.empty() ? std::nullopt : number(w[0], 0, 99);
        const auto ber = w.size() > 1 ? number(w[1], 0, 99) : std::optional<int>(modem_.card().network.ber);
        if (!rssi || (*rssi > 31 && *rssi != 99) || !ber || (*ber > 7 && *ber != 99) || w.size() > 2)
            return "ERROR usage: signal <rssi 0-31|99> [<ber 0-7|99>]";
        modem_.card().network.rssi = *rssi;
        modem_.card().network.ber = *ber;
        return "OK";
    }
    if (command == "battery") {
        const auto w = words(args);
        const auto level = w.empty() ? std::nullopt : number(w[0], 0, 100);
        // An omitted status keeps the current battery status, so "battery 50" changes only the
        // level.
        const auto status = w.size() > 1 ? number(w[1], 0, 3) : std::optional<int>(modem_.card().battery.status);
        if (!level || !status || w.size() > 2)
            return "ERROR usage: battery <level 0-100> [<status 0-3>]";
        modem_.card().battery.level = *level;
        modem_.card().battery.status = *status;
        return "OK";
    }
    if (command == "network")
        return network(args);
    if (command == "operator") {
        const auto w = words(args);
        // Only an operator listed in the scenario's network can be made current.
        if (w.size() != 1 || !modem_.card().network.find(w[0]))
            return "ERROR usage: operator <numeric code of a scenario operator>";
        modem_.card().network.registered = w[0];
        modem_.card().network.service = Service::Normal;
        // networkChanged runs after the operator and service are both set, so the modem reacts to
        // the complete new state. The reply then carries the resulting registration line.
        modem_.networkChanged();
        return "OK " + modem_.registrationLine(false, true);
    }
    if (command == "unplug") {
        // plug and unplug refuse to repeat the current state rather than doing nothing silently.
        if (!host_.plugged())
            return "ERROR not plugged in";
        host_.unplug();
        return "OK";
    }
    if (command == "plug") {
        if (host_.plugged())
            return "ERROR already plugged in";
        std::string error;
        return host_.plug(&error) ? "OK" : "ERROR " + error;
    }
    if (command == "fault")
        return fault(args);
    if (command == "outbox")
        return outbox(args);
    if (command == "lines")
        return recentLines(args);
    if (command == "data")
        return dataCall(args);
    if (command == "call")
        return voiceCall(args);
    if (command == "stk") {
        // What a SIM gone wrong might send: the line goes out as given.
        const auto w = words(args);
        if (w.size() != 2 || w[0] != "raw" || w[1].size() > 2 * 1024)
            return "ERROR usage: stk raw <text of a +CUSATP line>";
        // The text goes out as an unsolicited line with no check of its content.
        modem_.urc({"+CUSATP: " + w[1]});
        return "OK";
    }
    if (command == "state")
        return stateSummary();
    if (command == "shutdown") {
        host_.requestShutdown();
        return "OK";
    }
    return "ERROR unknown command " + command;
}

std::string ControlCommands::incoming(const std::string& args, std::optional<int> messageClass)
{
    std::string text;
    // The first word is the sender, and everything after it is the message text kept verbatim. sms
    // passes no class; flash passes class 0.
    const std::string from = firstWord(args, text);
    if (from.empty() || text.empty())
        return "ERROR usage: sms <from> <text>";
    ReadableMessage msg;
    msg.type = pdu::MessageType::Deliver;
    msg.address = from;
    msg.text = text;
    msg.serviceCentre = modem_.card().serviceCentre;
    msg.time = pdu::Timestamp::now();
    msg.messageClass = messageClass;
    std::string error;
    // buildMessages may split a long text into several parts. Each incoming message takes a fresh
    // concatenation reference, whether or not it is split.
    const auto parts = buildMessages(msg, RecUnread, concatReference_++, &error);
    if (parts.empty())
        return "ERROR " + error;
    std::string reply = "OK";
    for (const StoredMessage& part : parts) {
        // Each part is delivered on its own, and the reply lists the outcomes, for example "OK a,
        // b". If a later part fails, the earlier parts stay delivered and the reply is an ERROR.
        const std::string outcome = modem_.deliver(part.pdu, part.tpduLength, messageClass, &error);
        if (outcome.empty())
            return "ERROR " + error;
        // After the first outcome the reply is longer than "OK", so later outcomes are joined with
        // ", ".
        reply += (reply.size() > 2 ? ", " : " ") + outcome;
    }
    return reply;
}

std::string ControlCommands::incomingPdu(const std::string& args)
{
    const auto w = words(args);
    if (w.size() != 1)
        return "ERROR usage: smspdu <hex of service-centre address and SMS-DELIVER>";
    const pdu::Decoded decoded = pdu::decodeHex(w[0]);
    if (!decoded.ok() || decoded.sms.type != pdu::MessageType::Deliver)
        return "ERROR not an SMS-DELIVER PDU";
    const auto bytes = pdu::fromHex(w[0]);
    // The first byte is the octet count of the service-centre address, so the TPDU is what follows
    // it. For example, 30 bytes with a first byte of 7 leave 30 - 1 - 7 = 22.
    const std::size_t tpduLength = bytes->size() - 1 - (*bytes)[0];
    std::optional<int> messageClass;
    // The class comes from the PDU's data coding, so a class-0 PDU reaches deliver just as a flash
    // message does.
    if (decoded.sms.coding.messageClass)
        messageClass = *decoded.sms.coding.messageClass;
    std::string error;
    const std::string outcome = modem_.deliver(*bytes, tpduLength, messageClass, &error);
    return outcome.empty() ? "ERROR " + error : "OK " + outcome;
}

std::string ControlCommands::report(const std::string& args)
{
    const auto w = words(args);
    const auto reference = w.empty() ? std::nullopt : number(w[0], 0, 255);
    // Without a status the report says 0, which the usage calls delivered.
    const auto status = w.size() > 1 ? number(w[1], 0, 255) : std::optional<int>(0);
    if (!reference || !status || w.size() > 2)
        return "ERROR usage: report <message reference> [<TP-ST status, 0 delivered>]";
    const OutboxEntry* sent = nullptr;
    for (const OutboxEntry& entry : modem_.outbox()) {
        if (entry.reference == *reference)
            sent = &entry;  // the latest with this reference
    }
    if (!sent)
        return "ERROR no sent message with reference " + w[0];
    pdu::Sms sms;
    sms.type = pdu::MessageType::StatusReport;
    // Address and service centre are copied from the sent entry, so the report names the same
    // recipient the client sent to.
    sms.serviceCentre = pdu::Address::fromText(sent->serviceCentre);
    sms.messageReference = static_cast<std::uint8_t>(*reference);
    sms.address = pdu::Address::fromText(sent->to);
    sms.serviceCentreTime = pdu::Timestamp::now();
    sms.dischargeTime = sms.serviceCentreTime;
    sms.status = static_cast<std::uint8_t>(*status);
    const pdu::Encoded encoded = pdu::encode(sms);
    if (!encoded.ok())
        return std::string("ERROR ") + pdu::errorText(encoded.error);
    std::string error;
    // The status report goes through deliverReport, not deliver.
    const std::string outcome = modem_.deliverReport(encoded.bytes, encoded.tpduLength, &error);
    return outcome.empty() ? "ERROR " + error : "OK " + outcome;
}

std::string ControlCommands::network(const std::string& args)
{
    const auto w = words(args);
    if (w.empty() || w.size() > 2)
        return "ERROR usage: network <home|roaming|searching|none|limited|denied|unknown> [<act>]";
    Network& net = modem_.card().network;
    const std::string what = lower(w[0]);
    std::optional<int> act;
    if (w.size() == 2) {
        // An unknown technology rejects the command before any network state changes.
        act = actFromName(lower(w[1]));
        if (!act)
            return "ERROR unknown access technology " + w[1];
    }
    // "roaming" is not a Service: it means normal service with roaming forced. Choosing normal
    // service by name clears forced roaming. The other states leave forceRoaming as it was.
    if (what == "roaming") {
        net.service = Service::Normal;
        net.forceRoaming = true;
    } else if (const auto service = serviceFromName(what)) {
        net.service = *service;
        if (*service == Service::Normal)
            net.forceRoaming = false;
    } else {
        return "ERROR unknown network state " + w[0];
    }
    // A forced technology stays until another is given; this command has no form that clears it.
    if (act)
        net.act = act;
    // When service becomes normal with no current operator, automatic selection is run, so the
    // registration line has an operator to report.
    if (net.service == Service::Normal && net.registered.empty())
        selectAutomatically(net);
    modem_.networkChanged();
    return "OK " + modem_.registrationLine(false, true);
}

std::string ControlCommands::fault(const std::string& args)
{
    const auto w = words(args);
    const std::string kind = w.empty() ? std::string() : lower(w[0]);
    // Each subcommand needs its exact word count; any other count falls through to the usage
    // reply.
    if (kind == "clear" && w.size() == 1) {
        modem_.clearFaults();
        return "OK";
    }
    if (kind == "slow" && w.size() == 2) {
        // The delay is limited to 0 through 600000 ms, which is ten minutes.
        const auto ms = number(w[1], 0, 600000);
        if (!ms)
            return "ERROR usage: fault slow <milliseconds>";
        modem_.setSlowAnswers(*ms);
        return "OK";
    }
    if (kind == "garbage" && w.size() == 1) {
        // Line noise: binary bytes, a stray line end, text that is no result.
        static constexpr char noise[] = "\xff\xfe\x00\x13#~noise\x80\r\n\r\n+C?\x01\r\n";
        // sizeof counts the terminating NUL, hence the - 1. Giving the length explicitly keeps the
        // embedded \x00 and the bytes after it.
        modem_.sendRaw(std::string(noise, sizeof noise - 1)); // the NUL inside is part of it
        return "OK";
    }
    if (kind == "partial" && w.size() == 1) {
        modem_.cutNextAnswer();
        return "OK";
    }
    if (kind == "drop" && w.size() == 1) {
        std::string error;
        return host_.dropLine(&error) ? "OK" : "ERROR " + error;
    }
    if (kind == "flood")
        return flood(w);
    if ((kind == "error" || kind == "silent") && w.size() >= 2) {
        FaultRule rule;
        // The pattern is normalised by commandPattern, so "at+cmgs=" and "+CMGS=" give the same
        // rule.
        auto [name, form] = commandPattern(w[1]);
        rule.command = name;
        rule.form = form;
        rule.result = kind == "silent" ? Final::silent() : Final::error();
        std::size_t i = 2;
        // Optional parts must come in this order: cme or cms with a number (error only), then
        // times. "fault error +CPIN? cme 10 times 2" gives a CME error 10 rule with remaining 2.
        if (kind == "error" && i + 1 < w.size() && (lower(w[i]) == "cme" || lower(w[i]) == "cms")) {
            const auto code = number(w[i + 1], 0, 999);
            if (!code)
                return "ERROR bad error number " + w[i + 1];
            rule.result = lower(w[i]) == "cme" ? Final::cmeError(*code) : Final::cmsError(*code);
            i += 2;
        }
        // Without times, rule.remaining keeps its default.
        if (i + 1 < w.size() && lower(w[i]) == "times") {
            const auto times = number(w[i + 1], 1, 1000000);
            if (!times)
                return "ERROR bad count " + w[i + 1];
            rule.remaining = *times;
            i += 2;
        }
        // Any leftover or misplaced word rejects the whole rule.
        if (i != w.size())
            return "ERROR usage: fault " + kind + " <command> " + (kind == "error" ? "[cme|cms <n>] " : "")
                + "[times <k>]";
        return modem_.addFaultRule(rule) ? "OK" : "ERROR too many fault rules";
    }
    return "ERROR usage: fault slow <ms> | error <command> [cme|cms <n>] [times <k>] | silent <command> "
           "[times <k>] | garbage | partial | drop | flood <kind> <count> [rate <n>] | flood stop | clear";
}

std::string ControlCommands::flood(const std::vector<std::string>& w)
{
    static const std::pair<const char*, FloodKind> kinds[] = {
        {"ring", FloodKind::Ring}, {"clip", FloodKind::Clip}, {"ccwa", FloodKind::Ccwa},
        {"cusd", FloodKind::Cusd}, {"cusatp", FloodKind::Cusatp},
    };
    // Stopping is a flood with a count of 0; the kind passed is irrelevant.
    if (w.size() == 2 && lower(w[1]) == "stop") {
        modem_.startFlood(FloodKind::Ring, 0, 0);
        return "OK";
    }
    const char* usage = "ERROR usage: fault flood ring|clip|ccwa|cusd|cusatp <count> [rate <per second>] | flood stop";
    // Three words give kind and count. Five add "rate <n>". Without a rate, 0 is passed to
    // startFlood.
    if (w.size() != 3 && w.size() != 5)
        return usage;
    // The kind, count and rate are checked together, so any bad part gives the same usage reply.
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&](const auto& k) { return lower(w[1]) == k.first; });
    const auto count = number(w[2], 1, 999999999);
    std::optional<int> rate = 0;
    if (w.size() == 5)
        rate = lower(w[3]) == "rate" ? number(w[4], 1, 1000000) : std::nullopt;
    if (kind == std::end(kinds) || !count || !rate)
        return usage;
    modem_.startFlood(kind->second, static_cast<std::uint64_t>(*count), *rate);
    return "OK";
}

std::string ControlCommands::recentLines(const std::string& args)
{
    const auto w = words(args);
    if (w.size() == 1 && lower(w[0]) == "clear") {
        modem_.clearRecentLines();
        return "OK";
    }
    if (!w.empty())
        return "ERROR usage: lines [clear]";
    QJsonArray list;
    // The recent lines go back as a JSON array of strings, in the order the modem returns them.
    for (const std::string& line : modem_.recentLines())
        list.append(q(line));
    return "OK " + json(list);
}

std::string ControlCommands::outbox(const std::string& args)
{
    const auto w = words(args);
    if (w.size() == 1 && lower(w[0]) == "clear") {
        modem_.clearOutbox();
        return "OK";
    }
    if (!w.empty())
        return "ERROR usage: outbox [clear]";
    QJsonArray list;
    for (const OutboxEntry& entry : modem_.outbox()) {
        QJsonObject o;
        o["reference"] = entry.reference;
        o["to"] = q(entry.to);
        o["text"] = q(entry.text);
        o["serviceCentre"] = q(entry.serviceCentre);
        // The class is JSON null when the message had none. The part fields appear only for
        // entries of a split message (partTotal above 0).
        o["class"] = entry.messageClass ? QJsonValue(*entry.messageClass) : QJsonValue();
        o["reportRequested"] = entry.reportRequested;
        if (entry.partTotal > 0) {
            o["partReference"] = entry.partReference;
            o["partTotal"] = entry.partTotal;
            o["partSequence"] = entry.partSequence;
        }
        o["pdu"] = q(entry.pdu);
        list.append(o);
    }
    return "OK " + json(list);
}

std::string ControlCommands::dataCall(const std::string& args)
{
    const auto w = words(args);
    const std::string what = w.empty() ? std::string() : lower(w[0]);
    if (what == "counters" && w.size() == 1) {
        const DataPort::Counters c = data_.counters();
        // The reply is "OK <sent> <received>", with the modem port's byte counters in decimal.
        return "OK " + std::to_string(c.sent) + " " + std::to_string(c.received);
    }
    if (what == "drop" && w.size() == 1)
        return data_.drop() ? "OK" : "ERROR no data call";
    // Both counts pass byteCount, so each is at most 15 decimal digits. rate changes the rates for
    // the call, while add fails when no data call is up.
    if ((what == "rate" || what == "add") && w.size() == 3) {
        const auto up = byteCount(w[1]);
        const auto down = byteCount(w[2]);
        if (!up || !down)
            return "ERROR bad byte count";
        if (what == "rate") {
            data_.setRates({.up = *up, .down = *down});
            return "OK";
        }
        return data_.add(*up, *down) ? "OK" : "ERROR no data call";
    }
    return "ERROR usage: data rate <up> <down> | add <up> <down> | counters | drop";
}

namespace {

// What the network keeps: "forwarding": {"<reason>,<class>": number},
// "barring": {facility: classes}, "waiting": classes, "clir": [n, m].
QJsonObject servicesSummary(const SupplementaryServices& services)
{
    QJsonObject forwarding;
    for (const auto& [key, where] : services.forwarding)
        forwarding[QString::number(key.first) + "," + QString::number(key.second)] = QString::fromStdString(where.number);
    QJsonObject barring;
    for (const auto& [facility, classes] : services.barring)
        if (classes != 0)
            barring[QString::fromStdString(facility)] = classes;
    return QJsonObject{{"forwarding", forwarding},
                       {"barring", barring},
                       {"waiting", services.waitingClasses},
                       {"clir", QJsonArray{services.clir, services.clirProvisioning}}};
}

}  // namespace

std::string ControlCommands::stateSummary()
{
    const Modem& m = modem_;
    QJsonObject o;
    // One JSON object gathers the host, SIM, registration, settings, stores, contexts, data call,
    // voice calls, USSD, STK and network services.
    o["plugged"] = host_.plugged();
    o["pin"] = pinStateName(m.pinState());
    o["pinAttempts"] = m.card().sim.pinAttempts;
    o["pukAttempts"] = m.card().sim.pukAttempts;
    o["pinEnabled"] = m.card().sim.pinEnabled;
    o["netLock"] = m.card().netLock.enabled;
    o["netLockAttempts"] = m.card().netLock.attempts;
    o["cfun"] = m.functionality();
    const Registration r = m.registration();
    o["creg"] = r.stat;
    o["act"] = r.act;
    o["operator"] = q(m.card().network.registered);
    o["copsMode"] = m.copsMode();
    o["ws46"] = m.card().network.ws46;
    o["echo"] = m.settings().echo;
    o["cmee"] = m.settings().cmee;
    o["charset"] = charsetName(m.settings().charset);
    o["serviceCentre"] = q(m.card().serviceCentre);
    QJsonObject stores;
    for (const MessageStore& store : m.card().messageStores) {
        QJsonArray used;
        // Each store lists only its used slots as [index, stat] pairs, for example [[1,0],[3,1]]
        // for an unread message at 1 and a read one at 3.
        for (const auto& [index, msg] : store.slots)
            used.append(QJsonArray{index, msg.stat});
        stores[q(store.name)] = used;
    }
    o["messages"] = stores;
    QJsonObject books;
    for (const Phonebook& book : m.card().phonebooks)
        books[q(book.name)] = static_cast<int>(book.entries.size());
    o["phonebooks"] = books;
    QJsonObject contexts;
    for (const auto& [cid, context] : m.card().contexts)
        contexts[QString::number(cid)] = QJsonArray{q(context.type), q(context.apn), q(context.address)};
    o["contexts"] = contexts;
    // What the card was told of each context's authentication, the password
    // included: a test checks it arrived as it was given.
    QJsonObject auths;
    for (const auto& [cid, auth] : m.card().auths)
        auths[QString::number(cid)] = QJsonArray{auth.protocol, q(auth.user), q(auth.password)};
    o["auth"] = auths;
    o["outbox"] = static_cast<int>(m.outbox().size());
    // 64-bit counts and rates are passed as double, since QJsonValue has no unsigned 64-bit form.
    o["commandLines"] = static_cast<double>(m.commandLines());
    QJsonObject call;
    call["state"] = callStateName(data_.call());
    const DataPort::Counters counters = data_.counters();
    call["sent"] = static_cast<double>(counters.sent);
    call["received"] = static_cast<double>(counters.received);
    call["upRate"] = static_cast<double>(data_.rates().up);
    call["downRate"] = static_cast<double>(data_.rates().down);
    o["data"] = call;
    QJsonArray calls;
    for (const Call& c : m.voice().calls().calls()) {
        // stat is given as its integer value, and mpty as 0 or 1.
        calls.append(QJsonObject{{"idx", c.index}, {"dir", c.dir}, {"stat", static_cast<int>(c.stat)},
                                 {"mpty", c.multiparty ? 1 : 0}, {"number", q(c.number)}});
    }
    o["calls"] = calls;
    o["dtmf"] = q(m.voice().tones());
    // Whether a USSD dialogue is open and the network's answer still to come.
    o["ussd"] = QJsonObject{{"open", m.ussd().open}, {"answerDue", m.ussd().answerTimer != 0}};
    o["clvl"] = m.card().voice.level;
    o["cmut"] = m.muted() ? 1 : 0;
    QJsonArray stkAnswers;
    for (const std::string& answer : m.stk().answers)
        stkAnswers.append(q(answer));
    // active tells whether the toolkit session is running; answers lists the client's STK answers
    // as the modem holds them.
    o["stk"] = QJsonObject{{"active", m.stk().active}, {"answers", stkAnswers}};
    o["services"] = servicesSummary(m.card().services);
    return "OK " + json(o);
}

}  // namespace virtualcard
