#include "business/SmsForwarders.h"

#include "business/TBL_base.h"

namespace {

TBL_sms* store()
{
    TBL_base* base = businessRoot();
    return base ? &base->sms() : nullptr;
}

} // namespace

std::uint16_t smsLoadStorage(std::uint8_t storage)
{
    TBL_sms* s = store();
    return s ? s->LoadStorage(storage) : bl::RootNotCreated;
}

int smsFolderCount(std::uint8_t folder, std::uint8_t storage)
{
    TBL_sms* s = store();
    return s ? s->FolderCount(folder, storage) : 0;
}

std::uint16_t smsFirstMessage(SMS_RECORD* record)
{
    TBL_sms* s = store();
    return s ? s->FirstMessage(record) : bl::RootNotCreated;
}

std::uint16_t smsNextMessage(SMS_RECORD* record)
{
    TBL_sms* s = store();
    return s ? s->NextMessage(record) : bl::RootNotCreated;
}

bool smsFindByIndex(std::uint16_t index, std::uint8_t storage, SMS_RECORD* found)
{
    TBL_sms* s = store();
    return s && s->FindByIndex(index, storage, found);
}

std::uint16_t smsRemoveMessage(const SMS_RECORD* record)
{
    TBL_sms* s = store();
    return s ? s->RemoveMessage(record) : bl::RootNotCreated;
}

std::uint16_t smsMarkMessage(const SMS_RECORD* record, int read)
{
    TBL_sms* s = store();
    return s ? s->MarkMessage(record, read) : bl::RootNotCreated;
}

std::uint16_t smsCheckCapacity(std::uint8_t storage, int toAdd)
{
    TBL_sms* s = store();
    return s ? s->CheckCapacity(storage, toAdd) : bl::RootNotCreated;
}

std::uint16_t smsStoreMessage(const SMS_RECORD& record)
{
    TBL_sms* s = store();
    return s ? s->StoreMessage(record) : bl::RootNotCreated;
}

std::uint16_t smsStoreForRecipients(const SMS_RECORD& record, std::string_view recipients)
{
    TBL_sms* s = store();
    return s ? s->StoreForRecipients(record, recipients) : bl::RootNotCreated;
}
