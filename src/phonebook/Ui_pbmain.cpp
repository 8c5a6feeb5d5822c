/*
 * The phonebook's main page: a folder tree with a PC root and its groups, plus a SIM root once the
 * card is online and its contacts are read; a contact list for the chosen folder; and the buttons
 * and menus that act on the chosen rows. A change of tree node runs RefreshFolder, which takes the
 * storage from the node's root, fills the model from the store, then updates the counts and which
 * commands are enabled. Group changes go to the store first, then rebuildTree and RefreshFolder
 * run; rebuildTree sets fillingTree_ so that its own item changes start no refresh and no rename.
 * Contacts open, edit and show through the editors_ callbacks, and messages go through the host.
 * The clipboard is emptied wherever the records it may point at can change.
 */
#include "phonebook/Ui_pbmain.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"
#include "config/ResStringManager.h"
#include "phonebook/PbPaste.h"
#include "phonebook/Ui_pbcopytips.h"
#include "phonebook/Ui_pbsel.h"
#include "platform/WindowMessage.h"
#include "settings/Ui_progressbox.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include <cstring>
#include <map>
#include <utility>

namespace {
// Pixel layout: the tree sits on the left and ends at x 173, the search row and list start 10
// pixels further at x 183, and one row of buttons runs under the list at y 350.
constexpr int kTreeLeft = 10;
constexpr int kTreeTop = 10;
constexpr int kTreeWidth = 163;
constexpr int kTreeHeight = 330;
constexpr int kListLeft = 183;
constexpr int kSearchTop = 10;
constexpr int kListTop = 40;
constexpr int kListWidth = 545;
constexpr int kListHeight = 270;
constexpr int kButtonsTop = 350;
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 24;
// Each tree node keeps its folder tag in this role: a group's id, or one of the root tags.
constexpr int kTagRole = Qt::UserRole;
// The root tags are taken from PbPaste, so the tree and PbPaste::storageOfTag read the same
// numbers.
constexpr std::uint32_t kPcRoot = PbPaste::PcRootTag;
constexpr std::uint32_t kSimRoot = PbPaste::SimRootTag;
// Base of a new group's name; a number is added to it while the name is taken.
const char* const kDefaultGroupName = "my group";
// Most UTF-8 bytes a group name keeps when it is written into a group record.
constexpr std::size_t kGroupNameBytes = 32;

// The name cut to 32 bytes on a character boundary.
QByteArray groupNameBytes(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    // Names of 32 bytes or fewer come back whole.
    if (bytes.size() <= static_cast<qsizetype>(kGroupNameBytes))
        return bytes;
    qsizetype n = static_cast<qsizetype>(kGroupNameBytes);
    // Steps back while byte n is a UTF-8 continuation byte (10xxxxxx), so no character is split.
    // Example: 31 ASCII bytes and then a 3-byte character at bytes 31 to 33; byte 32 is a
    // continuation, byte 31 is a lead byte, so n stops at 31 and 31 bytes are kept.
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    return bytes.left(n);
}

} // namespace

// Controls come before menus, because buildMenus connects to LvContacts and rewires BtNewContact;
// setTexts needs both to exist.
TFrmContacts::TFrmContacts(TBL_pb& store, TBLSet& limits, PbScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), limits_(limits), host_(host), model_(new PbContactModel(store, this)), removal_(store),
      paste_(store, limits), simLoad_(store, limits)
{
    setObjectName(QStringLiteral("TFrmContacts"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    buildMenus();
    setTexts();
    applySkin();
    // A single-shot timer: each showing of the page arms one delayed SIM load at most.
    TimerLoadSIMData.setInterval(LoadSimMs);
    TimerLoadSIMData.setSingleShot(true);
    connect(&TimerLoadSIMData, &QTimer::timeout, this, &TFrmContacts::TimerLoadSIMDataTimer);
    // The page begins in the offline state, before it is first shown.
    goOnline(false);
}

TFrmContacts::~TFrmContacts() = default;

// Only the first "%s" is replaced; a pattern without one comes back as it is. Example: "Delete
// %s?" with "Friends" gives "Delete Friends?".
QString TFrmContacts::withText(QString pattern, const QString& text)
{
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    return at < 0 ? pattern : pattern.replace(at, 2, text);
}

void TFrmContacts::buildControls()
{
    TvPC = new QTreeWidget(this);
    TvPC->setObjectName(QStringLiteral("TvPC"));
    TvPC->setGeometry(kTreeLeft, kTreeTop, kTreeWidth, kTreeHeight);
    TvPC->setHeaderHidden(true);
    TvPC->setContextMenuPolicy(Qt::CustomContextMenu);
    // While rebuildTree sets the current node this does nothing; callers of rebuildTree run
    // RefreshFolder themselves afterwards.
    connect(TvPC, &QTreeWidget::currentItemChanged, this, [this] {
        if (!fillingTree_)
            RefreshFolder();
    });
    // Fires for inline renames but also for any setText on a node; treeItemChanged sorts these
    // out.
    connect(TvPC, &QTreeWidget::itemChanged, this, &TFrmContacts::treeItemChanged);

    EdSearchText = new QLineEdit(this);
    EdSearchText->setObjectName(QStringLiteral("EdSearchText"));
    EdSearchText->setGeometry(kListLeft, kSearchTop, 300, 24);
    EdSearchText->setMaxLength(SearchLimit);
    connect(EdSearchText, &QLineEdit::returnPressed, this, &TFrmContacts::BtSearchClick);
    // Any typing while search results are shown brings back the whole folder at once.
    connect(EdSearchText, &QLineEdit::textEdited, this, [this] {
        if (searching_)
            endSearch();
    });
    BtSearch = makeImButton(this, "BtSearch", {kListLeft + 308, kSearchTop, kButtonWidth, kButtonHeight});
    connect(BtSearch, &TImButton::clicked, this, &TFrmContacts::BtSearchClick);

    LvContacts = new QTreeView(this);
    LvContacts->setObjectName(QStringLiteral("LvContacts"));
    LvContacts->setGeometry(kListLeft, kListTop, kListWidth, kListHeight);
    LvContacts->setModel(model_);
    setUpReportView(*LvContacts);
    LvContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    model_->setSelection(LvContacts->selectionModel());
    QHeaderView* header = LvContacts->header();
    // One width in pixels per column, in header order.
    const int widths[pbrows::ColumnCount] = {24, 120, 118, 95, 95, 78};
    for (int column = 0; column < pbrows::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // Each click flips the order, even when a different column is clicked; column and order are
    // kept so that fillFolder sorts each refill the same way.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        sortColumn_ = column;
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        model_->sort(sortColumn_, sortOrder_);
    });
    // Each change of selection enables or disables the commands again.
    connect(LvContacts->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFrmContacts::updateCommands);
    connect(LvContacts, &QTreeView::doubleClicked, this, &TFrmContacts::BtEditContactClick);

    LbSumTips = new QLabel(this);
    LbSumTips->setObjectName(QStringLiteral("LbSumTips"));
    LbSumTips->setGeometry(kListLeft, kListTop + kListHeight + 4, 200, 20);
    LbStorageInfoPC = new QLabel(this);
    LbStorageInfoPC->setObjectName(QStringLiteral("LbStorageInfoPC"));
    LbStorageInfoPC->setGeometry(kTreeLeft, kTreeTop + kTreeHeight + 6, kTreeWidth, 20);
    LbStorageInfoSIM = new QLabel(this);
    LbStorageInfoSIM->setObjectName(QStringLiteral("LbStorageInfoSIM"));
    LbStorageInfoSIM->setGeometry(kTreeLeft, kTreeTop + kTreeHeight + 28, kTreeWidth, 20);

    // Column n is placed at 183 + n*91. Example: column 5 starts at x 638 and ends at 724, within
    // the list's right edge at 728.
    const auto button = [&](const char* name, int column, void (TFrmContacts::*handler)()) {
        TImButton* b = makeImButton(this, name, {kListLeft + column * (kButtonWidth + 5), kButtonsTop, kButtonWidth,
                                                 kButtonHeight});
        connect(b, &TImButton::clicked, this, handler);
        return b;
    };
    BtNewContact = button("BtNewContact", 0, &TFrmContacts::NewContactClick);
    BtEditContact = button("BtEditContact", 1, &TFrmContacts::BtEditContactClick);
    BtDeleteContact = button("BtDeleteContact", 2, &TFrmContacts::BtDeleteContactClick);
    BtViewContact = button("BtViewContact", 3, &TFrmContacts::BtViewContactClick);
    BtNewMessage = button("BtNewMessage", 4, &TFrmContacts::BtNewMessageClick);
    BtSaveContactAs = button("BtSaveContactAs", 5, &TFrmContacts::BtSaveContactAsClick);
}

void TFrmContacts::buildMenus()
{
    // Makes a named action with its handler; its text is set later in setTexts.
    const auto item = [this](QMenu* menu, const char* name, void (TFrmContacts::*handler)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    PMContactsMenu = new QMenu(this);
    MICopy = item(PMContactsMenu, "MICopy", &TFrmContacts::MICopyClick);
    MICut = item(PMContactsMenu, "MICut", &TFrmContacts::MICutClick);
    MIPaste = item(PMContactsMenu, "MIPaste", &TFrmContacts::MIPasteClick);
    MIDeleteContact = item(PMContactsMenu, "MIDeleteContact", &TFrmContacts::BtDeleteContactClick);
    MIEditContact = item(PMContactsMenu, "MIEditContact", &TFrmContacts::BtEditContactClick);
    MINewContact = item(PMContactsMenu, "MINewContact", &TFrmContacts::NewContactClick);
    // Select all and unselect all act on the view directly.
    MISelectAll = PMContactsMenu->addAction(QString(), LvContacts, &QTreeView::selectAll);
    MIUnSelectAll = PMContactsMenu->addAction(QString(), LvContacts, &QTreeView::clearSelection);
    MISaveContactAs = item(PMContactsMenu, "MISaveContactAs", &TFrmContacts::BtSaveContactAsClick);
    MINewMessage = item(PMContactsMenu, "MINewMessage", &TFrmContacts::BtNewMessageClick);
    connect(LvContacts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PMContactsMenu->popup(LvContacts->viewport()->mapToGlobal(at)); });

    PMGroupsMenu = new QMenu(this);
    // Only groups, which are nodes with a parent, can be renamed; the inline editor's result
    // arrives through itemChanged in treeItemChanged.
    MIRenameGroup = PMGroupsMenu->addAction(QString(), this, [this] {
        if (QTreeWidgetItem* node = TvPC->currentItem(); node && node->parent())
            TvPC->editItem(node);
    });
    MIDeleteGroup = item(PMGroupsMenu, "MIDeleteGroup", &TFrmContacts::MIDeleteGroupClick);
    MINewGroup = item(PMGroupsMenu, "MINewGroup", &TFrmContacts::MINewGroupClick);
    MINewMessageEx = item(PMGroupsMenu, "MINewMessageEx", &TFrmContacts::MINewMessageExClick);
    // Group items show only for group nodes, new group only for a node other than the SIM root,
    // and the message item for any node. The clicked node becomes current, which refreshes the
    // list, so the message item acts on that folder.
    connect(TvPC, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* node = TvPC->itemAt(at);
        const bool group = node && node->parent();
        const bool sim = node && node->data(0, kTagRole).toUInt() == kSimRoot;
        MIRenameGroup->setVisible(group);
        MIDeleteGroup->setVisible(group);
        MINewGroup->setVisible(node && !sim);
        MINewMessageEx->setVisible(node != nullptr);
        if (node)
            TvPC->setCurrentItem(node);
        PMGroupsMenu->popup(TvPC->viewport()->mapToGlobal(at));
    });

    PMNewEx = new QMenu(this);
    MINewContactEx = item(PMNewEx, "MINewContactEx", &TFrmContacts::NewContactClick);
    MINewGroupEx = item(PMNewEx, "MINewGroupEx", &TFrmContacts::MINewGroupClick);
    // buildControls wired this button to NewContactClick; that link is dropped here, and the
    // button instead pops PMNewEx under itself, whose first item runs NewContactClick.
    disconnect(BtNewContact, &TImButton::clicked, this, nullptr);
    connect(BtNewContact, &TImButton::clicked, this,
            [this] { PMNewEx->popup(BtNewContact->mapToGlobal(QPoint(0, BtNewContact->height()))); });
}

void TFrmContacts::setTexts()
{
    BtNewContact->setText(langText("STR_PB_STRING_NAME_NEW"));
    BtEditContact->setText(langText("STR_PB_STRING_NAME_EDIT"));
    BtDeleteContact->setText(langText("STR_PB_STRING_NAME_DELETE"));
    BtSaveContactAs->setText(langText("STR_PB_STRING_NAME_SAVE_AS"));
    BtNewMessage->setText(langText("STR_PB_STRING_NAME_NEW_SMS"));
    BtViewContact->setText(langText("STR_PB_STRING_NAME_VIEW"));
    BtSearch->setText(langText("STR_PB_STRING_NAME_SEARCH"));
    // Header texts in column order, matching the widths set in buildControls.
    model_->setHeaders({langText("STR_PB_STRING_NAME_NULL"), langText("STR_PB_STRING_NAME_NAME"),
                        langText("STR_PB_STRING_NAME_MOBILE"), langText("STR_PB_STRING_NAME_TEL"),
                        langText("STR_PB_STRING_NAME_TEL_1"), langText("STR_PB_STRING_NAME_GROUP")});
    // Every menu action gets its text here, including select all and unselect all, which were
    // created with none.
    const std::pair<QAction*, const char*> items[] = {
        {MICopy, "STR_PB_STRING_NAME_COPY"},
        {MICut, "STR_PB_STRING_NAME_CUT"},
        {MIPaste, "STR_PB_STRING_NAME_PASTE"},
        {MIDeleteContact, "STR_PB_STRING_NAME_DELETE"},
        {MIEditContact, "STR_PB_STRING_NAME_EDIT"},
        {MINewContact, "STR_PB_STRING_NAME_NEW"},
        {MISelectAll, "STR_PB_STRING_NAME_SELECT_ALL"},
        {MIUnSelectAll, "STR_PB_STRING_NAME_UN_SELECT_ALL"},
        {MISaveContactAs, "STR_PB_STRING_NAME_SAVE_AS"},
        {MINewMessage, "STR_PB_STRING_NAME_NEW_SMS"},
        {MIRenameGroup, "STR_PB_STRING_NAME_RENAME_GROUP"},
        {MIDeleteGroup, "STR_PB_STRING_NAME_DELETE_GROUP"},
        {MINewGroup, "STR_PB_STRING_NAME_NEW_GROUP"},
        {MINewMessageEx, "STR_PB_STRING_NAME_NEW_SMS"},
        {MINewContactEx, "STR_PB_STRING_NAME_NEW_CONTACT_EX"},
        {MINewGroupEx, "STR_PB_STRING_NAME_NEW_GROUP_EX"},
    };
    for (const auto& [action, key] : items)
        action->setText(langText(key));
}

void TFrmContacts::applySkin()
{
    // Held for the whole function, while all the skin entries below are applied.
    ScopedOthersSkin skin;
    applySkinTo(BtDeleteContact, "PBMAIN.BTDELETECONTACT");
    applySkinTo(BtEditContact, "PBMAIN.BTEDITCONTACT");
    applySkinTo(BtNewContact, "PBMAIN.BTNEWCONTACT");
    applySkinTo(BtNewMessage, "PBMAIN.BTNEWMESSAGE");
    applySkinTo(BtSaveContactAs, "PBMAIN.BTSAVECONTACTAS");
    applySkinTo(BtSearch, "PBMAIN.BTSEARCH");
    applySkinTo(BtViewContact, "PBMAIN.BTVIEWCONTACT");
    applySkinTo(LbStorageInfoPC, "PBMAIN.LBSTORAGEINFOPC");
    applySkinTo(LbStorageInfoSIM, "PBMAIN.LBSTORAGEINFOSIM");
    applySkinTo(LbSumTips, "PBMAIN.LBSUMTIPS");
}

bool TFrmContacts::event(QEvent* event)
{
    // Once the editor has closed, the phonebook caption is put back, but only while this page is
    // showing; the message is consumed either way.
    if (WindowMessage* message = WindowMessage::from(event); message && message->message() == EditorClosedMessage) {
        if (isVisible())
            host_.setCaption(langText("STR_PB_STRING_NAME_PHONEBOOK"));
        return true;
    }
    return QWidget::event(event);
}

void TFrmContacts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Kept so that hideEvent can put the host's caption back.
    savedCaption_ = host_.caption();
    host_.setCaption(langText("STR_PB_STRING_NAME_PHONEBOOK"));
    // Each showing starts with an empty clipboard.
    clipboard_.clear();
    clipboardMode_ = Empty;
    retryLoad_ = true;
    // A SIM load under way shows its progress; otherwise an online card whose SIM is still unread
    // arms the delayed load.
    if (simLoad_.running())
        showLoadProgress();
    else if (online_ && !simLoaded_)
        TimerLoadSIMData.start();
    // The list is read again at each showing.
    RefreshFolder();
}

void TFrmContacts::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    host_.setCaption(savedCaption_);
}

void TFrmContacts::setPicker(TFrmSel* picker)
{
    picker_ = picker;
    // The picker is told the online state at once; a null picker is allowed.
    if (picker_)
        picker_->setOnline(online_);
}

void TFrmContacts::PcStoreReloaded()
{
    // Nothing may point at the records that were read again.
    clipboard_.clear();
    clipboardMode_ = Empty;
    rebuildTree();
    RefreshFolder();
}

void TFrmContacts::rebuildTree()
{
    // While set, the tree's currentItemChanged and itemChanged handlers do nothing.
    fillingTree_ = true;
    TvPC->clear();
    // The PC root is always there; its groups become editable children.
    auto* pc = new QTreeWidgetItem(TvPC, {langText("STR_PB_STRING_NAME_PC")});
    pc->setData(0, kTagRole, kPcRoot);
    int count = 0;
    // A null table adds no groups; count is read only when the table is non-null.
    if (const MEC_GROUP_RECORD* groups = store_.GroupTable(pbstorage::Pc, &count)) {
        for (int i = 0; i < count; ++i) {
            auto* node = new QTreeWidgetItem(pc, {pbrows::field(groups[i].name, sizeof groups[i].name)});
            node->setData(0, kTagRole, groups[i].groupId);
            node->setFlags(node->flags() | Qt::ItemIsEditable);
        }
    }
    pc->setExpanded(true);
    QTreeWidgetItem* selected = pc;
    // The SIM root exists only when the card is online and the SIM is loaded, and it becomes
    // current when the SIM has room. Example: with capacity 250 and 250 contacts used, the PC root
    // stays current.
    if (online_ && simLoaded_) {
        auto* sim = new QTreeWidgetItem(TvPC, {langText("STR_PB_STRING_NAME_SIM")});
        sim->setData(0, kTagRole, kSimRoot);
        if (store_.ContactCount(pbstorage::Sim) < capacity(pbstorage::Sim))
            selected = sim;
    }
    TvPC->setCurrentItem(selected);
    fillingTree_ = false;
}

QTreeWidgetItem* TFrmContacts::folderItem(std::uint32_t tag) const
{
    // Walks every node depth first and returns the first one with the tag, or null when none has
    // it.
    QTreeWidgetItemIterator it(TvPC);
    for (; *it; ++it)
        if ((*it)->data(0, kTagRole).toUInt() == tag)
            return *it;
    return nullptr;
}

bool TFrmContacts::SelectFolder(std::uint32_t tag)
{
    QTreeWidgetItem* node = folderItem(tag);
    if (!node)
        return false;
    TvPC->setCurrentItem(node);
    RefreshFolder();
    return true;
}

std::uint32_t TFrmContacts::selectedTag() const
{
    const QTreeWidgetItem* node = TvPC->currentItem();
    // 0 stands for no current node.
    return node ? node->data(0, kTagRole).toUInt() : 0;
}

void TFrmContacts::RefreshFolder()
{
    // Any refresh ends a search.
    searching_ = false;
    const std::uint32_t tag = selectedTag();
    // With no node chosen the list is emptied.
    if (tag == 0) {
        model_->setRows({});
    } else {
        const QTreeWidgetItem* node = TvPC->currentItem();
        // The storage comes from the root: a group's parent, or the node itself when it is a root.
        const std::uint32_t rootTag = node->parent() ? node->parent()->data(0, kTagRole).toUInt() : tag;
        storage_ = PbPaste::storageOfTag(rootTag);
        folderTag_ = tag;
        fillFolder();
    }
    showCounts();
    updateCommands();
}

void TFrmContacts::fillFolder()
{
    // Group id to name for this storage, used for the list's group column.
    std::map<std::uint32_t, QString> groups;
    int count = 0;
    if (const MEC_GROUP_RECORD* table = store_.GroupTable(storage_, &count))
        for (int i = 0; i < count; ++i) {
            // A copy: the packed ids lie off their alignment, and the map
            // takes its key by reference.
            const std::uint32_t id = table[i].groupId;
            groups[id] = pbrows::field(table[i].name, sizeof table[i].name);
        }
    // A root folder lists all the storage's contacts, and a group lists only its members.
    const bool root = folderTag_ == kPcRoot || folderTag_ == kSimRoot || folderTag_ == PbPaste::CardRootTag;
    std::vector<PbContactModel::Row> rows;
    // A negative count reserves nothing.
    rows.reserve(static_cast<std::size_t>(std::max(store_.ContactCount(storage_), 0)));
    // Rows keep pointers to the store's records, which is why the clipboard is emptied whenever
    // the records are read again or removed.
    for (const MEC_CONTACT_RECORD* c = store_.FirstContact(storage_); c; c = store_.NextContact(storage_)) {
        if (!root && c->groupId != folderTag_)
            continue;
        const auto group = groups.find(c->groupId);
        rows.push_back({c, group == groups.end() ? QString() : group->second});
    }
    model_->setRows(std::move(rows));
    // Sorted again with the column and order kept from the last header click.
    model_->sort(sortColumn_, sortOrder_);
}

int TFrmContacts::capacity(std::uint8_t storage) const
{
    // A storage's capacity is read from its single-byte field limits.
    return limits_.FieldLimitsFor(storage, pblimit::KindSingleByte).entry[pblimit::Capacity];
}

QString TFrmContacts::storageLabel(std::uint8_t storage) const
{
    return langText(storage == pbstorage::Sim    ? "STR_PB_STRING_NAME_SIM"
                    : storage == pbstorage::Card ? "STR_PB_STRING_NAME_ME"
                                                 : "STR_PB_STRING_NAME_PC");
}

void TFrmContacts::showCounts()
{
    // "%d" becomes the number of rows shown, which after a search is the number of matches only.
    LbSumTips->setText(langText("STR_PB_STRING_NAME_THE_SUM_IS").replace(QLatin1String("%d"), QString::number(model_->rowCount())));
    const auto info = [this](std::uint8_t storage, int used, int room) {
        // The storage name goes into "%s", then the first "%d" takes the used count and the second
        // the capacity.
        QString text = withText(langText("STR_PB_STRING_NAME_THE_SUM_ISE"), storageLabel(storage));
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(used));
        text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(room));
        return text;
    };
    // The SIM line shows 0 and 0 unless the card is online and its SIM is loaded.
    const bool sim = online_ && simLoaded_;
    LbStorageInfoSIM->setText(info(pbstorage::Sim, sim ? store_.ContactCount(pbstorage::Sim) : 0,
                                   sim ? capacity(pbstorage::Sim) : 0));
    LbStorageInfoPC->setText(info(pbstorage::Pc, store_.ContactCount(pbstorage::Pc), capacity(pbstorage::Pc)));
}

std::vector<const MEC_CONTACT_RECORD*> TFrmContacts::checkedContacts() const
{
    QModelIndexList selected = LvContacts->selectionModel()->selectedRows();
    // Sorted by row, so contacts come in list order whatever the order in which they were clicked.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const MEC_CONTACT_RECORD*> contacts;
    for (const QModelIndex& index : selected)
        contacts.push_back(&model_->contact(index.row()));
    return contacts;
}

void TFrmContacts::updateCommands()
{
    const int selected = static_cast<int>(LvContacts->selectionModel()->selectedRows().size());
    // The enabled property is set alike on actions and buttons; edit and view need exactly one
    // row.
    for (QObject* one : {static_cast<QObject*>(MIEditContact), static_cast<QObject*>(BtEditContact),
                         static_cast<QObject*>(BtViewContact)})
        one->setProperty("enabled", selected == 1);
    // These commands need one or more chosen rows.
    for (QObject* some : {static_cast<QObject*>(MIDeleteContact), static_cast<QObject*>(BtDeleteContact),
                          static_cast<QObject*>(MISaveContactAs), static_cast<QObject*>(BtSaveContactAs),
                          static_cast<QObject*>(MICut), static_cast<QObject*>(MICopy),
                          static_cast<QObject*>(BtNewMessage), static_cast<QObject*>(MINewMessage)})
        some->setProperty("enabled", selected > 0);
    MISelectAll->setEnabled(model_->rowCount() > 0);
    MIUnSelectAll->setEnabled(model_->rowCount() > 0);
    // Paste is enabled for any non-empty clipboard, and shown only in the Copy and Cut modes.
    MIPaste->setEnabled(clipboardMode_ != Empty);
    MIPaste->setVisible(clipboardMode_ == Copy || clipboardMode_ == Cut);
    // A new group is not offered while the SIM root is current.
    MINewGroupEx->setVisible(selectedTag() != kSimRoot);
}

void TFrmContacts::BtSearchClick()
{
    const QString text = EdSearchText->text();
    // An empty list or empty search text does nothing.
    if (model_->rowCount() == 0 || text.isEmpty())
        return;
    // Filters the rows already in the model; searching_ lets the next keystroke bring back the
    // folder.
    model_->keepMatching(text);
    searching_ = true;
    showCounts();
    updateCommands();
}

void TFrmContacts::endSearch()
{
    RefreshFolder();
}

void TFrmContacts::NewContactWithNumber(const QString& number)
{
    MEC_CONTACT_RECORD preset{};
    // The number is cut to the field's size minus one, so the zero-filled preset keeps a
    // terminator. Example: a 40-byte field takes 39 bytes at most.
    const QByteArray bytes = number.toUtf8().left(static_cast<qsizetype>(sizeof preset.numbers[0].number) - 1);
    std::memcpy(preset.numbers[0].number, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Does nothing when no open callback is set.
    if (editors_.open)
        editors_.open(nullptr, &preset, online_);
}

void TFrmContacts::NewContactClick()
{
    if (editors_.open)
        editors_.open(nullptr, nullptr, online_);
}

void TFrmContacts::BtEditContactClick()
{
    const auto contacts = checkedContacts();
    // Only exactly one chosen contact opens; a double click also comes here.
    if (contacts.size() == 1 && editors_.open)
        editors_.open(contacts.front(), nullptr, false);
}

void TFrmContacts::BtViewContactClick()
{
    const auto contacts = checkedContacts();
    if (contacts.size() == 1 && editors_.view)
        editors_.view(*contacts.front());
}

void TFrmContacts::BtNewMessageClick()
{
    // The mobile numbers of the chosen contacts, in list order.
    const QString numbers = pbrows::mobileNumbers(checkedContacts());
    host_.writeMessage(numbers);
}

void TFrmContacts::MINewMessageExClick()
{
    const std::uint32_t tag = selectedTag();
    // Offline, only PC folders send; every row in the list is taken, not only the chosen ones.
    if (tag == 0 || (!online_ && PbPaste::storageOfTag(tag) != pbstorage::Pc))
        return;
    std::vector<const MEC_CONTACT_RECORD*> contacts;
    for (int row = 0; row < model_->rowCount(); ++row)
        contacts.push_back(&model_->contact(row));
    host_.writeMessage(pbrows::mobileNumbers(contacts));
}

void TFrmContacts::BtSaveContactAsClick()
{
    const auto contacts = checkedContacts();
    if (contacts.empty())
        return;
    // A chooseFile_ hook, when set, replaces the dialog; the filter is the first '|'-separated
    // section of its text.
    QString path = chooseFile_ ? chooseFile_(QStringLiteral("phonebook.txt"))
                               : QFileDialog::getSaveFileName(this, QString(), QStringLiteral("phonebook.txt"),
                                                              langText("PUB_SAVE_AS_FILE_FILTER_TEXT").section('|', 0, 0));
    if (path.isEmpty())
        return;
    // Example: "list" becomes "list.txt", and "list.csv" becomes "list.csv.txt".
    if (!path.endsWith(QLatin1String(".txt")))
        path += QLatin1String(".txt");
    QString text;
    // One line per contact, ended by CRLF, with the group name looked up in the contact's own
    // storage.
    for (const MEC_CONTACT_RECORD* contact : contacts)
        text += pbrows::textLine(*contact, groupName(contact->groupId, contact->storage)) + QStringLiteral("\r\n");
    QFile file(path);
    // A failure to open or write shows the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        ShowMessage(host_.mainWindow(), file.errorString(), MsgIcon::Warning);
}

QString TFrmContacts::groupName(std::uint32_t groupId, std::uint8_t storage) const
{
    MEC_GROUP_RECORD group{};
    group.recordSize = pbgroup::RecordSize;
    // Id 0 means no group; a store error also gives an empty name.
    if (groupId == 0 || store_.GroupName(groupId, storage, &group) != pbresult::Ok)
        return {};
    return pbrows::field(group.name, sizeof group.name);
}

void TFrmContacts::MINewGroupClick()
{
    QString name = QString::fromLatin1(kDefaultGroupName);
    int count = 0;
    const MEC_GROUP_RECORD* table = store_.GroupTable(pbstorage::Pc, &count);
    // Compares with the PC group names as they are shown.
    const auto taken = [&](const QString& candidate) {
        for (int i = 0; i < count; ++i)
            if (pbrows::field(table[i].name, sizeof table[i].name) == candidate)
                return true;
        return false;
    };
    // Takes the first free name of "my group", "my group 0", "my group 1" and so on. Example: with
    // "my group" and "my group 0" taken, the new group is "my group 1".
    for (int n = 0; taken(name); ++n)
        name = QStringLiteral("%1 %2").arg(QLatin1String(kDefaultGroupName)).arg(n);
    MEC_GROUP_RECORD group{};
    group.recordSize = pbgroup::RecordSize;
    group.storage = pbstorage::Pc;
    const QByteArray bytes = groupNameBytes(name);
    std::memcpy(group.name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The record goes by pointer; its groupId is read back below to find the new node.
    const std::uint16_t code = store_.AddGroup(&group);
    if (code == pbresult::GroupsFull) {
        ShowMessage(host_.mainWindow(), withText(langText("STR_PB_STRING_NAME_ERR_GROUP_IS_FULL"), storageLabel(pbstorage::Pc)),
                    MsgIcon::Warning);
        return;
    }
    if (code != pbresult::Ok)
        return;
    // The new group becomes current with its inline editor open; RefreshFolder follows because
    // rebuildTree refreshes nothing.
    rebuildTree();
    if (QTreeWidgetItem* node = folderItem(group.groupId)) {
        TvPC->setCurrentItem(node);
        TvPC->editItem(node);
    }
    RefreshFolder();
}

void TFrmContacts::treeItemChanged(QTreeWidgetItem* item, int)
{
    // Ignored while the tree is being filled, and for roots.
    if (fillingTree_ || !item->parent())
        return;
    const std::uint32_t id = item->data(0, kTagRole).toUInt();
    const QString old = groupName(id, pbstorage::Pc);
    // On refusal the old name goes back, with fillingTree_ set so that this handler does not run
    // again for its own setText.
    if (!RenameGroup(id, item->text(0))) {
        fillingTree_ = true;
        item->setText(0, old);
        fillingTree_ = false;
    }
}

bool TFrmContacts::RenameGroup(std::uint32_t groupId, const QString& name)
{
    // An empty name is refused with a warning.
    if (name.isEmpty()) {
        ShowMessage(host_.mainWindow(), langText("STR_PB_STRING_NAME_ERR_GROUP_NAME_CAN_NOT_BE_NULL"), MsgIcon::Warning);
        return false;
    }
    const QString old = groupName(groupId, pbstorage::Pc);
    // An unchanged name succeeds without a store call.
    if (name == old)
        return true;
    int count = 0;
    const MEC_GROUP_RECORD* table = store_.GroupTable(pbstorage::Pc, &count);
    // A name held by another PC group is refused.
    for (int i = 0; i < count; ++i)
        if (table[i].groupId != groupId && pbrows::field(table[i].name, sizeof table[i].name) == name) {
            ShowMessage(host_.mainWindow(), langText("STR_PB_STRING_NAME_GROUP_NAME_EXISTS_PLEASE_CHANGE_IT"),
                        MsgIcon::Warning);
            return false;
        }
    QByteArray bytes = name.toUtf8();
    // A name over 32 bytes is warned about, then cut on a character boundary and saved.
    if (bytes.size() > static_cast<qsizetype>(kGroupNameBytes)) {
        ShowMessage(host_.mainWindow(), langText("STR_PB_STRING_TOO_LONG"), MsgIcon::Information);
        bytes = groupNameBytes(name);
    }
    MEC_GROUP_RECORD group{};
    group.recordSize = pbgroup::RecordSize;
    group.groupId = groupId;
    group.storage = pbstorage::Pc;
    std::memcpy(group.name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (store_.RenameGroup(group) != pbresult::Ok)
        return false;
    // The tree is rebuilt and the renamed group chosen again; SelectFolder also refreshes the
    // list.
    rebuildTree();
    SelectFolder(groupId);
    return true;
}

void TFrmContacts::MIDeleteGroupClick()
{
    const QTreeWidgetItem* node = TvPC->currentItem();
    // A delete or paste under way walks the lists the group's removal changes.
    if (!node || bulkRunning_)
        return;
    // Roots cannot be deleted.
    if (!node->parent()) {
        ShowMessage(host_.mainWindow(), langText("STR_PB_STRING_NAME_ERR_NOT_GROUP_CAN_NOT_DELETE"), MsgIcon::Warning);
        return;
    }
    const std::uint32_t id = node->data(0, kTagRole).toUInt();
    // The answer comes later: the id is captured rather than the node, since the tree may be
    // rebuilt meanwhile, and the QPointer skips a page that is gone.
    Ask(host_.mainWindow(), withText(langText("STR_PB_STRING_NAME_DEL_GROUP_CONFIRM"), node->text(0)),
        MsgIcon::QuestionYesNo, [window = QPointer<TFrmContacts>(this), id](bool confirmed) {
            // A delete or paste may have begun while the question was up.
            if (window && confirmed && !window->bulkRunning_)
                window->deleteGroup(id);
        });
}

void TFrmContacts::deleteGroup(std::uint32_t id)
{
    // Members are removed only once the group itself has been removed.
    if (store_.RemoveGroup(id, pbstorage::Pc) != pbresult::Ok)
        return;
    // The group's contacts go with it.
    store_.RemoveGroupMembers(id, pbstorage::Pc);
    // The clipboard may point at removed contacts.
    clipboard_.clear();
    clipboardMode_ = Empty;
    rebuildTree();
    RefreshFolder();
}
