#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class TImButton;
class TImImage;
class TImPanel;
class TYbBackImage;

// The call choice dialog: one button per action the call window offers
// (reject the waiting call, end the held call, end all calls, ...) above a
// Cancel button; it reports which item was picked.
class TCallHangupMsgDfm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 200;
    static constexpr int TitleHeight = 25;
    static constexpr int Gap = 15;
    // Items beyond these are not offered: the call menus have four at most.
    static constexpr int MaxItems = 10;
    static constexpr int CancelResult = 2;

    explicit TCallHangupMsgDfm(const QStringList& items, QWidget* owner = nullptr);

    // Shown modally (or handed to the installed runner); the modal result.
    int run();
    // The picked item's index; -1 when none was picked.
    int chosenIndex() const { return chosen_; }
    // The item buttons, "MyButton0" first.
    const std::vector<TImButton*>& itemButtons() const { return items_; }

    TYbBackImage* CallHangupTitle;
    QLabel* LogoImage;
    TImImage* ImImage_Close;
    TImPanel* ImPanel2;
    TYbBackImage* CallHangupBack;
    TImButton* CancelButton;

private:
    void addItem(int index, const QString& text);
    void choose(const TImButton* button);
    void applySkin();

    std::vector<TImButton*> items_;
    int chosen_ = -1;
};

// Test hook: when set, the dialog is handed to the runner instead of its
// modal loop; the runner clicks what it likes and returns the modal result.
using CallChoiceRunner = std::function<int(TCallHangupMsgDfm& dialog)>;
void setCallChoiceRunner(CallChoiceRunner runner);
