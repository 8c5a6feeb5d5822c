#pragma once

// The progress box: a small non-modal window that stays up while a long
// operation runs (deleting or moving messages, sending to several
// recipients, reading service settings): the card does the work on its own
// thread and the operation goes on step by step in its completions. The box
// shows one text the caller replaces as the work goes on and, in the cancel
// style, a button whose press the caller reads between its steps or hears
// at once (cancelled()).

#include "app/Ui_messagebox.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTextEdit;
class TImButton;
class TImImage;
class TYbBackImage;

class TProgressBoxForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 238;
    static constexpr int Height = 150;
    // Texts of at most this many bytes (UTF-8) fit the one-line label.
    static constexpr int LabelLimitBytes = 30;
    static constexpr int LabelTop = 61;
    static constexpr int LabelTopNoButton = 73;

    // style: MSG_BUTTON_NO (no button) or MSG_BUTTON_SINGLE (one cancel
    // button); any other mode is taken as MSG_BUTTON_NO.
    explicit TProgressBoxForm(QWidget* owner = nullptr, MsgButtonMode style = MsgButtonMode::MSG_BUTTON_NO);

    void setText(const QString& text);
    QString text() const { return text_; }
    MsgButtonMode style() const { return style_; }
    // Set by the cancel button or the close image, never cleared.
    bool isCancelled() const { return cancelled_; }

signals:
    // The first press of the cancel button or the close image.
    void cancelled();

public:

    TYbBackImage* ProgressBoxBKImage;
    TYbBackImage* CaptionImage;
    QLabel* LogoImage;
    TYbBackImage* BgImage;
    QLabel* MessageStrLabel;
    QTextEdit* MessageMemo;
    TImButton* CancleImButton;
    TImImage* ImImage_Close;

private:
    void applySkin();
    void cancel();

    QString text_;
    MsgButtonMode style_;
    bool cancelled_ = false;
};

// One long operation with its progress box, in the calling pattern every
// user follows: the box shows and the owner's window is made busy on
// construction, the caller asks nextStep() before each item (from the
// completion of the one before), and everything is undone when the run
// ends. The run never lets events through itself: the window thread's
// own loop runs between the steps.
class ProgressRun {
public:
    // busy(true) when the run starts, busy(false) when it ends: the main
    // window marks a bulk operation (and takes the focus back at the end).
    // The box itself keeps the user out of the other windows meanwhile.
    using BusySwitch = std::function<void(bool)>;
    // Test hook: called on each nextStep() with the box and the step's
    // number (from 0), before the box's cancel flag is read, so that a test
    // can press cancel at a chosen step.
    using StepObserver = std::function<void(TProgressBoxForm& box, int step)>;

    ProgressRun(QWidget* owner, MsgButtonMode style, const QString& text, BusySwitch busy);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // False once the box was cancelled (only the cancel style can be).
    bool nextStep();
    // `react` runs when the user cancels, so that a step that waits for
    // the card can be given up at once.
    void onCancel(std::function<void()> react);
    void setText(const QString& text);
    TProgressBoxForm& box() { return *box_; }

    static void setStepObserver(StepObserver observer);

private:
    TProgressBoxForm* box_;
    BusySwitch busy_;
    int step_ = 0;
};
