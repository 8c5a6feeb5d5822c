#include "device/PcContacts.h"

#include "device/MecCodes.h"

// The PC's contact tables join the database next; until then the PC
// phonebook is empty and takes nothing.
MecCode PcContacts::count(std::uint32_t& out)
{
    out = 0;
    return mec::Ok;
}

MecCode PcContacts::first(MEC_CONTACT_RECORD*) { return mec::NoRecord; }
MecCode PcContacts::next(MEC_CONTACT_RECORD*) { return mec::NoRecord; }
MecCode PcContacts::add(MEC_CONTACT_RECORD&) { return mec::NotSupported; }
MecCode PcContacts::update(std::uint32_t, const MEC_CONTACT_RECORD&) { return mec::NotSupported; }
MecCode PcContacts::remove(std::uint32_t) { return mec::NotSupported; }
MecCode PcContacts::firstGroup(MEC_GROUP_RECORD*) { return mec::NoRecord; }
MecCode PcContacts::nextGroup(MEC_GROUP_RECORD*) { return mec::NoRecord; }
MecCode PcContacts::saveGroup(const MEC_GROUP_RECORD&) { return mec::NotSupported; }
MecCode PcContacts::renameGroup(const MEC_GROUP_RECORD&) { return mec::NotSupported; }
MecCode PcContacts::removeGroup(std::uint32_t) { return mec::NotSupported; }
