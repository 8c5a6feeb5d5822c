#pragma once

// The network page without its widgets: how the card selects its network
// (automatic with a choice of radio systems, or manual through the operator
// dialog), the band, the two bytes of the general settings record that hold
// the choice, and what Apply does in which order. The operator dialog reads
// and writes the same state.

#include "device/MecApi.h"

#include <cstdint>
#include <functional>

struct AllConfig;

// The library calls of the network page. The program uses the
// device-control library (deviceNetworkSelect()); tests may give a fake.
class NetworkSelectLibrary {
public:
    virtual ~NetworkSelectLibrary() = default;
    virtual MecCode GetNetworkSelectMode(std::uint8_t* mode) = 0;
    virtual MecCode SetNetworkSelectMode(std::uint8_t mode) = 0;
    virtual MecCode GetBandSelectMode(std::uint8_t* band) = 0;
    virtual MecCode SetNetworkSelectMode_Vadoror(std::uint8_t band) = 0;
};

NetworkSelectLibrary& deviceNetworkSelect();

class NetworkChoice {
public:
    static constexpr int None = -1;
    // Items of the selection group.
    static constexpr int Automatic = 0;
    static constexpr int Manual = 1;
    // The library's mode codes.
    static constexpr int ModeManualReported = 0;
    static constexpr int ModeGsmOnly = 1;
    static constexpr int ModeWcdmaOnly = 2;
    static constexpr int ModeManualSearch = 4;
    static constexpr int ModeAutomatic = 5;
    // The automatic choice byte when the card's mode was none of 5, 2, 1.
    static constexpr std::uint8_t OtherMode = 255;

    NetworkChoice(AllConfig& record, NetworkSelectLibrary& library);
    // A page that goes while a connection is busy takes its busy mark along.
    ~NetworkChoice();
    NetworkChoice(const NetworkChoice&) = delete;
    NetworkChoice& operator=(const NetworkChoice&) = delete;

    // Items of the automatic group 0, 1, 2 are the modes 5, 2, 1; None
    // for anything else, both ways.
    static int modeOfAutomaticItem(int item);
    static int automaticItemOfMode(int mode);
    // A reported band 0 or 1 is that item, 2 is none, anything else item 0.
    static int bandItemOfReported(int band);

    // The card became ready: its mode and band become the stored and the
    // applied ones. Unreadable values leave what was there.
    void readCard();

    // The record's bytes as the groups show them (None for a stored
    // automatic choice outside 0..2).
    int storedSelection() const;
    int storedAutomatic() const;

    // The page's groups were clicked (or set when the page shows).
    void chooseSelection(int item) { selectionChosen_ = item; }
    void chooseAutomatic(int item) { automaticChosen_ = item; }
    void chooseBand(int item) { bandChosen_ = item; }
    // Whether Apply is offered after a click on each group.
    bool applyAfterSelectionClick() const;
    bool applyAfterAutomaticClick() const;
    bool applyAfterBandClick() const;

    struct ApplyOutcome {
        bool openManualDialog = false;
        const char* messageKey = nullptr; // information to show, or none
        bool failed = false;              // the groups go back to the applied values
    };
    // Apply: a changed band first (then `bandPause` lets the card settle),
    // then manual (the dialog opens) or the automatic mode.
    ApplyOutcome apply(const std::function<void()>& bandPause);

    // The operator dialog: the mode it returns to when left without a
    // choice (5 when none was applied), the return itself (the page then
    // shows that automatic choice; false when the card refused), and a
    // manual registration that succeeded.
    int automaticModeToRestore() const;
    // The dialog is opened: the stored selection is manual from now on.
    void markManualStored();
    bool restoreAutomatic();
    void manualRegistered();

    // The factory reset: the card back to automatic on both systems; on
    // success the stored automatic choice is 0 and the applied choices are
    // forgotten.
    bool factoryReset();

    int selectionChosen() const { return selectionChosen_; }
    int selectionApplied() const { return selectionApplied_; }
    int automaticChosen() const { return automaticChosen_; }
    int automaticApplied() const { return automaticApplied_; }
    int bandChosen() const { return bandChosen_; }
    int bandApplied() const { return bandApplied_; }
    int lastAppliedMode() const { return lastAppliedMode_; }
    int bandResult() const { return bandResult_; }
    // -1 until known; 1 while the card is registered by hand.
    int manualInEffect() const { return manualInEffect_; }
    void setManualInEffect(int value) { manualInEffect_ = value; }
    // The chosen values go back to the applied ones (after a failure).
    void revertChoices();

    // Whether the page's controls may be used: no call, no connection, the
    // card ready.
    int cardState() const { return cardState_; }
    void setCardState(int state) { cardState_ = state; }
    bool callBusy() const { return callBusy_; }
    bool dataBusy() const { return dataBusy_; }
    void setCallBusy(bool busy) { callBusy_ = busy; }
    void setDataBusy(bool busy);
    bool controlsFree() const;

    // Program-wide: a data connection is being made, up or being ended.
    // The settings menu reads it for the security and network pages.
    static bool dataConnectionBusy();

private:
    AllConfig& record_;
    NetworkSelectLibrary& library_;
    int lastAppliedMode_ = None;
    int bandChosen_ = None;
    int bandApplied_ = None;
    int automaticChosen_ = None;
    int automaticApplied_ = None;
    int selectionChosen_ = None;
    int selectionApplied_ = None;
    int bandResult_ = 0;
    int manualInEffect_ = -1;
    int cardState_;
    bool callBusy_ = false;
    bool dataBusy_ = false;
};
