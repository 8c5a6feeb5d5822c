#include "device/NetworkReports.h"

#include "device/DeviceLibrary.h"
#include "device/Query.h"
#include "platform/RecordText.h"

namespace {

bool registered(const at::Creg& r)
{
    return r.stat == 1 || r.stat == 5;
}

// Access technology numbers of 3GPP TS 27.007 +CREG/+CGREG.
const char* technology(int act, bool packet)
{
    switch (act) {
    case 1:
        return "GSM";
    case 2:
        return "UMTS";
    case 3:
        return "EDGE";
    case 4:
        return "HSDPA";
    case 5:
        return "HSUPA";
    case 6:
        return "HSPA";
    case 7:
        return "LTE";
    default:
        return packet ? "GPRS" : "GSM";
    }
}

// Whether the operator may differ between two registrations: another
// serving cell or another registration state (home, roaming, none). Packet
// service coming or going on the same cell changes nothing.
bool sameServingCell(const Registration& a, const Registration& b)
{
    const auto serving = [](const Registration& r) -> const at::Creg& { return registered(r.cs) ? r.cs : r.ps; };
    const at::Creg& x = serving(a);
    const at::Creg& y = serving(b);
    return x.stat == y.stat && x.lac == y.lac && x.ci == y.ci;
}

} // namespace

std::string Registration::networkType() const
{
    if (registered(ps))
        return technology(ps.act >= 0 ? ps.act : cs.act, true);
    if (registered(cs))
        return technology(cs.act, false);
    // Registration denied still allows emergency calls.
    if (cs.stat == 3)
        return "Limited Service";
    return "No Service";
}

std::uint8_t Registration::domainByte() const
{
    const bool c = registered(cs);
    const bool p = registered(ps);
    return c && p ? 2 : c ? 0 : p ? 1 : 255;
}

const char* Registration::domainText() const
{
    switch (domainByte()) {
    case 0:
        return "CS_ONLY";
    case 1:
        return "PS_ONLY";
    case 2:
        return "CS_PS";
    default:
        return "";
    }
}

bool Registration::roaming() const
{
    return cs.stat == 5 || ps.stat == 5;
}

MecCode readRegistration(DeviceLibrary& library, Registration& out)
{
    Registration r;
    if (const MecCode code = queryLine(library, {.text = "AT+CREG?", .prefixes = {"+CREG:"}}, r.cs,
                                       [](std::string_view line, at::Creg& creg) {
                                           return at::parseCreg(line, at::CregSource::Query, creg);
                                       }))
        return code;
    const at::AtResult ps = library.run({.text = "AT+CGREG?", .prefixes = {"+CGREG:"}});
    if (ps.ok() && ps.line("+CGREG:") && !at::parseCreg(*ps.line("+CGREG:"), at::CregSource::Query, r.ps))
        logUnreadableAnswer({.text = "AT+CGREG?"}, ps);
    out = r;
    return mec::Ok;
}

MecCode readOperatorName(DeviceLibrary& library, std::string& out)
{
    at::Cops cops;
    if (const MecCode code = queryLine(library, {.text = "AT+COPS?", .prefixes = {"+COPS:"}}, cops, at::parseCopsQuery))
        return code;
    // A registration chosen by digits (+COPS=1,2,...) leaves the card
    // naming operators by digits too: long names again, then read anew.
    if (cops.format == 2 && queryOk(library, {.text = "AT+COPS=3,0"}) == mec::Ok) {
        if (const MecCode code = queryLine(library, {.text = "AT+COPS?", .prefixes = {"+COPS:"}}, cops, at::parseCopsQuery))
            return code;
    }
    out = cops.format < 0 || cops.oper.empty() ? std::string("Not Found") : cops.oper;
    return mec::Ok;
}

void NetworkReports::reset()
{
    std::lock_guard guard(lock_);
    last_.reset();
    nameReadFor_.reset();
    name_.clear();
}

std::string NetworkReports::operatorNameFor(const Registration& now)
{
    if (now.domainByte() == 255)
        return "Not Found";
    {
        std::lock_guard guard(lock_);
        if (nameReadFor_ && sameServingCell(*nameReadFor_, now))
            return name_;
    }
    std::string name = "Not Found";
    if (readOperatorName(library_, name) != mec::Ok)
        return name;
    std::lock_guard guard(lock_);
    nameReadFor_ = now;
    name_ = name;
    return name;
}

void NetworkReports::report(const at::Creg& update, bool packet)
{
    Registration now;
    {
        std::lock_guard guard(lock_);
        now = last_.value_or(Registration{});
        (packet ? now.ps : now.cs) = update;
        if (last_ == now)
            return;
        last_ = now;
    }
    if (auto zpas = library_.zpasNotify.load())
        zpas(now.networkType().c_str());
    auto zdon = library_.zdonNotify.load();
    if (!zdon)
        return;
    ZdonRecord record{};
    copyRecordText(record.operatorName, sizeof record.operatorName, operatorNameFor(now));
    copyRecordText(record.domain, sizeof record.domain, now.domainText());
    copyRecordText(record.roaming, sizeof record.roaming, now.roaming() ? "ROAM_ON" : "ROAM_OFF");
    zdon(&record);
}

void NetworkReports::install()
{
    // Only the newest registration counts: a report still waiting for the
    // event thread is replaced by a newer one.
    for (const bool packet : {false, true}) {
        library_.engine().addLatestUrcHandler(packet ? "+CGREG:" : "+CREG:", [this, packet](const at::Urc& urc) {
            at::Creg r;
            if (at::parseCreg(urc.line, at::CregSource::Unsolicited, r))
                report(r, packet);
            else
                logDeviceEvent("registration report not understood: " + urc.line);
        });
    }
}
