#include "device/at/ParseCalls.h"

#include "device/at/AtFields.h"

namespace at {
namespace {

bool intAt(const Fields& f, std::size_t i, int& out) { return i < f.size() && f[i].toInt(out); }

bool textAt(const Fields& f, std::size_t i, std::string& out)
{
    if (i >= f.size() || f[i].empty()) {
        out.clear();
        return true;
    }
    return f[i].toText(out);
}

}  // namespace

bool parseClip(std::string_view line, CallerId& out)
{
    const auto f = fieldsAfter(line, "+CLIP:");
    CallerId c;
    // The number is quoted; "+CLIP: 0,1" would be the answer to +CLIP?.
    if (!f || f->size() < 2 || f->size() > 6 || !((*f)[0].isQuoted() || (*f)[0].empty()))
        return false;
    if (!textAt(*f, 0, c.number) || !optionalInt(*f, 1, 129, c.type) || !textAt(*f, 4, c.alpha)
        || !optionalInt(*f, 5, -1, c.validity))
        return false;
    out = std::move(c);
    return true;
}

bool parseCcwa(std::string_view line, WaitingCall& out)
{
    const auto f = fieldsAfter(line, "+CCWA:");
    WaitingCall w;
    if (!f || f->size() < 3 || f->size() > 5 || !((*f)[0].isQuoted() || (*f)[0].empty()))
        return false;
    if (!textAt(*f, 0, w.number) || !optionalInt(*f, 1, 129, w.type) || !intAt(*f, 2, w.classx)
        || !textAt(*f, 3, w.alpha) || !optionalInt(*f, 4, -1, w.validity))
        return false;
    out = std::move(w);
    return true;
}

bool parseCcwaQuery(std::span<const std::string> lines, std::vector<ServiceClassStatus>& out)
{
    std::vector<ServiceClassStatus> r;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CCWA:");
        ServiceClassStatus s;
        if (!f || f->size() != 2 || !intAt(*f, 0, s.status) || !intAt(*f, 1, s.classx) || s.status < 0 || s.status > 1)
            return false;
        r.push_back(s);
    }
    if (r.empty())
        return false;
    out = std::move(r);
    return true;
}

bool parseClcc(std::span<const std::string> lines, std::vector<CurrentCall>& out)
{
    std::vector<CurrentCall> r;
    for (const auto& line : lines) {
        const auto f = fieldsAfter(line, "+CLCC:");
        CurrentCall c;
        if (!f || f->size() < 5 || !intAt(*f, 0, c.id) || !intAt(*f, 1, c.dir) || !intAt(*f, 2, c.stat)
            || !intAt(*f, 3, c.mode) || !intAt(*f, 4, c.mpty))
            return false;
        if (c.id < 1 || c.dir < 0 || c.dir > 1 || c.stat < 0 || c.stat > 7)
            return false;
        if (!textAt(*f, 5, c.number) || !optionalInt(*f, 6, -1, c.type) || !textAt(*f, 7, c.alpha))
            return false;
        r.push_back(std::move(c));
    }
    out = std::move(r);
    return true;
}

bool parseCusd(std::string_view line, Ussd& out)
{
    const auto f = fieldsAfter(line, "+CUSD:");
    Ussd u;
    if (!f || f->empty() || f->size() > 3 || !intAt(*f, 0, u.m) || u.m < 0 || u.m > 5)
        return false;
    if (!textAt(*f, 1, u.str) || !optionalInt(*f, 2, -1, u.dcs))
        return false;
    out = std::move(u);
    return true;
}

}  // namespace at
