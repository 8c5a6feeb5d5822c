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
// Cancel button; it reports which item was picked. It is shown without a
// loop of its own: the pick comes through finished().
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

    // Shown modal to the application, and handed to the installed runner
    // if there is one; returns at once.
    void start();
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

// Test hook: when set, each dialog is handed to the runner once it is
// shown; the runner clicks what it likes, or leaves it open.
using CallChoiceRunner = std::function<void(TCallHangupMsgDfm& dialog)>;
void setCallChoiceRunner(CallChoiceRunner runner);
