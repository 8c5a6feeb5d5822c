#pragma once

// The contact editor: a new contact or a change to one, on the PC or on the
// SIM, every field kept within what the chosen storage holds. A page of the
// main panel; it hides itself and says so (closed) when it is done. A save
// goes through the card client; the editor closes in its completion.

#include "device/MecApi.h"
#include "phonebook/PbScreensHost.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TBL_pb;
class TBLSet;
class TImButton;
class TImage;
class TYbBackImage;
struct PbWrite;

class TFmEditPB : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;

    TFmEditPB(TBL_pb& store, TBLSet& limits, PbScreensHost& host, QWidget* parent = nullptr);

    // The phonebook's list: where a new contact goes, and what is read again
    // after a save. May stay null.
    void setList(PbListControl* list) { list_ = list; }

    // A stored contact to change (a copy is taken); it keeps its storage.
    void OpenEdit(const MEC_CONTACT_RECORD& contact);
    // A new contact, empty or with the preset's fields. From the list it
    // goes to the list's storage and folder, else to the PC without a group.
    void OpenNew(const MEC_CONTACT_RECORD* preset, bool fromList, bool storagesEnabled);
    // The card went: an edited contact closes, a new one keeps to the PC.
    void GoOffline();

    bool editing() const { return editing_; }
    // OK was pressed and the store's answer is still to come.
    bool saving() const { return saving_; }
    std::uint8_t storage() const { return working_.storage; }
    const MEC_CONTACT_RECORD& workingRecord() const { return working_; }
    QString caption() const;

    void RBPCClick();
    void RBMEClick();
    void RBSIMClick();
    void BtOKClick();
    void BtCancelClick();

    TYbBackImage* PbEditBkImage;
    TImage* LeftImage;
    TYbBackImage* ImageTitle;
    QLabel* LbStaticLoaction;
    QRadioButton* RBPC;
    QLabel* PCLoaction;
    QRadioButton* RBME;
    QRadioButton* RBSIM;
    QLabel* SimLocation;
    QLabel* LbStaticName;
    QLabel* LbStarName;
    QLineEdit* EdName;
    QLabel* LbStaticGroup;
    QComboBox* CbGroup;
    QLabel* LbStaticMobile;
    QLabel* LbStarMobile;
    QLineEdit* EdPhoneNumber;
    QLabel* LbStaticHomePhone;
    QLineEdit* EdHomePhone;
    QLabel* LbStaticPhoneEx1;
    QLineEdit* EdPhoneEx1;
    QLabel* LbStaticPhoneEx2;
    QLineEdit* EdPhoneEx2;
    QLabel* LbStaticPhoneEx3;
    QLineEdit* EdPhoneEx3;
    QLabel* LbStaticEmail;
    QLineEdit* EdEmail;
    QLabel* LbStaticURL;
    QLineEdit* EdURL;
    QLabel* LbStaticNote;
    QLineEdit* EdNote;
    TImButton* BtOK;
    TImButton* BtCancel;
    TImButton* BtSave;
    TImButton* BtClose;

signals:
    // The editor hid itself after a save or a cancel (or the card went while
    // a contact was edited); the main window gives the panel back.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applySkin();
    void setTexts();
    void open(const MEC_CONTACT_RECORD& record, bool editing, bool storagesEnabled);
    void chooseStorage(std::uint8_t storage);
    void applyLimits();
    void fillGroups();
    void setFieldEnabled(QLineEdit* field, bool enabled);
    void setStoragesEnabled(bool enabled);
    void showRecord();
    void nameChanged();
    void emailEdited();
    void numberEdited(QLineEdit* field);
    bool numberKeyFiltered(QLineEdit* field, QEvent* event);
    bool nameKeyFiltered(QEvent* event);
    std::uint32_t chosenGroupId() const;
    void closeEditor();
    void saveEnded(std::uint64_t visit, bool editing, const PbWrite& write);

    TBL_pb& store_;
    TBLSet& limits_;
    PbScreensHost& host_;
    PbListControl* list_ = nullptr;
    MEC_CONTACT_RECORD working_{};
    bool editing_ = false;
    bool saving_ = false;
    // Counts the editor's openings and closings: a save's answer belongs to
    // the visit it was asked in.
    std::uint64_t visit_ = 0;
    bool checkingName_ = false;
    std::array<QLineEdit*, 5> numberFields_{};
    // Each number field's text as last accepted: a change that brings in a
    // character numbers do not take goes back to it.
    std::map<const QLineEdit*, QString> rememberedNumbers_;
    QString lastEmail_;
    QString savedCaption_;
};
