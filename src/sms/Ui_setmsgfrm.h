#pragma once

// The message settings page of the settings area: the service centre, the
// validity of sent messages, delivery reports and where the card stores
// arriving messages. Centre and location are the card's and can only be
// changed while the SIM is ready; validity and report are the library's.
// The card is asked through the card client and answers into the page
// later; a page that goes gets nothing.

#include "sms/SmsSettings.h"

#include <QWidget>

#include <functional>
#include <memory>

class AllConfigFile;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TImButton;
class TValidEdit;
class TYbBackImage;

class TSet_msgform : public QWidget {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;

    // The settings are kept in `settings` (the program passes
    // generalSettings()); the card is reached through `device`, the
    // device-control library when none is given.
    explicit TSet_msgform(AllConfigFile& settings, QWidget* parent = nullptr, SmsSettingsDevice* device = nullptr);

    // The main window's title label takes the caption when the page shows.
    void setCaptionSetter(std::function<void(const QString&)> setter);
    // Cancel: the main window shows its profile page.
    void setCancelHandler(std::function<void()> handler);

    // From the main window on every change of the card state.
    void CardStateChanged(int state);
    int cardState() const { return cardState_; }
    // Whether Tab reaches the four input controls.
    void SetTabStops(bool on);

    // Runs whenever the page is shown.
    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();

    // The report choice's item index (0 on, 1 off; -1 none) and its items.
    int reportIndex() const;
    QRadioButton* reportItem(int index) const;

    TYbBackImage* ImageForm;
    TYbBackImage* ImageTitle;
    QLabel* Label_MSGCen;
    TValidEdit* Edit_MSGCen;
    QLabel* Label_MSGTime;
    QComboBox* ComboBox_MSGTime;
    QGroupBox* RadioGroup_MSGState;
    QLabel* Label_SMSStore;
    QComboBox* Combo_SMSStore;
    TImButton* ApplyButton;
    TImButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void applySkin();
    void connectEdits();
    // Enables or greys the two controls of the card's own settings.
    void setCardFieldsEnabled(bool enabled);
    SmsSettingsChoice choice() const;

    // Made when no device is given; before the settings that use it.
    std::unique_ptr<SmsSettingsDevice> ownDevice_;
    SmsSettings logic_;
    QButtonGroup* reportButtons_;
    std::function<void(const QString&)> setCaption_;
    std::function<void()> cancel_;
    int cardState_ = 0;
};
