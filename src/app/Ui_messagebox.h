#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QTextEdit;
class TImButton;
class TImImage;
class TYbBackImage;

// How a box offers its buttons.
enum class MsgButtonMode {
    MSG_BUTTON_SINGLE,  // one button, centred
    MSG_BUTTON_DOUBLE,  // confirm and cancel
    MSG_BUTTON_NO,      // no buttons and no close image
    MSG_BUTTON_NOMODAL, // one button that notifies the call manager
    MSG_NONE_MODAL,     // one button that just closes the box
};

// Icons of a box. The number is kept (callers and the library pass it on);
// it chooses the picture and the captions of the two buttons.
namespace MsgIcon {
constexpr int Information = 1;
constexpr int Warning = 2;
constexpr int Question = 3;      // "OK" / "Cancel"
constexpr int QuestionYesNo = 4; // "Yes" / "No"
constexpr int QuestionBack = 5;  // "OK" / "Back"
constexpr int NoPicture = 6;     // so is any number outside 1 to 5

constexpr bool hasPicture(int icon)
{
    return icon >= Information && icon <= QuestionBack;
}
} // namespace MsgIcon

// The keyed message box. Callers pass texts they looked up themselves; the
// box looks up only its button captions.
class TMessageBoxForm : public QDialog {
    Q_OBJECT
public:
    // Texts shorter than this many bytes fit the one-line label.
    static constexpr int LabelLimitBytes = 29;
    static constexpr int Width = 238;
    static constexpr int Height = 150;

    explicit TMessageBoxForm(QWidget* owner = nullptr, int icon = MsgIcon::Information,
                             MsgButtonMode mode = MsgButtonMode::MSG_BUTTON_SINGLE);

    void setText(const QString& text);
    QString text() const { return text_; }
    int icon() const { return icon_; }
    MsgButtonMode mode() const { return mode_; }

    TYbBackImage* BgImage;
    TYbBackImage* CaptionImage;
    QLabel* LogoImage;
    QLabel* IconImage;
    QLabel* MessageStrLabel;
    QTextEdit* MessageMemo;
    TImButton* OkImButton;
    TImButton* CancleImButton;
    TImImage* ImImage_Close;

signals:
    // The button or close image of a MSG_BUTTON_NOMODAL box: the call manager
    // decides what happens to the box.
    void closeNotice();

private:
    // 1 for the first button, 2 for the second one and the close image.
    void buttonPressed(int result);
    void layoutButtons();
    void applySkin();

    QString text_;
    int icon_;
    MsgButtonMode mode_;
};

// Test hook: when set, every box ShowMessage or Ask would show is handed
// to the recorder the moment it is asked for instead; the recorder sees the
// filled box and returns the button pressed (1 the first, 2 the second or
// the close image). The box is answered at once, before ShowMessage or Ask
// returns, so a test goes on as if the user had clicked straight away.
using MessageBoxRecorder = std::function<int(TMessageBoxForm& box)>;
void setMessageBoxRecorder(MessageBoxRecorder recorder);

// ShowMessage and Ask never wait for the user: they return at once. The box
// shows modal to the application (the other windows take no input while it
// is up) and goes when it is closed. One box shows at a time: boxes asked
// for while one is up wait their turn and come in the order asked. A box
// whose owner went before it was shown or answered goes quietly: nothing is
// told about it. A null owner never goes.

// Show message: one button. `closed`, when given, runs once the box was
// closed (for what must wait until the user read it).
void ShowMessage(QWidget* owner, const QString& text, int icon, std::function<void()> closed = {});
// Ask: two buttons. `answered` runs once the user answered: true for the
// first button, false for the second or the close image. The state the
// question was about may have changed meanwhile: it is checked again there.
using Answered = std::function<void(bool confirmed)>;
void Ask(QWidget* owner, const QString& text, int icon, Answered answered);
// The box up now (nullptr when none) and the number waiting behind it: for
// tests, which press its buttons.
TMessageBoxForm* shownMessageBox();
int waitingMessageBoxes();
// Create box: a non-modal box that the caller shows, fills and closes.
TMessageBoxForm* createBox(QWidget* owner, int icon, MsgButtonMode mode);
