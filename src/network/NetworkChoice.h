#pragma once

// The network page without its widgets: how the card selects its network
// (automatic with a choice of radio systems, or manual through the operator
// dialog), the band, the two bytes of the general settings record that hold
// the choice, and what Apply does in which order. The operator dialog reads
// and writes the same state.
//
// The card answers later: each step asks the device and goes on in its
// completion. A reading asked before the card state changed again is
// dropped, so a card that went and came back is read once, afresh.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <QObject>

#include <cstdint>
#include <functional>

struct AllConfig;

// The card operations of the network page. Each answers once through its
// completion, on the window thread.
class NetworkSelectDevice {
public:
    virtual ~NetworkSelectDevice() = default;
    virtual void getSelectMode(CardDone<std::uint8_t> done) = 0;
    virtual void setSelectMode(std::uint8_t mode, CardDone<> done) = 0;
    virtual void getBand(CardDone<std::uint8_t> done) = 0;
    virtual void setBand(std::uint8_t band, CardDone<> done) = 0;
};

// The device-control library through the card client. Completions of an
// adapter that is gone (with its page) are dropped.
class MecNetworkSelect final : public NetworkSelectDevice {
public:
    void getSelectMode(CardDone<std::uint8_t> done) override;
    void setSelectMode(std::uint8_t mode, CardDone<> done) override;
    void getBand(CardDone<std::uint8_t> done) override;
    void setBand(std::uint8_t band, CardDone<> done) override;

private:
    QObject context_;  // the completions' receiver
};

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

    NetworkChoice(AllConfig& record, NetworkSelectDevice& device);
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
    // applied ones. Unreadable values leave what was there. `read` follows
    // both answers, unless the card state changed meanwhile.
    void readCard(std::function<void()> read);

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
    // Lets the card settle after a band change, then calls `goOn`.
    using BandPause = std::function<void(std::function<void()> goOn)>;
    // Apply: a changed band first (then `bandPause` lets the card settle),
    // then manual (the dialog opens) or the automatic mode; `done` gets
    // the outcome. One apply at a time: another is refused (false) while
    // one runs.
    bool apply(BandPause bandPause, std::function<void(ApplyOutcome)> done);
    bool applying() const { return applying_; }

    // The operator dialog: the mode it returns to when left without a
    // choice (5 when none was applied), the return itself (the page then
    // shows that automatic choice; false when the card refused), and a
    // manual registration that succeeded.
    int automaticModeToRestore() const;
    // The dialog is opened: the stored selection is manual from now on.
    void markManualStored();
    void restoreAutomatic(std::function<void(bool restored)> done);
    void manualRegistered();

    // The factory reset: the card back to automatic on both systems; on
    // success the stored automatic choice is 0 and the applied choices are
    // forgotten. `done` is told whether the card took it.
    void factoryReset(std::function<void(bool reset)> done);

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
    void setCardState(int state);
    bool callBusy() const { return callBusy_; }
    bool dataBusy() const { return dataBusy_; }
    void setCallBusy(bool busy) { callBusy_ = busy; }
    void setDataBusy(bool busy);
    bool controlsFree() const;

    // Program-wide: a data connection is being made, up or being ended.
    // The settings menu reads it for the security and network pages.
    static bool dataConnectionBusy();

private:
    void applySelection(std::function<void(ApplyOutcome)> done);
    void finishAutomatic(MecCode result, ApplyOutcome outcome, const std::function<void(ApplyOutcome)>& done);

    AllConfig& record_;
    NetworkSelectDevice& device_;
    // Counts the card states set: what a reading was asked under.
    std::uint64_t cardEpoch_ = 0;
    // Counts the user's choices applied: a reading of the card asked before
    // one must not overwrite it when its answer comes later.
    std::uint64_t choiceEpoch_ = 0;
    bool applying_ = false;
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
