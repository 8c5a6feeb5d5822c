#pragma once

// The phonebook window: the folders of the PC (its root and its groups) and,
// while the card is ready, the SIM; the contacts of the chosen folder with
// sorting and search; copy, cut and paste between the folders, delete,
// groups, a message to the chosen contacts and a text file of them. It
// works through the contact store only. A page of the main panel.
//
// What waits for the card goes through the card client and goes on in its
// completions: the SIM's load (Ui_pbmain_sim.cpp), shown with a progress
// box that cancels it while the page is visible, and the bulk deletes and
// pastes (Ui_pbmain_bulk.cpp), one contact after another under the copy
// progress.

#include "business/PbCardLoad.h"
#include "phonebook/PbContactModel.h"
#include "phonebook/PbPaste.h"
#include "phonebook/PbRemoval.h"
#include "phonebook/PbScreensHost.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TBL_pb;
class TBLSet;
class TImButton;
class PbCopyProgress;
class ProgressRun;
class TFrmSel;

class TFrmContacts : public QWidget, public PbListControl {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    static constexpr int LoadSimMs = 10000;
    static constexpr int SearchLimit = 32;
    enum ClipboardMode { Copy = 1, Cut = 2, Empty = 3, Drag = 4 };
    // WM_USER+200, from the message editor.
    static constexpr unsigned EditorClosedMessage = 0x400 + 200;

    // What the editor and the viewer of a contact do for this window.
    struct Editors {
        // null: a new contact (with preset, if any).
        std::function<void(const MEC_CONTACT_RECORD* edited, const MEC_CONTACT_RECORD* preset, bool storagesEnabled)>
            open;
        std::function<void(const MEC_CONTACT_RECORD& contact)> view;
        // The card went: the editor keeps to the PC (or closes).
        std::function<void()> offline;
    };
    // Where a text file of contacts is saved; empty: cancelled.
    using SaveFileChooser = std::function<QString(const QString& proposed)>;

    TFrmContacts(TBL_pb& store, TBLSet& limits, PbScreensHost& host, QWidget* parent = nullptr);
    ~TFrmContacts() override;

    void setEditors(Editors editors) { editors_ = std::move(editors); }
    void setSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The contact picker follows this window online and offline.
    void setPicker(TFrmSel* picker);

    // PbListControl
    std::uint8_t shownStorage() const override { return storage_; }
    std::uint32_t shownFolderTag() const override { return folderTag_; }
    void RefreshFolder() override;

    void CardStateChanged(int state);
    // The PC's contacts and groups were read again (a restored backup).
    void PcStoreReloaded();
    bool online() const { return online_; }
    bool simLoaded() const { return simLoaded_; }
    // The SIM's load is under way (its answers still to come).
    bool simLoading() const { return simLoad_.running(); }
    // A delete or a paste is under way.
    bool bulkRunning() const { return bulkRunning_; }
    // From a message or a call record: a new contact with this number.
    void NewContactWithNumber(const QString& number);
    // Shows the folder of the tag (100 the PC, 300 the SIM, a group's id).
    bool SelectFolder(std::uint32_t tag);

    PbContactModel& model() { return *model_; }
    std::vector<const MEC_CONTACT_RECORD*> checkedContacts() const;
    int clipboardMode() const { return clipboardMode_; }

    void TimerLoadSIMDataTimer();
    void BtSearchClick();
    void BtDeleteContactClick();
    void BtNewMessageClick();
    void BtSaveContactAsClick();
    void BtEditContactClick();
    void BtViewContactClick();
    void NewContactClick();
    void MICopyClick();
    void MICutClick();
    void MIPasteClick();
    void MINewGroupClick();
    void MIDeleteGroupClick();
    // In-place rename of a group node; false when refused.
    bool RenameGroup(std::uint32_t groupId, const QString& name);
    void MINewMessageExClick();

    QTreeWidget* TvPC;
    QTreeView* LvContacts;
    QLineEdit* EdSearchText;
    TImButton* BtSearch;
    TImButton* BtNewContact;
    TImButton* BtEditContact;
    TImButton* BtDeleteContact;
    TImButton* BtViewContact;
    TImButton* BtNewMessage;
    TImButton* BtSaveContactAs;
    QLabel* LbSumTips;
    QLabel* LbStorageInfoPC;
    QLabel* LbStorageInfoSIM;
    QMenu* PMContactsMenu;
    QMenu* PMGroupsMenu;
    QMenu* PMNewEx;
    QAction* MICopy;
    QAction* MICut;
    QAction* MIPaste;
    QAction* MIDeleteContact;
    QAction* MIEditContact;
    QAction* MINewContact;
    QAction* MISelectAll;
    QAction* MIUnSelectAll;
    QAction* MISaveContactAs;
    QAction* MINewMessage;
    QAction* MIRenameGroup;
    QAction* MIDeleteGroup;
    QAction* MINewGroup;
    QAction* MINewMessageEx;
    QAction* MINewContactEx;
    QAction* MINewGroupEx;
    QTimer TimerLoadSIMData;

protected:
    // The message editor opened from here tells when it closes (1224): the
    // main window's title becomes this window's again.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A language text's "%s" filled.
    static QString withText(QString pattern, const QString& text);
    void buildControls();
    void buildMenus();
    void setTexts();
    void applySkin();
    void goOnline(bool online);
    void rebuildTree();
    // The SIM's load (Ui_pbmain_sim.cpp): started on a ready card, its
    // progress box while the page shows, its end.
    void loadSim();
    void showLoadProgress();
    bool loadMayGoOn();
    void loadCancelled();
    void endLoadProgress();
    void simLoadEnded(std::optional<std::uint16_t> code);
    void fillFolder();
    void showCounts();
    void updateCommands();
    QTreeWidgetItem* folderItem(std::uint32_t tag) const;
    std::uint32_t selectedTag() const;
    QString groupName(std::uint32_t groupId, std::uint8_t storage) const;
    QString storageLabel(std::uint8_t storage) const;
    int capacity(std::uint8_t storage) const;
    void endSearch();
    // A bulk delete or paste (Ui_pbmain_bulk.cpp): the copy progress window
    // for more than two contacts, the main window marked busy; a step's
    // report (false: stop before the next contact); the end.
    // A run over several contacts begins; its progress window shows now, or
    // (a question first) when showBulkProgress is called.
    void beginBulk(std::size_t count, const char* tipKey, bool progressNow = true);
    void showBulkProgress(const char* tipKey);
    void setBulkWork(bool running);
public:
    // The copy progress window of a run over several contacts is up.
    bool bulkProgressShown() const { return copyProgress_ != nullptr; }
private:
    bool bulkStep(int percent, bool cardBound);
    void endBulk();
    // The deletes the user confirmed.
    void deleteContacts(const std::vector<const MEC_CONTACT_RECORD*>& contacts);
    void deleteGroup(std::uint32_t id);
    void treeItemChanged(QTreeWidgetItem* item, int column);

    TBL_pb& store_;
    TBLSet& limits_;
    PbScreensHost& host_;
    PbContactModel* model_;
    Editors editors_;
    SaveFileChooser chooseFile_;
    TFrmSel* picker_ = nullptr;
    std::vector<const MEC_CONTACT_RECORD*> clipboard_;
    int clipboardMode_ = Empty;
    bool online_ = false;
    bool simLoaded_ = false;
    bool searching_ = false;
    bool fillingTree_ = false;
    int cardState_ = 0;
    std::uint8_t storage_ = 2;
    std::uint32_t folderTag_ = 100;
    int sortColumn_ = 1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString savedCaption_;
    // While a bulk delete or paste runs, the SIM's list must stay: a card
    // state that arrives meanwhile waits for its end, and one that takes
    // the card away stops the run before its next contact.
    bool bulkRunning_ = false;
    bool cardWentDuringBulk_ = false;
    std::optional<int> stateAfterBulk_;
    std::unique_ptr<PbCopyProgress> copyProgress_;
    bool bulkWorkTold_ = false;  // what the main window was last told
    // The contacts a delete was asked for, as the clipboard knows them.
    std::vector<const MEC_CONTACT_RECORD*> removing_;
    PbRemoval removal_;
    PbPaste paste_;
    PbCardLoad simLoad_;
    std::unique_ptr<ProgressRun> loadProgress_;
    // False once the user cancelled a load: the SIM is read again when the
    // page shows next, not every ten seconds.
    bool retryLoad_ = true;
};
