#pragma once

// The network page of the settings area: automatic selection with a choice
// of radio systems, or manual selection through the operator dialog; the
// band of the operator-specific setting (hidden in this layout, it follows
// what the card reports). Its controls rest while a call or a data
// connection is busy or the card is not ready. The card is asked through
// the card client; the pause that lets the card settle after a band change
// is a timer, its tick handler goes on with the apply.

#include "network/NetworkChoice.h"

#include <QWidget>

#include <functional>
#include <memory>

struct AllConfig;
class ManualSetHost;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QTimer;
class TImButton;
class TManual_Set;
class TYbBackImage;

class TSet_netform : public QWidget {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;
    static constexpr int BandPauseMs = 4000;

    // The choice is kept in `record` (the program passes the general
    // settings record); the card is reached through `device`, the
    // device-control library when none is given. `host` is told when the
    // operator dialog blocks the main window's card commands.
    TSet_netform(AllConfig& record, ManualSetHost* host, QWidget* parent = nullptr,
                 NetworkSelectDevice* device = nullptr);
    ~TSet_netform() override;

    void setCaptionSetter(std::function<void(const QString&)> setter);
    void setCancelHandler(std::function<void()> handler);

    // From the main window on every change of the card state.
    void CardStateChanged(int state);
    // The settings menu's network button: the groups follow the card state
    // and a data connection.
    void MenuButtonPressed();
    // The network part of the factory reset: the card back to automatic on
    // both radio systems; `done` is told false when the card refused.
    void FactoryReset(std::function<void(bool reset)> done);

    void FormShow();
    void RadioGroup_NetOptClick(int item);
    void RadioGroup_AutoClick(int item);
    void RadioGroup_BandSleClick(int item);
    void ApplyButtonClick();
    void ManualSelectBtnClick();
    void CancelButtonClick();
    // The band pause's timer ran out: the apply goes on.
    void bandPauseTick();
    bool bandPausing() const;

    NetworkChoice& choice() { return choice_; }
    // The item checked in a group, -1 for none.
    int checkedNetOpt() const;
    int checkedAuto() const;
    int checkedBand() const;

    TYbBackImage* ImageForm;
    TYbBackImage* ImageTitle;
    QGroupBox* RadioGroup_NetOpt;
    QGroupBox* RadioGroup_Auto;
    QGroupBox* RadioGroup_BandSle;
    TImButton* ManualSelectBtn;
    TImButton* ApplyButton;
    TImButton* CancelButton;
    TManual_Set* Manual_Set;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void applySkin();
    // The groups show the chosen values.
    void showChoice();
    void showAutomaticPart(bool automatic);
    // The controls a busy card or a call or connection rests.
    void setGroupsEnabled(bool enabled);
    void setBusy(bool call, bool busy);
    void openManualDialog();
    // The operator dialog changed the applied choice.
    void manualDialogChanged();
    void startBandPause(std::function<void()> goOn);
    void showApplyOutcome(const NetworkChoice::ApplyOutcome& outcome);

    // Made when no device is given; before the choice that uses it.
    std::unique_ptr<NetworkSelectDevice> ownDevice_;
    NetworkChoice choice_;
    QButtonGroup* netOptButtons_;
    QButtonGroup* autoButtons_;
    QButtonGroup* bandButtons_;
    std::function<void(const QString&)> setCaption_;
    std::function<void()> cancel_;
    QTimer* bandPauseTimer_;
    std::function<void()> afterBandPause_;
    bool applyBeforeBusy_ = false;
};
