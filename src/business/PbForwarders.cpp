#include "business/PbForwarders.h"

#include "business/TBL_base.h"

namespace {

TBL_pb* store()
{
    TBL_base* base = businessRoot();
    return base ? &base->pb() : nullptr;
}

TBLSet* settings()
{
    TBL_base* base = businessRoot();
    return base ? &base->settings() : nullptr;
}

} // namespace

std::uint16_t pbReloadContacts(std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->ReloadContacts(storage) : bl::RootNotCreated;
}

int pbContactCount(std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->ContactCount(storage) : 0;
}

const MEC_CONTACT_RECORD* pbFirstContact(std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->FirstContact(storage) : nullptr;
}

const MEC_CONTACT_RECORD* pbNextContact(std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->NextContact(storage) : nullptr;
}

std::uint16_t pbAddContact(MEC_CONTACT_RECORD* record, const MEC_CONTACT_RECORD** stored)
{
    TBL_pb* s = store();
    return s ? s->AddContact(record, stored) : bl::RootNotCreated;
}

std::uint16_t pbAddContactCopy(const MEC_CONTACT_RECORD& record, std::uint8_t storage, std::uint32_t groupId,
                               const MEC_CONTACT_RECORD** stored)
{
    TBL_pb* s = store();
    return s ? s->AddContactCopy(record, storage, groupId, stored) : bl::RootNotCreated;
}

std::uint16_t pbUpdateContact(MEC_CONTACT_RECORD* record)
{
    TBL_pb* s = store();
    return s ? s->UpdateContact(record) : bl::RootNotCreated;
}

std::uint16_t pbRemoveContact(const MEC_CONTACT_RECORD* record)
{
    TBL_pb* s = store();
    return s ? s->RemoveContact(record) : bl::RootNotCreated;
}

std::uint16_t pbFindContactByNumber(const char* number, MEC_CONTACT_RECORD* record)
{
    TBL_pb* s = store();
    if (!s)
        return bl::RootNotCreated;
    return s->FindContactByNumber(number ? std::string_view(number) : std::string_view(), record);
}

const MEC_GROUP_RECORD* pbGroupTable(std::uint8_t storage, int* count)
{
    TBL_pb* s = store();
    if (!s && count)
        *count = 0;
    return s ? s->GroupTable(storage, count) : nullptr;
}

int pbGroupTable(std::uint8_t storage, MEC_GROUP_RECORD* table, int room)
{
    TBL_pb* s = store();
    return s ? s->GroupTable(storage, table, room) : 0;
}

std::uint16_t pbGroupName(std::uint32_t groupId, std::uint8_t storage, MEC_GROUP_RECORD* record)
{
    TBL_pb* s = store();
    return s ? s->GroupName(groupId, storage, record) : bl::RootNotCreated;
}

std::uint16_t pbAddGroup(MEC_GROUP_RECORD* record)
{
    TBL_pb* s = store();
    return s ? s->AddGroup(record) : bl::RootNotCreated;
}

std::uint16_t pbRenameGroup(const MEC_GROUP_RECORD& record)
{
    TBL_pb* s = store();
    return s ? s->RenameGroup(record) : bl::RootNotCreated;
}

std::uint16_t pbRemoveGroup(std::uint32_t groupId, std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->RemoveGroup(groupId, storage) : bl::RootNotCreated;
}

std::uint16_t pbRemoveGroupMembers(std::uint32_t groupId, std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->RemoveGroupMembers(groupId, storage) : bl::RootNotCreated;
}

std::uint32_t pbNextGroupId(std::uint8_t storage)
{
    TBL_pb* s = store();
    return s ? s->NextGroupId(storage) : 0;
}

FieldLimits fieldLimitsFor(std::uint8_t storage, int kind)
{
    TBLSet* s = settings();
    return s ? s->FieldLimitsFor(storage, kind) : FieldLimits{};
}

std::uint16_t readFieldSizes()
{
    TBLSet* s = settings();
    return s ? s->ReadFieldSizes() : bl::RootNotCreated;
}

int numberCharacters(char (&characters)[32])
{
    TBLSet* s = settings();
    if (!s) {
        characters[0] = '\0';
        return 0;
    }
    return s->NumberCharacters(characters);
}
