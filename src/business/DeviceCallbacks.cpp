#include "business/DeviceCallbacks.h"

#include "business/CardState.h"
#include "business/EventBlocks.h"
#include "business/TBL_base.h"
#include "device/MecApi.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex spnLock;
std::string spnText;
bool roaming = false;

QObject* target()
{
    TBL_base* base = businessRoot();
    return base ? base->appWindow() : nullptr;
}

} // namespace

void SetSpnText(const std::string& spn)
{
    std::lock_guard lock(spnLock);
    spnText = spn;
}

std::string SpnText()
{
    std::lock_guard lock(spnLock);
    return spnText;
}

void SetRoaming(bool value)
{
    std::lock_guard lock(spnLock);
    roaming = value;
}

bool Roaming()
{
    std::lock_guard lock(spnLock);
    return roaming;
}

void onMeStateChanged(std::uint8_t eventType)
{
    // The main window stops its state-retry timer itself, first thing when
    // it handles state 1: a timer belongs to its own thread.
    if (eventType == 1)
        postMessage(target(), wm::WM_CARD_STATE, Detected, 0);
    else if (eventType == 2)
        postMessage(target(), wm::WM_CARD_STATE, NotDetected, 0);
}

void onZdonNotify(const void* zdonRecord)
{
    if (!zdonRecord)
        return;
    ZdonRecord record;
    std::memcpy(&record, zdonRecord, sizeof record);
    const std::string name = blockText(record.operatorName);
    std::string spn;
    bool roamingNow = false;
    {
        std::lock_guard lock(spnLock);
        spn = spnText;
        roamingNow = roaming;
    }
    // The window's roaming flag is read once the SIM is accepted; a report
    // that itself says roaming (a network chosen by hand abroad of the SIM's
    // own) keeps the network's name too.
    const bool reportRoams = blockText(record.roaming) == "ROAM_ON";
    if (!name.empty() && name != "Not Found" && !spn.empty() && !roamingNow && !reportRoams)
        copyRecordText(record.operatorName, sizeof record.operatorName, spn);
    postMessageWithBlock(target(), wm::WM_NET_INFO, BlockParam::LParam, record);
}

void onZpasNotify(const char* networkType)
{
    postMessageWithBlock(target(), wm::WM_NET_TYPE, BlockParam::LParam,
                         std::string(networkType ? networkType : ""));
}

// The message store reads and lists the new message on this thread and
// announces it to the main window.
void onSmsArriveNew(std::uint8_t storage, std::uint32_t index)
{
    if (TBL_base* base = businessRoot())
        base->sms().MessageArrived(storage, index);
}

void onSmsSendReportArrive(std::uint8_t result, const char* number, const char* time)
{
    if (TBL_base* base = businessRoot())
        base->sms().ReportArrived(result, number, time);
}

void onSmsArriveClass0(const char* number, const char* text)
{
    if (TBL_base* base = businessRoot())
        base->sms().FlashArrived(number, text);
}

// A card may repeat its ring and caller lines without end: the window hears
// the latest caller once, not every line.
void onCallCallComing(const char* number)
{
    postLatestMessageWithBlock(target(), wm::WM_CALL_INCOMING, BlockParam::LParam,
                               std::string(number ? number : ""));
}
