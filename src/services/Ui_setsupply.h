#pragma once

// The supplementary-services page of the settings area: call forwarding,
// call barring, and the presentation of our own number with call waiting,
// one tab each. It reads the network once after the SIM became ready (and
// again after a showing on which a read failed), shows what it read, and
// sends only what the user changed. The states and the reads and writes
// are SupplementarySettings'; how the boxes pull each other is ServiceRules'.
//
// The network answers each request late (seconds on a weak signal), so the
// page never waits: a reading goes on from answer to answer under a
// progress box whose Cancel stops it before the next request, keeping what
// was read; an apply goes on the same way with the Apply buttons held.
// Leaving the page stops what goes on, and a page that is gone gets no
// answer.

#include "services/SupplementarySettings.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AllConfigFile;
class ProgressRun;
class QCheckBox;
class QInputDialog;
class QLabel;
class QLineEdit;
class TImButton;
class TYbBackImage;

class TSet_SS : public QWidget {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;
    static constexpr int MaxNumberLength = 40;

    enum class Tab { Forwarding, Barring, Presentation };

    // The caller-presentation byte is kept in `settings`; the network is
    // reached through `library`, the device-control library when none is
    // given.
    explicit TSet_SS(AllConfigFile& settings, QWidget* parent = nullptr, ServicesLibrary* library = nullptr);
    ~TSet_SS() override;

    void setCaptionSetter(std::function<void(const QString&)> setter) { setCaption_ = std::move(setter); }
    // Cancel and a lost SIM lead to the security page.
    void setSecurityPageOpener(std::function<void()> opener) { openSecurityPage_ = std::move(opener); }
    // The window the progress box belongs to while the page reads; told
    // when the reading starts (true) and ends (false).
    void setLoadingHost(QWidget* owner, std::function<void(bool)> busy);
    // Test hook: the barring password as the user typed it; empty when
    // the user cancelled. Without it the page asks in a dialog of its own.
    void setPasswordAsker(std::function<QString()> asker) { askPassword_ = std::move(asker); }

    // From the main window on every change of the card state.
    void CardStateChanged(int state);
    int cardState() const { return cardState_; }

    void FormShow();
    void SSCFBtnClick();
    void SSCBBtnClick();
    void SSCLIPBtnClick();
    void ApplyButtonCFClick();
    void ApplyButtonCBClick();
    void ApplyButtonCLIPClick();
    void CancelButtonClick();
    Tab tab() const { return tab_; }
    // Whether a call or a connection in transition holds the Apply buttons.
    bool applyHeld() const;
    // Whether the reading under the progress box goes on.
    bool reading() const { return run_ != nullptr; }
    // Whether an apply waits for the network.
    bool applying() const { return applying_; }

    SupplementarySettings& settings() { return settings_; }

    TYbBackImage* ImageForm;
    TYbBackImage* TitleImage;
    TImButton* SSCFBtn;
    TImButton* SSCBBtn;
    TImButton* SSCLIPBtn;
    // Forwarding, by reason: unconditional, busy, no reply, not reachable.
    std::array<QCheckBox*, SupplementarySettings::ReasonCount> forwardingBoxes{};
    std::array<QLineEdit*, SupplementarySettings::ReasonCount> numberEdits{};
    std::array<QLabel*, SupplementarySettings::ReasonCount> numberLabels{};
    QCheckBox* CheckBox_CFU;
    QCheckBox* CheckBox_CFB;
    QCheckBox* CheckBox_CFNRY;
    QCheckBox* CheckBox_CFNRC;
    QLineEdit* Edit_CFU;
    QLineEdit* Edit_CFB;
    QLineEdit* Edit_CFNRY;
    QLineEdit* Edit_CFNRC;
    // Barring, in bit order: AO, OI, OX, AI, IR.
    std::array<QCheckBox*, SupplementarySettings::FacilityCount> barringBoxes{};
    QCheckBox* CheckBox_AO;
    QCheckBox* CheckBox_OI;
    QCheckBox* CheckBox_OX;
    QCheckBox* CheckBox_AI;
    QCheckBox* CheckBox_IR;
    QCheckBox* CheckBox_CLIP;
    QCheckBox* CheckBox_CCWA;
    TImButton* ApplyButtonCF;
    TImButton* ApplyButtonCB;
    TImButton* ApplyButtonCLIP;
    TImButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void applySkin();

    // Reads what is not read yet under the progress box, one group after
    // the other; the end tells whether everything was read.
    void startLoading();
    void loadForwarding();
    void loadBarring();
    void loadPresentation();
    void loadWaiting();
    void loadFailed();
    void finishLoading();
    // The user cancelled the reading: nothing more is asked.
    void cancelLoading();
    // The reading or the apply that goes on is given up (the page left,
    // the card gone): nothing more is asked, nothing comes back.
    void stopWork();
    void startApplying();
    void endApplying();
    void applyBarringWith(const SupplementarySettings::BarringRequests& requests, const QString& password);
    void barringApplied();
    void applyCallerChoice(bool shown, bool waiting);
    void applyWaitingChoice(bool waiting);
    void showTab(Tab tab);
    void updateTabButtons();
    void showForwarding();
    void showBarring();
    void showPresentation();
    void forwardingBoxClicked(int reason);
    void barringBoxClicked(int facility);
    // Everything that changes the network off (a lost SIM).
    void disableAll();
    // A call, or a connection being set up or taken down, holds the Apply
    // buttons; what the user did meanwhile shows once the hold ends.
    enum class ApplyButton { Forwarding, Barring, Presentation };
    void setBusy(bool call, int value);
    void setApplyEnabled(ApplyButton which, bool enabled);
    void updateApplyHold();
    // The barring password, to `then`; nothing when the user cancelled.
    void askPassword(std::function<void(const QString&)> then);

    AllConfigFile& record_;
    // The device library's operations, when no test gave others; before
    // the settings that use them.
    std::unique_ptr<ServicesLibrary> ownLibrary_;
    SupplementarySettings settings_;
    std::unique_ptr<ProgressRun> run_;
    // Counts the readings, so that a cancel's late end finds its own.
    int runNumber_ = 0;
    bool allRead_ = true;
    bool applying_ = false;
    bool presentationFailed_ = false;
    QPointer<QInputDialog> passwordDialog_;
    std::function<void(const QString&)> setCaption_;
    std::function<void()> openSecurityPage_;
    std::function<QString()> askPassword_;
    std::function<void(bool)> loadingBusy_;
    QWidget* loadingOwner_ = nullptr;
    Tab tab_ = Tab::Forwarding;
    int cardState_ = 0;
    bool callBusy_ = false;
    bool dataBusy_ = false;
    std::array<bool, 3> applyWanted_{};
};
