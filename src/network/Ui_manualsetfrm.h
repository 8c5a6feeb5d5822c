#pragma once

// The manual network selection: the card lists the operators it sees (a
// scan of every band, up to three minutes, behind a waiting window that can
// give it up), the user picks one and the card registers with it. Leaving
// without a choice returns the card to the automatic mode the network page
// applied last. Everything goes through the card client with the dialog as
// receiver: a dialog that goes gets no answer.

#include "business/CardClient.h"
#include "device/MecApi.h"
#include "network/OperatorRows.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <vector>

class ManualSetHost;
class NetworkChoice;
class QLabel;
class QTimer;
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
    static constexpr std::chrono::milliseconds SearchPause{5000};

    // `page` is the network page's state, shared with it; `host` blocks the
    // main window's card commands (none in some tests).
    TManual_Set(NetworkChoice& page, ManualSetHost* host, QWidget* parent = nullptr);
    ~TManual_Set() override;

    // The pause between the card's manual mode and the scan (the card
    // settles into its search first).
    void setSearchPause(std::chrono::milliseconds pause);
    // The network page shows its values again after the dialog changed them.
    void setPageChanged(std::function<void()> changed) { pageChanged_ = std::move(changed); }

    // Opening: shows the dialog modally and starts a search.
    void FormShow();
    void Refresh_BtnClick();
    void Apply_BtnClick();
    void Cancel_BtnClick();
    // Escape: leaving without a choice, refused while the search runs.
    void reject() override;
    // The search pause ran out: the scan is asked.
    void searchPauseTick();
    // The waiting window's cancel: a scan not sent yet is not sent, one the
    // card runs is left to end and its list dropped.
    void cancelSearch();

    // A search or a registration is under way.
    bool workRunning() const { return work_ != Work::None; }
    bool searching() const { return work_ == Work::Selecting || work_ == Work::Pausing || work_ == Work::Scanning; }
    // The scan was asked of the card (and not answered yet).
    bool scanning() const { return work_ == Work::Scanning; }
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
    void closeEvent(QCloseEvent* event) override;

private:
    // Selecting: the card is put into manual mode; Leaving: back to automatic.
    enum class Work { None, Selecting, Pausing, Scanning, Registering, Leaving };

    void buildControls();
    void setTexts();
    void applySkin();
    void setControlsEnabled(bool enabled);
    void updateApplyButton();
    // Leaving without a choice: the automatic mode comes back.
    void leaveWithoutChoice();
    // Closes with modal result 1.
    void finish();
    // The waiting window shows and the main window's commands wait.
    void workStarted(int kind);
    // The work's end, as far as the dialog's controls and the host go.
    void workFinished();
    // The scan's list (none when the card gave none or it was given up).
    void searchEnded(const std::vector<MEC_OPERATOR_ENTRY>* found);
    void registrationEnded(MecCode code);

    NetworkChoice& page_;
    ManualSetHost* host_;
    std::function<void()> pageChanged_;
    QStringList stateTexts_;
    TStatusWindow* statusWindow_;
    QTimer* searchPause_;

    Work work_ = Work::None;
    CardClient::Ticket scanTicket_ = 0;
    bool searchFinished_ = false;
    bool selectPressed_ = false;
    bool controlsEnabled_ = true;
};
