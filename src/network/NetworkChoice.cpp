#include "network/NetworkChoice.h"

#include "business/CardState.h"
#include "config/AllConfig.h"
#include "device/MecCodes.h"

namespace {
class DeviceNetworkSelect final : public NetworkSelectLibrary {
public:
    MecCode GetNetworkSelectMode(std::uint8_t* mode) override { return MEC_GetNetworkSelectMode(mode); }
    MecCode SetNetworkSelectMode(std::uint8_t mode) override { return MEC_SetNetworkSelectMode(mode); }
    MecCode GetBandSelectMode(std::uint8_t* band) override { return MEC_GetBandSelectMode(band); }
    MecCode SetNetworkSelectMode_Vadoror(std::uint8_t band) override { return MEC_SetNetworkSelectMode_Vadoror(band); }
};

constexpr const char* kFailedKey = "SET_MSG_STR_SETINGFAILTRYAGAIN";
constexpr const char* kSucceededKey = "SET_MSG_STR_SETINGSUCCESS";

// Set by the network page from the Internet page's notifications.
bool gDataConnectionBusy = false;
} // namespace

NetworkSelectLibrary& deviceNetworkSelect()
{
    static DeviceNetworkSelect library;
    return library;
}

NetworkChoice::NetworkChoice(AllConfig& record, NetworkSelectLibrary& library)
    : record_(record), library_(library), cardState_(NotDetected)
{
}

NetworkChoice::~NetworkChoice()
{
    if (dataBusy_)
        gDataConnectionBusy = false;
}

int NetworkChoice::modeOfAutomaticItem(int item)
{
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
    if (band == 1)
        return 1;
    return band == 2 ? None : 0;
}

int NetworkChoice::storedSelection() const
{
    return record_.netSelectOption == Manual ? Manual : Automatic;
}

int NetworkChoice::storedAutomatic() const
{
    return record_.autoSelectMode <= 2 ? record_.autoSelectMode : None;
}

void NetworkChoice::readCard()
{
    std::uint8_t mode = 0;
    if (library_.GetNetworkSelectMode(&mode) == mec::Ok) {
        if (mode != ModeManualReported) {
            record_.netSelectOption = Automatic;
            const int item = automaticItemOfMode(mode);
            record_.autoSelectMode = item == None ? OtherMode : static_cast<std::uint8_t>(item);
            if (item != None)
                lastAppliedMode_ = mode;
        } else {
            record_.netSelectOption = Manual;
            lastAppliedMode_ = None;
            manualInEffect_ = 1;
        }
        selectionChosen_ = selectionApplied_ = record_.netSelectOption;
        automaticChosen_ = automaticApplied_ = storedAutomatic();
    }
    std::uint8_t band = 0;
    if (library_.GetBandSelectMode(&band) == mec::Ok)
        bandChosen_ = bandApplied_ = bandItemOfReported(band);
}

bool NetworkChoice::applyAfterSelectionClick() const
{
    if (selectionChosen_ == Manual)
        return true;
    return !(automaticChosen_ == automaticApplied_ && manualInEffect_ != 1);
}

bool NetworkChoice::applyAfterAutomaticClick() const
{
    return !(manualInEffect_ != 1 && bandChosen_ == bandApplied_ && automaticChosen_ == automaticApplied_);
}

bool NetworkChoice::applyAfterBandClick() const
{
    return !(bandChosen_ == bandApplied_ && automaticChosen_ == automaticApplied_
             && selectionChosen_ == selectionApplied_);
}

void NetworkChoice::revertChoices()
{
    selectionChosen_ = selectionApplied_;
    automaticChosen_ = automaticApplied_;
    bandChosen_ = bandApplied_;
}

NetworkChoice::ApplyOutcome NetworkChoice::apply(const std::function<void()>& bandPause)
{
    ApplyOutcome outcome;
    bandResult_ = 0;
    if (bandChosen_ != bandApplied_ && bandChosen_ != None) {
        bandResult_ = library_.SetNetworkSelectMode_Vadoror(static_cast<std::uint8_t>(bandChosen_));
        if (bandResult_ == mec::Ok)
            bandApplied_ = bandChosen_;
        // The card re-registers after a band change; give it time first.
        if (bandPause)
            bandPause();
    }
    if (selectionChosen_ == Manual) {
        if (bandResult_ == mec::Ok) {
            record_.netSelectOption = Manual;
            outcome.openManualDialog = true;
        } else {
            outcome.messageKey = kFailedKey;
            outcome.failed = true;
            bandChosen_ = bandApplied_;
        }
        return outcome;
    }
    if (automaticChosen_ != automaticApplied_ || manualInEffect_ == 1) {
        const int mode = modeOfAutomaticItem(automaticChosen_);
        lastAppliedMode_ = mode;
        manualInEffect_ = 0;
        // No automatic item chosen (the card's mode was none of them) is
        // nothing the card can be given.
        const MecCode result = mode == None ? mec::BadArgument
                                            : library_.SetNetworkSelectMode(static_cast<std::uint8_t>(mode));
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
    } else if (bandResult_ != mec::Ok) {
        // Only the band was to change, and the card refused it.
        outcome.messageKey = kFailedKey;
        outcome.failed = true;
        revertChoices();
    }
    return outcome;
}

int NetworkChoice::automaticModeToRestore() const
{
    return lastAppliedMode_ == None ? ModeAutomatic : lastAppliedMode_;
}

void NetworkChoice::markManualStored()
{
    record_.netSelectOption = Manual;
}

bool NetworkChoice::restoreAutomatic()
{
    const int mode = automaticModeToRestore();
    if (library_.SetNetworkSelectMode(static_cast<std::uint8_t>(mode)) != mec::Ok)
        return false;
    const int item = automaticItemOfMode(mode);
    record_.netSelectOption = Automatic;
    record_.autoSelectMode = static_cast<std::uint8_t>(item);
    selectionChosen_ = selectionApplied_ = Automatic;
    automaticChosen_ = automaticApplied_ = item;
    lastAppliedMode_ = mode;
    manualInEffect_ = 0;
    return true;
}

void NetworkChoice::manualRegistered()
{
    selectionChosen_ = selectionApplied_ = Manual;
    automaticApplied_ = None;
    manualInEffect_ = 1;
}

bool NetworkChoice::factoryReset()
{
    if (library_.SetNetworkSelectMode(ModeAutomatic) != mec::Ok)
        return false;
    record_.autoSelectMode = 0;
    selectionChosen_ = selectionApplied_ = None;
    automaticChosen_ = automaticApplied_ = None;
    lastAppliedMode_ = None;
    manualInEffect_ = 0;
    return true;
}

void NetworkChoice::setDataBusy(bool busy)
{
    dataBusy_ = busy;
    gDataConnectionBusy = busy;
}

bool NetworkChoice::controlsFree() const
{
    return !callBusy_ && !dataBusy_ && cardState_ == Ready;
}

bool NetworkChoice::dataConnectionBusy()
{
    return gDataConnectionBusy;
}
