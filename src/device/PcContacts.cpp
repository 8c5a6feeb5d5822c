#include "device/PcContacts.h"

#include "device/MecCodes.h"

namespace {

template <class Record>
MecCode handOut(const std::vector<Record>& walk, std::size_t& cursor, Record* out)
{
    if (cursor >= walk.size())
        return mec::NoRecord;
    *out = walk[cursor++];
    return mec::Ok;
}

}  // namespace

MecCode PcContacts::count(std::uint32_t& out)
{
    int n = 0;
    if (const MecCode code = contacts_.count(n))
        return code;
    out = static_cast<std::uint32_t>(n);
    return mec::Ok;
}

MecCode PcContacts::first(MEC_CONTACT_RECORD* out)
{
    std::vector<MEC_CONTACT_RECORD> all;
    if (const MecCode code = contacts_.list(all))
        return code;
    std::lock_guard guard(lock_);
    contactWalk_ = std::move(all);
    contactCursor_ = 0;
    return handOut(contactWalk_, contactCursor_, out);
}

MecCode PcContacts::next(MEC_CONTACT_RECORD* out)
{
    std::lock_guard guard(lock_);
    return handOut(contactWalk_, contactCursor_, out);
}

MecCode PcContacts::firstGroup(MEC_GROUP_RECORD* out)
{
    std::vector<MEC_GROUP_RECORD> all;
    if (const MecCode code = groups_.list(all))
        return code;
    std::lock_guard guard(lock_);
    groupWalk_ = std::move(all);
    groupCursor_ = 0;
    return handOut(groupWalk_, groupCursor_, out);
}

MecCode PcContacts::nextGroup(MEC_GROUP_RECORD* out)
{
    std::lock_guard guard(lock_);
    return handOut(groupWalk_, groupCursor_, out);
}
