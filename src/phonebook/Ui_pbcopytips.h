#pragma once

// The copy progress window: a tip, a bar and a cancel button while the
// phonebook deletes or pastes several contacts. PbCopyProgress is one such
// run: the window shows on construction and keeps the user out of the
// other windows, and goes with the run; every run gets a fresh window. The
// run goes on from completion to completion; the window lets no events
// through itself.

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class TImButton;
class TYbBackImage;

class TFrmCopyTips : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int Height = 140;

    explicit TFrmCopyTips(QWidget* owner);

    // Set by the cancel button, never cleared.
    bool isCancelled() const { return cancelled_; }

    QLabel* LbTips;
    QProgressBar* PBCopy;
    TImButton* BtCancel;
    QLabel* LogoImage;
    TYbBackImage* CaptionImage;
    TYbBackImage* CopyProgBKImage;
    QLabel* aniFile;  // never shown

signals:
    // The first press of the cancel button.
    void cancelled();

private:
    void applySkin();
    void cancel();

    bool cancelled_ = false;
};

class PbCopyProgress {
public:
    // busy(true) at the start, busy(false) at the end: the main window marks
    // a bulk operation meanwhile.
    using BusySwitch = std::function<void(bool)>;
    // Test hook: called with the window after each setProgress, so that a
    // test can act (pull the card, press cancel) at a chosen point of a run.
    using StepObserver = std::function<void(TFrmCopyTips& window, int percent)>;

    PbCopyProgress(QWidget* owner, const QString& tip, BusySwitch busy);
    ~PbCopyProgress();
    PbCopyProgress(const PbCopyProgress&) = delete;
    PbCopyProgress& operator=(const PbCopyProgress&) = delete;

    // 0 to 100, after each contact.
    void setProgress(int percent);
    // The user pressed cancel: the run stops before the next contact.
    bool cancelled() const;
    TFrmCopyTips& window() { return *window_; }

    static void setStepObserver(StepObserver observer);
    // The window of the run under way, if any.
    static TFrmCopyTips* current();

private:
    TFrmCopyTips* window_;
    BusySwitch busy_;
};
