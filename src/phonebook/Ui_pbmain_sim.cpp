// The phonebook window with the card: online and offline, and the SIM's
// phonebook read through the card client. A slow card takes seconds over
// the read, so it goes on in completions; while the page shows, a progress
// box tells of it and cancels it between two card requests.

#include "phonebook/Ui_pbmain.h"

#include "business/CardState.h"
#include "business/PbRecords.h"
#include "config/ResStringManager.h"
#include "phonebook/Ui_pbsel.h"
#include "settings/Ui_progressbox.h"

#include <QTreeWidget>

void TFrmContacts::CardStateChanged(int state)
{
    if (bulkRunning_) {
        stateAfterBulk_ = state;
        if (state != Ready)
            cardWentDuringBulk_ = true;
        return;
    }
    cardState_ = state;
    if (state == Ready) {
        // Online at once, as the card is: the SIM's folder comes with its
        // load.
        loadSim();
        goOnline(true);
        return;
    }
    // What a load asked of a card that is no longer ready is not wanted.
    if (simLoad_.running()) {
        simLoad_.cancel();
        endLoadProgress();
    }
    const bool alwaysOffline = state == NotDetected || state == Detected || state == NoSim || state == 5
                               || state == Offline || state == PinCancelled;
    if (alwaysOffline || online_)
        goOnline(false);
}

void TFrmContacts::loadSim()
{
    // The load under way reads the SIM as it is now: one is enough.
    if (simLoad_.running())
        return;
    if (isVisible())
        showLoadProgress();
    simLoad_.start(
        pbstorage::Sim, [this] { return loadMayGoOn(); },
        [this](std::optional<std::uint16_t> code) { simLoadEnded(code); });
}

void TFrmContacts::showLoadProgress()
{
    if (loadProgress_)
        return;
    // Not a bulk operation: the program may end while the SIM is read.
    loadProgress_ = std::make_unique<ProgressRun>(host_.mainWindow(), MsgButtonMode::MSG_BUTTON_SINGLE,
                                                  langText("STR_PB_STRING_NAME_LOADTIPS"), nullptr);
    loadProgress_->onCancel([this] { loadCancelled(); });
}

bool TFrmContacts::loadMayGoOn()
{
    return !loadProgress_ || loadProgress_->nextStep();
}

void TFrmContacts::loadCancelled()
{
    simLoad_.cancel();
    // The box is inside its own button's click: it goes once that returned.
    if (ProgressRun* run = loadProgress_.release())
        QTimer::singleShot(0, &run->box(), [run] { delete run; });
    // As after a failed read: online without the SIM, but not read again
    // every ten seconds; the next showing of the page reads it.
    retryLoad_ = false;
    TimerLoadSIMData.stop();
    goOnline(true);
}

void TFrmContacts::endLoadProgress()
{
    loadProgress_.reset();
}

void TFrmContacts::simLoadEnded(std::optional<std::uint16_t> code)
{
    endLoadProgress();
    // Stopped by its progress box: loadCancelled did the rest.
    if (!code)
        return;
    if (*code == pbresult::Ok)
        simLoaded_ = true;
    goOnline(true);
}

void TFrmContacts::TimerLoadSIMDataTimer()
{
    TimerLoadSIMData.stop();
    if (!online_) {
        goOnline(false);
        return;
    }
    // A failed load starts the timer again when it ends (goOnline).
    if (!simLoaded_)
        loadSim();
}

void TFrmContacts::goOnline(bool online)
{
    online_ = online;
    if (picker_)
        picker_->setOnline(online);
    // The SIM's records go with a reload: nothing may point at them.
    clipboard_.clear();
    clipboardMode_ = Empty;
    if (!online) {
        simLoaded_ = false;
        TvPC->setToolTip(langText("STR_PB_STRING_NAME_OFFLINE"));
        if (editors_.offline)
            editors_.offline();
    } else {
        TvPC->setToolTip(langText("STR_PB_STRING_NAME_ONLINE"));
        if (!simLoaded_ && retryLoad_)
            TimerLoadSIMData.start();
    }
    rebuildTree();
    RefreshFolder();
}
