#pragma once

// The SIM toolkit page: the menus the SIM's toolkit offers, the choice of
// an entry, back and exit, and the card's requests to show or confirm a
// text, to show the state of a message it sends and to get an input. The
// toolkit runs in the card and the device library; the page reports the
// user's choices through TBL_Stk and reacts to the library's messages
// 3225-3230, which the main window hands to StkMessage. The choices go to
// the card through the card client with the page as their receiver: the
// page never waits for the SIM, and a page that is gone sends nothing more.

#include "device/MecApi.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QTimer;
class SatMenuHost;
class TImButton;
class TMessageBoxForm;
class TYbBackImage;

class TSatMenuDisplayForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    static constexpr int ListTimerMs = 3000;
    static constexpr int SendingTimerMs = 3000;

    explicit TSatMenuDisplayForm(SatMenuHost& host, QWidget* parent = nullptr);
    ~TSatMenuDisplayForm() override;

    TYbBackImage* ImageBK;
    QLabel* SatMenuLabel;
    QListWidget* SatMenuDisplayListBox;
    TImButton* SatMenuDisplay_OkButton;
    TImButton* SatMenuDisplay_BackButton;
    TImButton* SatMenuDisplay_BackEndButton;
    TImButton* buttonStkBTN;
    TImButton* buttonUssdBTN;
    QTimer* SatMenuDisplayListBoxTimer;
    QTimer* SMSSending;

    // A toolkit message (3225-3231) with its record, as the main window
    // passes it on; the record is read at once.
    void StkMessage(unsigned message, const MEC_STK_RECORD* record);
    // The card state, in the status monitor's numbering.
    void CardStateChanged(int state);

    // Opening the toolkit: here and from the container page's STK button.
    void buttonStkBTNClick();
    void buttonUssdBTNClick();
    void SatMenuDisplay_OkButtonClick();
    void SatMenuDisplay_BackButtonClick();
    void SatMenuDisplay_BackEndButtonClick();
    void SatMenuDisplayListBoxTimerTick();
    void SMSSendingTick();

    // 0 main menu shown, 1 sub-menu shown.
    int level() const { return level_; }
    int storedMainMenuCount() const { return static_cast<int>(mainMenu_.items.size()); }
    TMessageBoxForm* sendingBox() const { return sendingBox_; }
    // The card has no toolkit: the page says so and offers nothing.
    bool unavailable() const { return unavailable_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Menu {
        std::vector<QString> items;
        std::vector<std::uint32_t> ids;
        QString title;
    };
    static Menu menuOf(const MEC_STK_RECORD& record);

    void Wait();
    void Ready();
    void toolkitUnavailable();
    void listMenu(const Menu& menu);
    void MainMenu(const MEC_STK_RECORD& record);
    void SubMenu(const MEC_STK_RECORD& record);
    void DisplayText(const MEC_STK_RECORD& record);
    void SmsState(const MEC_STK_RECORD& record);
    void InputText(const MEC_STK_RECORD& record);
    void closeSendingBox();
    void setServiceButtonsEnabled(bool enabled);
    void applySkin();

    SatMenuHost& host_;
    Menu mainMenu_;
    Menu subMenu_;
    int level_ = 0;
    int inputKind_ = 0;
    bool unavailable_ = false;
    // Counts the card-state changes: the answer to an opening of an earlier
    // card says nothing about this one.
    int cardEpoch_ = 0;
    TMessageBoxForm* sendingBox_ = nullptr;
};
