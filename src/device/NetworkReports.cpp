#include "NetworkReports.h"

#include "DeviceLibrary.h"
#include "RecordText.h"

#include <cstring>
#include <mutex>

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


std::mutex reportLock;
Registration lastReport;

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

bool ReadRegistration(DeviceLibrary& library, Registration& out)
{
    const at::AtResult cs = library.run({.text = "AT+CREG?", .prefixes = {"+CREG:"}});
    Registration r;
    if (!cs.ok() || !cs.line("+CREG:") || !at::parse_creg(*cs.line("+CREG:"), at::CregSource::Query, r.cs))
        return false;
    // A card without packet service answers ERROR here: circuit-switched only.
    const at::AtResult ps = library.run({.text = "AT+CGREG?", .prefixes = {"+CGREG:"}});
    if (ps.ok() && ps.line("+CGREG:"))
        at::parse_creg(*ps.line("+CGREG:"), at::CregSource::Query, r.ps);
    out = r;
    return true;
}

bool ReadOperatorName(DeviceLibrary& library, std::string& out)
{
    const at::AtResult result = library.run({.text = "AT+COPS?", .prefixes = {"+COPS:"}});
    at::Cops cops;
    if (!result.ok() || !result.line("+COPS:") || !at::parse_cops_query(*result.line("+COPS:"), cops))
        return false;
    out = cops.format < 0 || cops.oper.empty() ? std::string("Not Found") : cops.oper;
    return true;
}

namespace NetworkReports {

namespace {
void report(DeviceLibrary& library, const at::Creg& update, bool packet)
{
    Registration now;
    {
        std::lock_guard guard(reportLock);
        (packet ? lastReport.ps : lastReport.cs) = update;
        now = lastReport;
    }
    if (auto zpas = library.zpasNotify.load())
        zpas(now.networkType().c_str());
    auto zdon = library.zdonNotify.load();
    if (!zdon)
        return;
    std::string name = "Not Found";
    if (now.domainByte() != 255)
        ReadOperatorName(library, name);
    char record[ZdonRecordSize] = {};
    CopyRecordText(record, ZdonOperatorSize, name);
    CopyRecordText(record + ZdonDomainOffset, 36, now.domainText());
    CopyRecordText(record + ZdonRoamingOffset, 36, now.roaming() ? "ROAM_ON" : "ROAM_OFF");
    zdon(record);
}
} // namespace

void install(DeviceLibrary& library)
{
    library.engine().addUrcHandler("+CREG:", [&library](const at::Urc& urc) {
        at::Creg r;
        if (at::parse_creg(urc.line, at::CregSource::Unsolicited, r))
            report(library, r, false);
    });
    library.engine().addUrcHandler("+CGREG:", [&library](const at::Urc& urc) {
        at::Creg r;
        if (at::parse_creg(urc.line, at::CregSource::Unsolicited, r))
            report(library, r, true);
    });
}

} // namespace NetworkReports
