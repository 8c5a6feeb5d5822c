/*
 * Builds the profile list page and reads the names and the default from the profile store each
 * time the page is shown. The four buttons lead to the add and edit dialogs or straight to the
 * store. The list widget is the shared state: the dialogs read and change it through their page,
 * and hasSelection and selectedName decide which record a button acts on. readList marks the page
 * damaged when the store answers anything but Ok, and every button then stays disabled until a
 * later read succeeds.
 */
#include "dataconn/Ui_set_netsub.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "dataconn/ProfileMessages.h"
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_set_netpopeditform.h"
#include "dataconn/Ui_set_netpopform.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/MakeWidget.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <QLineEdit>
#include <QListWidget>

namespace {
constexpr int kButtonLeft = 340;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 10;

// A function-local static exists from its first use. It is empty by default, and then runDialog
// opens dialogs itself.
ProfileDialogRunner& dialogRunner()
{
    static ProfileDialogRunner runner;
    return runner;
}

// The buttons share one left edge and grow only to the right. A caption 70 px wide plus 2 * 10
// padding gives 90, wider than 72. A 40 px caption gives 60, so the width stays 72.
TImButton* makeButton(QWidget* parent, const char* name, const char* key, int top)
{
    auto* button = makeWidget<TImButton>(parent, name, {kButtonLeft, top, kButtonWidth, kButtonHeight});
    button->setText(langText(key));
    // A language's longer caption widens its button rather than being cut.
    const int fitting = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonPadding;
    button->resize(std::max(kButtonWidth, fitting), kButtonHeight);
    return button;
}
} // namespace

// The runner is one static, so setting it affects the dialogs of every page.
void setProfileDialogRunner(ProfileDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

TSet_netsub::TSet_netsub(ProfileStore& store, ProfilePageHost* host, QWidget* parent)
    : QWidget(parent), store_(store), host_(host)
{
    setObjectName(QStringLiteral("TSet_netsub"));
    setGeometry(Left, Top, Width, Height);

    BkImage = makeWidget<TYbBackImage>(this, "BkImage", {0, 0, Width, Height});
    TitleImage = makeWidget<TYbBackImage>(this, "TitleImage", {0, 0, Width, 32});
    Label_UserCFG = makeWidget<QLabel>(TitleImage, "Label_UserCFG", {12, 8, 300, 16});
    Label_UserCFG->setText(langText("SET_LAB_STR_USERCONFIGFILE"));
    Label_FileName = makeWidget<QLabel>(this, "Label_FileName", {20, 44, 300, 16});
    Label_FileName->setText(langText("SET_LAB_STR_FILENAME"));
    ListBoxFileName = makeWidget<QListWidget>(this, "ListBoxFileName", {20, 64, 300, 250});
    // Each button acts on exactly one record, so at most one row can be selected.
    ListBoxFileName->setSelectionMode(QAbstractItemView::SingleSelection);
    Label_Default = makeWidget<QLabel>(this, "Label_Default", {20, 328, 120, 20});
    Label_Default->setText(langText("SET_LAB_STR_DEFAULTCONFIGFILE"));
    Edit_Default = makeWidget<QLineEdit>(this, "Edit_Default", {140, 328, 180, 20});
    // The default changes only through DefaultButton or through an edit of the default profile.
    Edit_Default->setReadOnly(true);
    // The buttons start level with the list's top edge and are 32 px apart.
    AddButton = makeButton(this, "AddButton", "SET_BTN_STR_ADD", 64);
    EditButton = makeButton(this, "EditButton", "SET_BTN_STR_EDIT", 96);
    DeleteButton = makeButton(this, "DeleteButton", "SET_BTN_STR_DELETE", 128);
    DefaultButton = makeButton(this, "DefaultButton", "SET_BTN_STR_SETDEFAULT", 160);

    // A mouse click makes the row current before it selects it: the buttons
    // follow the selection, whichever way it came.
    connect(ListBoxFileName, &QListWidget::itemSelectionChanged, this, &TSet_netsub::ListBoxFileNameClick);
    connect(AddButton, &TImButton::clicked, this, &TSet_netsub::AddButtonClick);
    connect(EditButton, &TImButton::clicked, this, &TSet_netsub::EditButtonClick);
    connect(DeleteButton, &TImButton::clicked, this, &TSet_netsub::DeleteButtonClick);
    connect(DefaultButton, &TImButton::clicked, this, &TSet_netsub::DefaultButtonClick);
    applySkin();
}

void TSet_netsub::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BkImage, "SETNETCONFIG.BKIMAGE");
    applySkinTo(TitleImage, "SETNETCONFIG.TITLEIMAGE");
    applySkinTo(Label_FileName, "SETNETCONFIG.LABEL_FILENAME");
    applySkinTo(Label_Default, "SETNETCONFIG.LABEL_DEFAULT");
    applySkinTo(Label_UserCFG, "SETNETCONFIG.LABEL_USERCFG");
    applySkinTo(AddButton, "SETNETCONFIG.BTADD");
    applySkinTo(EditButton, "SETNETCONFIG.BTEDIT");
    applySkinTo(DeleteButton, "SETNETCONFIG.BTDELETE");
    applySkinTo(DefaultButton, "SETNETCONFIG.BTDEFAULT");
}

void TSet_netsub::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TSet_netsub::FormShow()
{
    // Without a host, the caption and the menu mark are skipped; the list is still read.
    if (host_) {
        host_->settingsPageShown(ProfilesPage);
        host_->setCaption(langText("SET_MSG_STR_CONFIG_FILESETING"));
    }
    // readList has already shown its warning, and the default is then not read.
    if (!readList())
        return;
    DialProfile current{};
    // On a failed read, Edit_Default keeps the text it had before.
    if (store_.readDefaultFile(&current) != ProfileResult::Ok) {
        ShowMessage(this, langText("SET_MSG_STR_OPENDEFAULTCONFIGERROR"), MsgIcon::Warning);
        return;
    }
    Edit_Default->setText(profileText(current.Name));
}

bool TSet_netsub::readList()
{
    QStringList names;
    const ProfileResult result = store_.listProfiles(&names);
    // An unopenable file returns before the list is touched, so the old entries stay. Any other
    // non-Ok result still shows the names that were read.
    if (result == ProfileResult::CannotOpen) {
        ShowMessage(this, langText("SET_MSG_STR_OPENCONFIGERROR"), MsgIcon::Warning);
        return false;
    }
    // The list mirrors the file: entry i is record i, and no entry outlives
    // its record.
    const QString selected = selectedName();
    ListBoxFileName->clear();
    ListBoxFileName->addItems(names);
    const QList<QListWidgetItem*> again = ListBoxFileName->findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && !again.isEmpty())
        ListBoxFileName->setCurrentItem(again.first());
    // A file that is not whole records offers no change: a save would lose
    // the bytes after the break.
    damaged_ = result != ProfileResult::Ok;
    // A good read enables all four buttons again, and ListBoxFileNameClick then sets Delete and
    // the Edit caption for the selection.
    for (TImButton* button : {AddButton, EditButton, DeleteButton, DefaultButton})
        button->setEnabled(!damaged_);
    if (damaged_) {
        ShowMessage(this, langText("SET_MSG_STR_OPENCONFIGERROR"), MsgIcon::Warning);
        return false;
    }
    ListBoxFileNameClick();
    return true;
}

bool TSet_netsub::hasSelection() const
{
    // A row can be current without being selected, so the selection state is checked as well.
    return ListBoxFileName->currentRow() >= 0 && ListBoxFileName->currentItem()
           && ListBoxFileName->currentItem()->isSelected();
}

QString TSet_netsub::selectedName() const
{
    return hasSelection() ? ListBoxFileName->currentItem()->text() : QString();
}

void TSet_netsub::ListBoxFileNameClick()
{
    // While damaged, the buttons are already off. With nothing selected, they keep their last
    // state.
    if (damaged_ || !hasSelection())
        return;
    // Entry 0 is the built-in profile: it can be viewed, not changed.
    const bool builtIn = ListBoxFileName->currentRow() == 0;
    DeleteButton->setEnabled(!builtIn);
    // EditButtonClick makes the same row-0 test to open the dialog view-only.
    EditButton->setText(langText(builtIn ? "SET_BTN_STR_VIEW" : "SET_BTN_STR_EDIT"));
}

void TSet_netsub::runDialog(QDialog* dialog)
{
    // The runner is called synchronously and its result is ignored; the dialog is deleted right
    // after it returns.
    if (dialogRunner()) {
        dialogRunner()(*dialog);
        delete dialog;
        return;
    }
    // Window-modal without a loop of its own: the dialog does its work on
    // OK and goes when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so this method ends before the user answers.
    dialog->open();
}

void TSet_netsub::AddButtonClick()
{
    // The top-level window is the parent, so the dialog is modal to the whole window.
    runDialog(new TSet_netpopform(*this, window()));
}

void TSet_netsub::EditButtonClick()
{
    if (!hasSelection()) {
        ShowMessage(this, langText("SET_MSG_STR_FIRSTOPTIONFILE"), MsgIcon::Information);
        return;
    }
    DialProfile loaded{};
    // The record comes from the store by name, and the dialog keeps it as the record its OK
    // replaces.
    if (const ProfileResult found = store_.findProfile(selectedName(), &loaded); found != ProfileResult::Ok) {
        ShowMessage(this, langText(profileResultMessageKey(found)), MsgIcon::Warning);
        return;
    }
    auto* dialog = new TSet_netpopeditform(*this, window());
    dialog->loadProfile(loaded);
    dialog->setViewOnly(ListBoxFileName->currentRow() == 0);
    runDialog(dialog);
}

void TSet_netsub::DeleteButtonClick()
{
    if (!hasSelection()) {
        ShowMessage(this, langText("SET_MSG_STR_FIRSTOPTIONFILE"), MsgIcon::Information);
        return;
    }
    const QString name = selectedName();
    // The built-in profile is refused before the store is asked.
    if (ListBoxFileName->currentRow() == 0 || store_.isDefault(name)) {
        ShowMessage(this, langText("SET_MSG_STR_CANNOTDELETEFILE"), MsgIcon::Warning);
        return;
    }
    // Ask answers later, so the page is held through a QPointer in case it is destroyed first. The
    // name is captured when asked, so a later change of selection does not change what is deleted.
    Ask(this, langText("SET_DEL_PROFILE_STR"), MsgIcon::Question, [page = QPointer<TSet_netsub>(this), name](bool confirmed) {
        if (page && confirmed)
            page->deleteProfile(name);
    });
}

void TSet_netsub::deleteProfile(const QString& name)
{
    if (const ProfileResult deleted = store_.deleteProfile(name); deleted != ProfileResult::Ok) {
        ShowMessage(this, langText(profileResultMessageKey(deleted)), MsgIcon::Warning);
        return;
    }
    // The list is read again from the store instead of removing one entry, so entry i stays record
    // i.
    readList();
}

void TSet_netsub::DefaultButtonClick()
{
    if (!hasSelection()) {
        ShowMessage(this, langText("SET_MSG_STR_FIRSTOPTIONFILE"), MsgIcon::Information);
        return;
    }
    const QString name = selectedName();
    // Any failure is reported with the general configuration error, not the store's specific
    // result.
    if (store_.setDefaultProfile(name) != ProfileResult::Ok) {
        ShowMessage(this, langText("SET_MSG_STR_OPENCONFIGERROR"), MsgIcon::Warning);
        return;
    }
    Edit_Default->setText(name);
    pushDefaultIfReady();
}

void TSet_netsub::pushDefaultIfReady()
{
    if (host_ && host_->cardReady())
        host_->pushDefaultProfile(store_.defaultProfile());
}
