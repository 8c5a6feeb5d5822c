#pragma once

// The message store's operations as the windows call them: each takes the
// store from the business-layer root and passes the call on. Without a
// root (before start-up, after shutdown) the code ones answer 4001 and the
// others find nothing.

#include "business/SmsRecord.h"

#include <cstdint>
#include <string_view>

std::uint16_t smsLoadStorage(std::uint8_t storage);
int smsFolderCount(std::uint8_t folder, std::uint8_t storage);
std::uint16_t smsFirstMessage(SMS_RECORD* record);
std::uint16_t smsNextMessage(SMS_RECORD* record);
bool smsFindByIndex(std::uint16_t index, std::uint8_t storage, SMS_RECORD* found);
std::uint16_t smsRemoveMessage(const SMS_RECORD* record);
std::uint16_t smsMarkMessage(const SMS_RECORD* record, int read);
std::uint16_t smsCheckCapacity(std::uint8_t storage, int toAdd);
std::uint16_t smsStoreMessage(const SMS_RECORD& record);
std::uint16_t smsStoreForRecipients(const SMS_RECORD& record, std::string_view recipients);
