#pragma once

// The security settings page: the SIM's PIN request, changing the PIN, and
// backing up or restoring the PC's data. The flows are SecuritySettings';
// the page asks the codes with the PIN dialog and the files with the file
// dialogs, either of which a test may replace. The dialogs are opened
// without a loop of their own and answer when closed.

#include "settings/SecuritySettings.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class AllConfigFile;
class QCheckBox;
class QLabel;
class TImButton;
class TYbBackImage;

class TSet_securityform : public QWidget, private SecurityPrompts {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;

    using CodeAsker = std::function<QString(const QString& title, const QString& caption)>;
    using FileChooser = std::function<QString(FileDialog dialog)>;

    // databaseFile: the library's own store.
    TSet_securityform(AllConfigFile& settings, const QString& databaseFile, QWidget* parent = nullptr,
                      SecurityDevice* device = nullptr);
    ~TSet_securityform() override;

    void setCaptionSetter(std::function<void(const QString&)> setter) { setCaption_ = std::move(setter); }
    void setCancelHandler(std::function<void()> handler) { cancel_ = std::move(handler); }
    // Card state PinCancelled for the main window.
    void setPinCancelledHandler(std::function<void()> handler) { pinCancelled_ = std::move(handler); }
    void setRestoredHandler(std::function<void()> handler) { restored_ = std::move(handler); }
    // Test hooks: the typed codes and the chosen files, answered at once.
    void setCodeAsker(CodeAsker asker) { askCode_ = std::move(asker); }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    void CardStateChanged(int state);
    int cardState() const { return cardState_; }
    // The PIN controls, as the card state and the busy flags allow.
    void setPinControlsEnabled(bool enabled);

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();
    void ImButton_ModPINClick();
    void ImButton_BKClick();
    void ImButton_RestoreClick();

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    QCheckBox* CheckBox_EnablePIN;
    TImButton* ImButton_ModPIN;
    QCheckBox* CheckBox_DisPwoer;
    QLabel* Label_BK_and_Restor;
    TImButton* ImButton_BK;
    TImButton* ImButton_Restore;
    TImButton* ApplyButton;
    TImButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // SecurityPrompts.
    void askCode(const QString& title, const QString& caption, Answer answer) override;
    void showMessage(const char* key, int icon) override;
    void confirm(const char* key, int icon, std::function<void(bool)> answered) override;
    void chooseFile(FileDialog dialog, Answer answer) override;
    void pinCancelled() override;
    void dataRestored() override;

    void buildControls();
    void applySkin();

    // Made when no device is given; goes after the flows that use it.
    std::unique_ptr<SecurityDevice> ownDevice_;
    std::unique_ptr<SecuritySettings> logic_;
    std::function<void(const QString&)> setCaption_;
    std::function<void()> cancel_;
    std::function<void()> pinCancelled_;
    std::function<void()> restored_;
    CodeAsker askCode_;
    FileChooser chooseFile_;
    int cardState_ = 0;
    // Counts the showings and card states: what a reading was asked under.
    std::uint64_t readEpoch_ = 0;
};
