#pragma once

// The contact store's and the field limits' operations as the windows call
// them: each takes its object from the business-layer root and passes the
// call on. Without a root (before start-up, after shutdown) the code ones
// answer 4001 and the others find nothing. They never wait for the card:
// the contacts of the SIM and the card memory answer 5003 here (the store's
// requestAdd and the others, and PbCardLoad, reach them).

#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <cstdint>

std::uint16_t pbReloadContacts(std::uint8_t storage);
int pbContactCount(std::uint8_t storage);
const MEC_CONTACT_RECORD* pbFirstContact(std::uint8_t storage);
const MEC_CONTACT_RECORD* pbNextContact(std::uint8_t storage);
std::uint16_t pbAddContact(MEC_CONTACT_RECORD* record, const MEC_CONTACT_RECORD** stored = nullptr);
std::uint16_t pbAddContactCopy(const MEC_CONTACT_RECORD& record, std::uint8_t storage, std::uint32_t groupId,
                               const MEC_CONTACT_RECORD** stored = nullptr);
std::uint16_t pbUpdateContact(MEC_CONTACT_RECORD* record);
std::uint16_t pbRemoveContact(const MEC_CONTACT_RECORD* record);
// number may be null: nothing to look for (5).
std::uint16_t pbFindContactByNumber(const char* number, MEC_CONTACT_RECORD* record);
const MEC_GROUP_RECORD* pbGroupTable(std::uint8_t storage, int* count);
int pbGroupTable(std::uint8_t storage, MEC_GROUP_RECORD* table, int room);
std::uint16_t pbGroupName(std::uint32_t groupId, std::uint8_t storage, MEC_GROUP_RECORD* record);
std::uint16_t pbAddGroup(MEC_GROUP_RECORD* record);
std::uint16_t pbRenameGroup(const MEC_GROUP_RECORD& record);
std::uint16_t pbRemoveGroup(std::uint32_t groupId, std::uint8_t storage);
std::uint16_t pbRemoveGroupMembers(std::uint32_t groupId, std::uint8_t storage);
std::uint32_t pbNextGroupId(std::uint8_t storage);

FieldLimits fieldLimitsFor(std::uint8_t storage, int kind);
std::uint16_t readFieldSizes();
int numberCharacters(char (&characters)[32]);
