// The library's message callbacks, on its event thread: a new stored
// message is read and listed here; reports and flash messages only travel
// on to the main window in blocks of their own.

#include "business/BusinessLog.h"
#include "business/EventBlocks.h"
#include "business/TBL_sms.h"
#include "device/MecCodes.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

namespace {

// The library's texts are NUL-terminated; a null one is empty.
std::string_view cText(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

} // namespace

void TBL_sms::MessageArrived(std::uint8_t storage, std::uint32_t index)
{
    if (!isValidSmsStorage(storage) || index > 0xFFFF) {
        qCWarning(smsLog) << "a new message at storage" << storage << "index" << index << "cannot be read";
        return;
    }
    MEC_SMS_RECORD device{};
    device.index = static_cast<std::uint16_t>(index);
    device.storage = storage;
    if (const std::uint16_t result = MEC_GetMessage(device.index, &device); result != mec::Ok) {
        qCInfo(smsLog) << "the new message at storage" << storage << "index" << index << "could not be read:" << result;
        return;
    }
    const SMS_RECORD stored = smsRecordFromDevice(device);
    if (!isValidSmsStorage(stored.storage)) {
        qCWarning(smsLog) << "the new message at index" << index << "came back with storage" << stored.storage;
        return;
    }
    SMS_RECORD announced = stored;
    {
        std::lock_guard guard(lock_);
        storeLocked(stored);
        if (stored.longMessage != 0) {
            // A part is announced as the entry it joined.
            mergeLocked(stored.storage);
            if (const SMS_RECORD* joined = findLocked(stored.index, stored.storage))
                announced = *joined;
        }
        recountLocked(stored.storage);
    }
    postMessageWithBlock(window(), wm::WM_SMS_NEW, BlockParam::WParam, announced);
}

void TBL_sms::ReportArrived(std::uint8_t result, const char* number, const char* time)
{
    DeliveryReportBlock block{};
    block.result = result;
    copyRecordText(block.number, sizeof block.number, cText(number), SmsNumberLimit);
    copyRecordText(block.time, sizeof block.time, cText(time), sizeof block.time);
    postMessageWithBlock(window(), wm::WM_SMS_REPORT, BlockParam::WParam, block);
}

void TBL_sms::FlashArrived(const char* number, const char* text)
{
    FlashMessageBlock block{};
    copyRecordText(block.number, sizeof block.number, cText(number), SmsNumberLimit);
    copyRecordText(block.text, sizeof block.text, cText(text), 160);
    postMessageWithBlock(window(), wm::WM_SMS_CLASS0, BlockParam::WParam, block);
}
