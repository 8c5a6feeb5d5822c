/*
 * Reads SMS storage, list, read, push and send answers in PDU mode. Header lines are split with
 * fieldsAfter, while PDU lines are only checked as hexadecimal by isHexPduLine. storageName and
 * alphaAndLength are shared by several parsers. Each parser builds a local result and writes out
 * only when every line has passed, so a failure leaves the caller's value untouched.
 */
#include "device/at/ParseMessages.h"

#include "device/at/AtFields.h"

#include <cctype>

namespace at {
namespace {

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

bool isHexPduLine(std::string_view s)
{
    // Empty or odd-length lines fail: "0A1" has three digits and cannot be whole octets.
    if (s.empty() || s.size() % 2 != 0)
        return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The storage names: quoted as the standard says, bare on a few modems.
bool storageName(const Field& f, std::string& out)
{
    return f.toText(out) && !out.empty();
}

// [<alpha>,]<length> at the end of a +CMGL/+CMGR/+CMT header, from
// position `from`. The alpha field is optional in PDU mode and left out
// entirely by some modems.
bool alphaAndLength(const Fields& f, std::size_t from, std::string& alpha, int& length)
{
    // Every caller has checked that at least one field sits at from, so left cannot wrap below
    // zero.
    const std::size_t left = f.size() - from;
    // A single field is the length; two are alpha then length, and an empty alpha leaves alpha
    // untouched.
    if (left == 1)
        return f[from].toInt(length) && length >= 0;
    if (left != 2)
        return false;
    if (!f[from].empty() && !f[from].toText(alpha))
        return false;
    return f[from + 1].toInt(length) && length >= 0;
}

}  // namespace

bool parseCpmsQuery(std::string_view line, std::vector<StorageUse>& out)
{
    const auto f = fieldsAfter(line, "+CPMS:");
    // Up to three storages of name, used and total each: 3, 6 or 9 fields.
    if (!f || f->empty() || f->size() % 3 != 0 || f->size() > 9)
        return false;
    std::vector<StorageUse> r;
    for (std::size_t i = 0; i < f->size(); i += 3) {
        StorageUse s;
        if (!storageName((*f)[i], s.name) || !intAt(*f, i + 1, s.used) || !intAt(*f, i + 2, s.total))
            return false;
        // Used may not exceed total, so "SM",5,3 fails.
        if (s.used < 0 || s.total < 0 || s.used > s.total)
            return false;
        r.push_back(std::move(s));
    }
    out = std::move(r);
    return true;
}

bool parseCpmsSet(std::string_view line, std::vector<StorageUse>& out)
{
    const auto f = fieldsAfter(line, "+CPMS:");
    // The set answer carries no names, only used,total pairs: 2, 4 or 6 fields.
    if (!f || f->empty() || f->size() % 2 != 0 || f->size() > 6)
        return false;
    std::vector<StorageUse> r;
    for (std::size_t i = 0; i < f->size(); i += 2) {
        StorageUse s;
        if (!intAt(*f, i, s.used) || !intAt(*f, i + 1, s.total) || s.used < 0 || s.total < 0 || s.used > s.total)
            return false;
        r.push_back(std::move(s));
    }
    out = std::move(r);
    return true;
}

bool parseCpmsTest(std::string_view line, CpmsSupport& out)
{
    const auto f = fieldsAfter(line, "+CPMS:");
    if (!f || f->empty() || f->size() > 3)
        return false;
    // The lists are written only after all fields parse; a storage with no field is assigned an
    // empty list, so one field clears mem2 and mem3.
    std::vector<std::string>* lists[] = {&out.mem1, &out.mem2, &out.mem3};
    std::vector<std::string> got[3];
    for (std::size_t i = 0; i < f->size(); ++i) {
        const Field& field = (*f)[i];
        // A single storage may come without brackets: +CPMS: "SM","SM","SM"
        const Fields one{field};
        const Fields& items = field.isList() ? field.items : one;
        for (const Field& item : items) {
            std::string name;
            if (!storageName(item, name))
                return false;
            got[i].push_back(std::move(name));
        }
        // An empty bracket list "()" fails.
        if (got[i].empty())
            return false;
    }
    for (std::size_t i = 0; i < 3; ++i)
        *lists[i] = std::move(got[i]);
    return true;
}

bool parseCmgl(std::span<const std::string> lines, std::vector<ListedMessage>& out)
{
    std::vector<ListedMessage> r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto f = fieldsAfter(lines[i], "+CMGL:");
        if (!f)
            return false;
        ListedMessage m;
        // index must be non-negative and stat from 0 to 4.
        if (f->size() < 3 || !intAt(*f, 0, m.index) || m.index < 0 || !intAt(*f, 1, m.stat) || m.stat < 0 || m.stat > 4)
            return false;
        if (!alphaAndLength(*f, 2, m.alpha, m.length))
            return false;
        // Each header must be followed by a hex PDU line; ++i below consumes it so the loop
        // resumes at the next header.
        if (i + 1 >= lines.size() || !isHexPduLine(lines[i + 1]))
            return false;
        m.pdu = lines[++i];
        r.push_back(std::move(m));
    }
    out = std::move(r);
    return true;
}

bool parseCmgr(std::span<const std::string> lines, ReadMessage& out)
{
    // Exactly the header and one PDU line.
    if (lines.size() != 2 || !isHexPduLine(lines[1]))
        return false;
    const auto f = fieldsAfter(lines[0], "+CMGR:");
    ReadMessage m;
    if (!f || f->size() < 2 || !intAt(*f, 0, m.stat) || m.stat < 0 || m.stat > 4)
        return false;
    if (!alphaAndLength(*f, 1, m.alpha, m.length))
        return false;
    m.pdu = lines[1];
    out = std::move(m);
    return true;
}

bool parseCmti(std::string_view line, MessageIndex& out)
{
    auto f = fieldsAfter(line, "+CMTI:");
    // +CDSI has the same storage,index shape, so it is read the same way.
    if (!f)
        f = fieldsAfter(line, "+CDSI:");
    MessageIndex m;
    if (!f || f->size() != 2 || !storageName((*f)[0], m.mem) || !intAt(*f, 1, m.index) || m.index < 0)
        return false;
    out = std::move(m);
    return true;
}

bool parseCmt(std::string_view line, std::string_view pdu, PushedMessage& out)
{
    const auto f = fieldsAfter(line, "+CMT:");
    PushedMessage m;
    // +CMT has no index or status, so alpha and length start at field 0.
    if (!f || f->empty() || !alphaAndLength(*f, 0, m.alpha, m.length) || !isHexPduLine(pdu))
        return false;
    m.pdu = std::string(pdu);
    out = std::move(m);
    return true;
}

bool parseCds(std::string_view line, std::string_view pdu, PushedMessage& out)
{
    const auto f = fieldsAfter(line, "+CDS:");
    PushedMessage m;
    // +CDS carries only the length, in exactly one field.
    if (!f || f->size() != 1 || !intAt(*f, 0, m.length) || m.length < 0 || !isHexPduLine(pdu))
        return false;
    m.pdu = std::string(pdu);
    out = std::move(m);
    return true;
}

bool parseCmgs(std::string_view line, int& messageReference)
{
    // +CMGS: <mr>[,<ackpdu>]
    const auto f = fieldsAfter(line, "+CMGS:");
    int v = 0;
    // The reference must fit in one octet (0 to 255); a second field is allowed but not read.
    if (!f || f->empty() || f->size() > 2 || !intAt(*f, 0, v) || v < 0 || v > 255)
        return false;
    messageReference = v;
    return true;
}

bool parseCmgw(std::string_view line, int& index)
{
    const auto f = fieldsAfter(line, "+CMGW:");
    int v = 0;
    if (!f || f->size() != 1 || !intAt(*f, 0, v) || v < 0)
        return false;
    index = v;
    return true;
}

bool parseCsca(std::string_view line, ServiceCentre& out)
{
    const auto f = fieldsAfter(line, "+CSCA:");
    ServiceCentre s;
    // The address goes through toText; the optional type is read with optionalInt.
    if (!f || f->empty() || f->size() > 2 || !(*f)[0].toText(s.address))
        return false;
    if (!optionalInt(*f, 1, -1, s.type))
        return false;
    out = std::move(s);
    return true;
}

}  // namespace at
