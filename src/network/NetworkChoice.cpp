/*
 * Tracks the network selection (automatic or manual), the automatic mode and the band, each as
 * chosen in the dialog and as applied to the card, and keeps the stored record in step. readCard
 * fills the chosen, the applied and the stored values from the card. apply sends a changed band
 * first, optionally pausing, then the selection through applySelection and finishAutomatic, and
 * reports one ApplyOutcome. Two counters guard late answers: cardEpoch_ moves with the card state
 * and choiceEpoch_ with each apply, restore or stored manual choice. The select-mode answer of a
 * read is dropped when either has moved, the band answer only when cardEpoch_ has.
 */
#include "network/NetworkChoice.h"

#include "business/CardState.h"
#include "config/AllConfig.h"
#include "device/MecCodes.h"

namespace {
constexpr const char* kFailedKey = "SET_MSG_STR_SETINGFAILTRYAGAIN";
constexpr const char* kSucceededKey = "SET_MSG_STR_SETINGSUCCESS";

// Set by the network page from the Internet page's notifications.
bool gDataConnectionBusy = false;
} // namespace

void MecNetworkSelect::getSelectMode(CardDone<std::uint8_t> done)
{
    // The card call's code and the mode it read go back as one tuple, code first; askCard hands
    // them to done together with context_.
    askCard(&context_, [] { std::uint8_t mode = 0; return std::tuple{MEC_GetNetworkSelectMode(&mode), mode}; },
            std::move(done));
}

void MecNetworkSelect::setSelectMode(std::uint8_t mode, CardDone<> done)
{
    askCard(&context_, [mode] { return MEC_SetNetworkSelectMode(mode); }, std::move(done));
}

void MecNetworkSelect::getBand(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t band = 0; return std::tuple{MEC_GetBandSelectMode(&band), band}; },
            std::move(done));
}

void MecNetworkSelect::setBand(std::uint8_t band, CardDone<> done)
{
    askCard(&context_, [band] { return MEC_SetNetworkSelectMode_Vadoror(band); }, std::move(done));
}

NetworkChoice::NetworkChoice(AllConfig& record, NetworkSelectDevice& device)
    : record_(record), device_(device), cardState_(NotDetected)
{
}

NetworkChoice::~NetworkChoice()
{
    // Only an instance that marked the data connection busy clears the flag that all instances
    // share.
    if (dataBusy_)
        gDataConnectionBusy = false;
}

int NetworkChoice::modeOfAutomaticItem(int item)
{
    // Worked cases: item 1 is ModeWcdmaOnly; item 3 or any other item has no mode and gives None.
    switch (item) {
    case 0:
        return ModeAutomatic;
    case 1:
        return ModeWcdmaOnly;
    case 2:
        return ModeGsmOnly;
    default:
        return None;
    }
}

int NetworkChoice::automaticItemOfMode(int mode)
{
    switch (mode) {
    case ModeAutomatic:
        return 0;
    case ModeWcdmaOnly:
        return 1;
    case ModeGsmOnly:
        return 2;
    default:
        return None;
    }
}

int NetworkChoice::bandItemOfReported(int band)
{
    // A reported 1 is item 1, a reported 2 has no item (None), and any other value is item 0.
    if (band == 1)
        return 1;
    return band == 2 ? None : 0;
}

int NetworkChoice::storedSelection() const
{
    // Any stored value other than Manual reads as Automatic.
    return record_.netSelectOption == Manual ? Manual : Automatic;
}

int NetworkChoice::storedAutomatic() const
{
    // A stored value above 2 has no automatic item and reads as None.
    return record_.autoSelectMode <= 2 ? record_.autoSelectMode : None;
}

void NetworkChoice::setCardState(int state)
{
    cardState_ = state;
    // Moving the epoch makes answers to reads started before this point stale, so readCard drops
    // them.
    ++cardEpoch_;
}

void NetworkChoice::readCard(std::function<void()> read)
{
    const std::uint64_t epoch = cardEpoch_;
    // A choice applied or stored since the read began makes this answer stale, so it cannot
    // overwrite what the user has just set.
    device_.getSelectMode([this, epoch, choices = choiceEpoch_](MecCode code, std::uint8_t mode) {
        if (epoch != cardEpoch_ || choices != choiceEpoch_ || code != mec::Ok)
            return;
        if (mode != ModeManualReported) {
            record_.netSelectOption = Automatic;
            const int item = automaticItemOfMode(mode);
            // A mode that no item stands for is stored as OtherMode and leaves lastAppliedMode_ as
            // it was.
            record_.autoSelectMode = item == None ? OtherMode : static_cast<std::uint8_t>(item);
            if (item != None)
                lastAppliedMode_ = mode;
        } else {
            record_.netSelectOption = Manual;
            lastAppliedMode_ = None;
            // manualInEffect_ 1 makes the next automatic apply resend the mode even when the item
            // is unchanged.
            manualInEffect_ = 1;
        }
        selectionChosen_ = selectionApplied_ = record_.netSelectOption;
        automaticChosen_ = automaticApplied_ = storedAutomatic();
    });
    device_.getBand([this, epoch, read = std::move(read)](MecCode code, std::uint8_t band) {
        // The band answer ignores choiceEpoch_, and read still runs when the band read failed, as
        // long as the card state has not changed.
        if (epoch != cardEpoch_)
            return;
        if (code == mec::Ok)
            bandChosen_ = bandApplied_ = bandItemOfReported(band);
        if (read)
            read();
    });
}

bool NetworkChoice::applyAfterSelectionClick() const
{
    if (selectionChosen_ == Manual)
        return true;
    // Automatic: apply only if the item differs or a manual registration is in effect; item 0
    // chosen over an applied 0 with no manual registration needs nothing.
    return !(automaticChosen_ == automaticApplied_ && manualInEffect_ != 1);
}

bool NetworkChoice::applyAfterAutomaticClick() const
{
    return !(manualInEffect_ != 1 && bandChosen_ == bandApplied_ && automaticChosen_ == automaticApplied_);
}

bool NetworkChoice::applyAfterBandClick() const
{
    // Apply needed as soon as any one of band, automatic item or selection differs from what was
    // applied.
    return !(bandChosen_ == bandApplied_ && automaticChosen_ == automaticApplied_
             && selectionChosen_ == selectionApplied_);
}

void NetworkChoice::revertChoices()
{
    selectionChosen_ = selectionApplied_;
    automaticChosen_ = automaticApplied_;
    bandChosen_ = bandApplied_;
}

bool NetworkChoice::apply(BandPause bandPause, std::function<void(ApplyOutcome)> done)
{
    if (applying_)
        return false;
    applying_ = true;
    // Moving choiceEpoch_ drops the select-mode answer of a read still in flight.
    ++choiceEpoch_;
    // When no band is sent, applySelection takes this 0 as the band's result.
    bandResult_ = 0;
    auto finish = [this, done = std::move(done)](ApplyOutcome outcome) {
        // applying_ is cleared before done runs, so done may start another apply.
        applying_ = false;
        if (done)
            done(outcome);
    };
    // An unchanged band, or no band chosen, skips the band request.
    if (bandChosen_ == bandApplied_ || bandChosen_ == None) {
        applySelection(std::move(finish));
        return true;
    }
    device_.setBand(static_cast<std::uint8_t>(bandChosen_),
                    [this, bandPause = std::move(bandPause), finish = std::move(finish)](MecCode code) mutable {
                        bandResult_ = code;
                        if (code == mec::Ok)
                            bandApplied_ = bandChosen_;
                        // The card re-registers after a band change; give it
                        // time before the next command.
                        auto goOn = [this, finish = std::move(finish)]() mutable { applySelection(std::move(finish)); };
                        // bandPause is handed the continuation and decides when the selection step
                        // runs.
                        if (bandPause)
                            bandPause(std::move(goOn));
                        else
                            goOn();
                    });
    return true;
}

void NetworkChoice::applySelection(std::function<void(ApplyOutcome)> done)
{
    ApplyOutcome outcome;
    if (selectionChosen_ == Manual) {
        // Manual sends no mode to the card here; success only stores Manual and asks for the
        // operator dialog to open.
        if (bandResult_ == mec::Ok) {
            record_.netSelectOption = Manual;
            outcome.openManualDialog = true;
        } else {
            outcome.messageKey = kFailedKey;
            outcome.failed = true;
            // Only the band choice reverts; the selection choice stays Manual.
            bandChosen_ = bandApplied_;
        }
        done(outcome);
        return;
    }
    // Worked case: automatic item 2 chosen over an applied 0 sends ModeGsmOnly; an unchanged item
    // is resent while a manual registration is in effect.
    if (automaticChosen_ != automaticApplied_ || manualInEffect_ == 1) {
        const int mode = modeOfAutomaticItem(automaticChosen_);
        // Both change before the card answers; on failure finishAutomatic sets lastAppliedMode_
        // back to None.
        lastAppliedMode_ = mode;
        manualInEffect_ = 0;
        // No automatic item chosen (the card's mode was none of them) is
        // nothing the card can be given.
        if (mode == None) {
            finishAutomatic(mec::BadArgument, outcome, done);
            return;
        }
        device_.setSelectMode(static_cast<std::uint8_t>(mode), [this, outcome, done](MecCode result) {
            finishAutomatic(result, outcome, done);
        });
        return;
    }
    if (bandResult_ != mec::Ok) {
        // Only the band was to change, and the card refused it.
        outcome.messageKey = kFailedKey;
        outcome.failed = true;
        revertChoices();
    }
    done(outcome);
}

void NetworkChoice::finishAutomatic(MecCode result, ApplyOutcome outcome,
                                    const std::function<void(ApplyOutcome)>& done)
{
    // Success needs both the mode and the band to have been accepted; otherwise every choice
    // reverts to its applied value.
    if (result == mec::Ok && bandResult_ == mec::Ok) {
        record_.netSelectOption = Automatic;
        record_.autoSelectMode = static_cast<std::uint8_t>(automaticChosen_);
        outcome.messageKey = kSucceededKey;
        selectionApplied_ = Automatic;
        automaticApplied_ = automaticChosen_;
        bandApplied_ = bandChosen_;
    } else {
        outcome.messageKey = kFailedKey;
        outcome.failed = true;
        lastAppliedMode_ = None;
        revertChoices();
    }
    done(outcome);
}

int NetworkChoice::automaticModeToRestore() const
{
    // No mode known to have been applied falls back to ModeAutomatic.
    return lastAppliedMode_ == None ? ModeAutomatic : lastAppliedMode_;
}

void NetworkChoice::markManualStored()
{
    // Drops the select-mode answer of a read in flight, so it cannot overwrite the manual choice
    // just stored.
    ++choiceEpoch_;
    record_.netSelectOption = Manual;
}

void NetworkChoice::restoreAutomatic(std::function<void(bool)> done)
{
    ++choiceEpoch_;
    const int mode = automaticModeToRestore();
    device_.setSelectMode(static_cast<std::uint8_t>(mode), [this, mode, done = std::move(done)](MecCode code) {
        if (code == mec::Ok) {
            const int item = automaticItemOfMode(mode);
            record_.netSelectOption = Automatic;
            record_.autoSelectMode = static_cast<std::uint8_t>(item);
            selectionChosen_ = selectionApplied_ = Automatic;
            automaticChosen_ = automaticApplied_ = item;
            lastAppliedMode_ = mode;
            manualInEffect_ = 0;
        }
        if (done)
            done(code == mec::Ok);
    });
}

void NetworkChoice::manualRegistered()
{
    selectionChosen_ = selectionApplied_ = Manual;
    // While manual is in effect no automatic item counts as applied, and manualInEffect_ 1 makes
    // the next automatic apply resend its mode.
    automaticApplied_ = None;
    manualInEffect_ = 1;
}

void NetworkChoice::factoryReset(std::function<void(bool)> done)
{
    // On success the selection and automatic values go back to None, chosen and applied alike, and
    // the stored automatic item to 0; the stored selection option is left as it is.
    device_.setSelectMode(ModeAutomatic, [this, done = std::move(done)](MecCode code) {
        if (code == mec::Ok) {
            record_.autoSelectMode = 0;
            selectionChosen_ = selectionApplied_ = None;
            automaticChosen_ = automaticApplied_ = None;
            lastAppliedMode_ = None;
            manualInEffect_ = 0;
        }
        if (done)
            done(code == mec::Ok);
    });
}

void NetworkChoice::setDataBusy(bool busy)
{
    dataBusy_ = busy;
    gDataConnectionBusy = busy;
}

bool NetworkChoice::controlsFree() const
{
    // Controls are free only with no call, no data connection and the card Ready.
    return !callBusy_ && !dataBusy_ && cardState_ == Ready;
}

bool NetworkChoice::dataConnectionBusy()
{
    // Static: this reads the flag that every NetworkChoice shares.
    return gDataConnectionBusy;
}
