#pragma once

#include "app/CloseCheck.h"
#include "business/CardState.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class TImImage;
class TYbBackImage;

// The main window: title bar, main panel and status row. It brings the card
// up, watches it and owns the program's exit.
class TMainform : public QWidget {
    Q_OBJECT
public:
    static constexpr int StartScreenMs = 10000;
    // What the card's shut-down commands may take in all when the program
    // closes; the library's own shut-down follows within a second.
    static constexpr int ExitCardTimeMs = 2000;

    explicit TMainform(QWidget* parent = nullptr);
    ~TMainform() override;

    CardState cardState() const { return cardState_; }
    // Set and cleared by the message and phonebook screens around bulk work.
    void setMultiDeleteBusy(bool busy) { MultiDeleteBusy = busy; }

    // Closes the start screen at most once: on Timer_Start or as soon as the
    // SIM asks for its PIN or PUK. Shows the main window afterwards.
    void CloseStartForm();
    void setStartForm(QWidget* startForm) { startForm_ = startForm; }

    QTimer Timer_Start;
    TYbBackImage* YbBackImage_Title;
    QLabel* LogoImage;
    QLabel* Label_Caption;
    TImImage* ImImage_Title_Minimize;
    TImImage* ImImage_Title_Close;
    TYbBackImage* YbBackImage;
    QWidget* Mainpanel;
    TYbBackImage* YbBackImage_Under;
    QLabel* Label_Welcom;
    QLabel* Label_NorvIdentifier;
    QLabel* Label_NetWorkType;
    QLabel* Label_OperaName;

    void Timer_StartTimer() { CloseStartForm(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BusySources busySources() const;
    void restoreFromTray();
    void buildTitleBar();
    void buildStatusRow();
    void applySkin();
    void startCard();
    void FormCreate();

    CardState cardState_ = CardStateUnknown;
    bool MultiDeleteBusy = false;
    QWidget* startForm_ = nullptr;
};
