#pragma once

// The manual network selection: the card lists the operators it sees (a
// scan of every band, on a worker thread behind a waiting window), the user
// picks one and the card registers with it, again on a worker thread.
// Leaving without a choice returns the card to the automatic mode the
// network page applied last. The workers reach the dialog only through
// message 1129; the dialog waits for a worker before it goes away.

#include "device/MecApi.h"
#include "network/OperatorRows.h"
#include "platform/WindowMessage.h"

#include <QDialog>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ManualSetHost;
class NetworkChoice;
class QLabel;
class QThread;
class QTreeWidget;
class TImButton;
class TImImage;
class TImageList;
class TStatusWindow;
class TYbBackImage;

class TManual_Set : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 480;
    static constexpr int Height = 300;
    // The workers' message; wParam is the stage below.
    static constexpr unsigned WM_MANUAL_SELECT = wm::User + 105; // 1129
    enum Stage { WorkStarted = 0, WorkFinished = 1, RegisterSucceeded = 2, RegisterFailed = 3 };
    static constexpr std::chrono::milliseconds SearchPause{5000};

    // `page` is the network page's state, shared with it; `host` blocks the
    // main window's card commands (none in some tests).
    TManual_Set(NetworkChoice& page, ManualSetHost* host, QWidget* parent = nullptr);
    ~TManual_Set() override;

    // The pause before the list is asked for (tests shorten it).
    void setSearchPause(std::chrono::milliseconds pause) { searchPause_ = pause; }
    // The network page shows its values again after the dialog changed them.
    void setPageChanged(std::function<void()> changed) { pageChanged_ = std::move(changed); }

    // Opening: shows the dialog modally and starts a search.
    void FormShow();
    void Refresh_BtnClick();
    void Apply_BtnClick();
    void Cancel_BtnClick();
    // Escape: leaving without a choice, refused while the search runs.
    void reject() override;

    // A search or registration worker is running.
    bool workRunning() const;
    bool searching() const { return searching_; }
    bool searchFinished() const { return searchFinished_; }
    bool selectPressed() const { return selectPressed_; }
    TStatusWindow* statusWindow() const { return statusWindow_; }
    // The state texts, in the order of the states.
    const QStringList& stateTexts() const { return stateTexts_; }
    // Fills the list with rows (the search does this with the card's).
    void fillList(const std::vector<OperatorRow>& rows);

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    QLabel* CaptionLabel;
    TImImage* Title_Close;
    QLabel* State_Label;
    QLabel* Name_Label;
    QLabel* Numeric_Label;
    QLabel* NetType_Label;
    QTreeWidget* OperatorListView;
    TImageList* StateImageList;
    TImButton* Refresh_Btn;
    TImButton* Apply_Btn;
    TImButton* Cancel_Btn;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void applySkin();
    void handleStage(int stage);
    void setControlsEnabled(bool enabled);
    void updateApplyButton();
    // Leaving without a choice: the automatic mode comes back.
    void leaveWithoutChoice();
    // Closes with modal result 1.
    void finish();
    bool startWorker(std::function<void()> work);
    void joinFinishedWorker();
    void searchWork();
    void registerWork(MEC_OPERATOR_CHOICE choice);
    // From a worker: sent (the worker waits for the handler) or posted.
    // Nothing goes out once the dialog is going away.
    void sendStage(Stage stage);
    void postStage(Stage stage);

    NetworkChoice& page_;
    ManualSetHost* host_;
    std::function<void()> pageChanged_;
    QStringList stateTexts_;
    TStatusWindow* statusWindow_;
    std::chrono::milliseconds searchPause_ = SearchPause;

    bool searching_ = false;       // a search runs; the dialog may not close
    bool searchFinished_ = false;
    bool selectPressed_ = false;
    int workKind_ = 0;             // TStatusWindow::Kind of the running work
    bool controlsEnabled_ = true;

    std::unique_ptr<QThread> worker_;
    std::atomic<bool> stopping_{false};
    std::mutex pauseLock_;
    std::condition_variable pauseWake_;
    // The search's result, handed from the worker to the window thread.
    std::mutex resultLock_;
    std::optional<std::vector<MEC_OPERATOR_ENTRY>> found_;
};
