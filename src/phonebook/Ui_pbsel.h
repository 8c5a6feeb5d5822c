#pragma once

// The contact picker: the user moves contacts of the PC or the SIM from
// the available list to the chosen one, picking for a PC contact which of
// its numbers to use. The message editor fills its recipients from it.
// Created once; its lists are rebuilt at every showing. It shows without
// a loop of its own: the choice comes back through a callback.

#include "phonebook/PbPickModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QTreeView;
class TBL_pb;
class TImButton;

class TFrmSel : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 560;
    static constexpr int Height = 370;

    TFrmSel(TBL_pb& store, QWidget* parent = nullptr);

    // The chosen contacts' count and their numbers joined by ";".
    using Picked = std::function<void(int count, const QString& numbers)>;

    // Shows the picker modally over its parent and returns at once; picked
    // is called when the user closes it with OK, not when cancelled or
    // closed otherwise.
    void PickRecipients(Picked picked);
    // The two halves of a pick around the showing: the lists filled, and
    // what was chosen (0 and numbers untouched when cancelled).
    void prepare();
    int takeResult(QString& numbers);

    // Online: the storage box offers the SIM. Offline: it is set to the PC
    // and disabled, and an open picker closes.
    void setOnline(bool online);

    void BtLtoRClick();
    void BtRtoLClick();
    void BtOKClick();
    void BtCancelClick();
    // Double click: the focused row of that list moves to the other.
    void LvLeftDblClick();
    void LvRightDblClick();
    void CbSelectLocationChange();
    // A number picked in the number box goes to its row.
    void CbPhoneListSelect(int entry);

    PbPickModel& available() { return *left_; }
    PbPickModel& chosen() { return *right_; }

    QComboBox* CbSelectLocation;
    QTreeView* LvLeft;
    QTreeView* LvRight;
    QComboBox* CbPhoneList;
    TImButton* BtLtoR;
    TImButton* BtRtoL;
    TImButton* BtOK;
    TImButton* BtCancel;
    QLabel* LbstaticForselect;
    QLabel* LbstaticSelected;

private:
    QTreeView* makeList(PbPickModel* model, QRect place, const char* name);
    void applySkin();
    void fillAvailable();
    std::uint8_t chosenStorage() const;
    void move(QTreeView* from, PbPickModel* source, PbPickModel* target, std::vector<int> rows);
    void sortBy(PbPickModel* model, int column);
    // The number box over the telephone cell of the one selected PC row.
    void offerNumbers();

    TBL_pb& store_;
    PbPickModel* left_;
    PbPickModel* right_;
    int phoneRow_ = -1;
    int sortColumn_ = PbPickModel::Name;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool cancelled_ = true;
    Picked picked_;
};
