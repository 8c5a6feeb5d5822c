#pragma once

// The network page of the settings area: automatic selection with a choice
// of radio systems, or manual selection through the operator dialog; the
// band of the operator-specific setting (hidden in this layout, it follows
// what the card reports). Its controls rest while a call or a data
// connection is busy or the card is not ready.

#include "network/NetworkChoice.h"

#include <QWidget>

#include <functional>

struct AllConfig;
class ManualSetHost;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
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
    // settings record); the card is reached through `library`, the
    // device-control library when none is given. `host` is told when the
    // operator dialog blocks the main window's card commands.
    TSet_netform(AllConfig& record, ManualSetHost* host, QWidget* parent = nullptr,
                 NetworkSelectLibrary* library = nullptr);

    void setCaptionSetter(std::function<void(const QString&)> setter);
    void setCancelHandler(std::function<void()> handler);
    // What Apply does after a band change to let the card settle (tests
    // give their own).
    void setBandPause(std::function<void()> pause) { bandPause_ = std::move(pause); }

    // From the main window on every change of the card state.
    void CardStateChanged(int state);
    // The settings menu's network button: the groups follow the card state
    // and a data connection.
    void MenuButtonPressed();
    // The network part of the factory reset: the card back to automatic on
    // both radio systems; false when the card refused.
    bool FactoryReset();

    void FormShow();
    void RadioGroup_NetOptClick(int item);
    void RadioGroup_AutoClick(int item);
    void RadioGroup_BandSleClick(int item);
    void ApplyButtonClick();
    void ManualSelectBtnClick();
    void CancelButtonClick();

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

    NetworkChoice choice_;
    QButtonGroup* netOptButtons_;
    QButtonGroup* autoButtons_;
    QButtonGroup* bandButtons_;
    std::function<void(const QString&)> setCaption_;
    std::function<void()> cancel_;
    std::function<void()> bandPause_;
    bool applyBeforeBusy_ = false;
};
