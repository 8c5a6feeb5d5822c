/*
 * Keeps the tray's picture list, its index and whether it animates. Also derives the tray hint:
 * the card state's own text first, and for the network-check and ready states the list's text.
 */
#include "app/TrayState.h"

#include "config/ResStringManager.h"

void TrayState::show(TrayList list, int index)
{
    list_ = list;
    index_ = index;
    animating_ = false;
}

void TrayState::animate(TrayList list)
{
    // A repeated request for the list already animating keeps its current frame, so the animation
    // does not jump back to its first picture.
    if (animating_ && list_ == list)
        return;
    list_ = list;
    index_ = 0;
    animating_ = true;
}

void TrayState::tick(int pictureCount)
{
    // A still picture or an empty list stays as it is. The modulo wraps, so index 4 of 5 pictures
    // becomes 0.
    if (!animating_ || pictureCount <= 0)
        return;
    index_ = (index_ + 1) % pictureCount;
}

QString TrayState::hint(CardState state, TrayList list, int index, bool ringing, const QString& dialUp)
{
    switch (state) {
    case NotDetected:
        return langText("Main_NotDetected1_Str");
    case Detected:
        return langText("Main_Detected1_Str");
    case ModeCheck:
        return langText("Main_HANDOVER1_STR");
    case NoSim:
        return langText("Main_NetstatNosim_STR");
    case Online:
        return langText("Main_NetstatOnline1_STR");
    case Offline:
        return langText("Main_NetstatOffline1_STR");
    case WaitPin:
        return langText("Main_NetstatWaitpin1_STR");
    case WaitPuk:
        return langText("Main_NetstatWaitpuk1_STR");
    case NetworkCheck:
    case Ready:
        break;
    default:
        return {};
    }
    switch (list) {
    case TrayList::IncomingCall:
        return langText(ringing ? "Main_Incomingcall_STR" : "Main_Missedcall_STR");
    case TrayList::NewSms:
        return langText("Main_NewSMS_STR");
    case TrayList::Main:
        // In the main list only pictures 2 and 3 have a hint; any other index returns null, so the
        // hint stays.
        if (index == 2)
            return langText("Main_NetstatNosig1_STR");
        if (index == 3)
            return langText("Main_NetstatReady1_STR");
        return {};
    case TrayList::Internet:
        return dialUp.isEmpty() ? langText("Main_NetstatInternet1_STR") : dialUp;
    }
    return {};
}
