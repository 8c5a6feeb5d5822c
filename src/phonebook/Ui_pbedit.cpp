/*
 * Builds the contact editor page and runs one editing visit from open to save. OpenNew and
 * OpenEdit both go through open, which copies the record into working_, fills the group box, shows
 * the fields and then applies the storage's field plan. Key filters and edit handlers keep the
 * name, the numbers and a SIM e-mail within the limits TBLSet reports, putting back remembered
 * text when a change is refused. BtOKClick builds the record and asks the store to add or update
 * it; saveEnded refreshes list and host, and touches the editor only while visit_ still matches
 * the save's visit.
 */
#include "phonebook/Ui_pbedit.h"

#include "app/Ui_messagebox.h"
#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"
#include "config/ResStringManager.h"
#include "phonebook/PbContactRows.h"
#include "phonebook/PbEditRules.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cstring>
#include <string>

namespace {

// Layout in pixels: the left picture spans 0 to 173 and the form starts at 183. Label, star and
// field columns follow one another, e.g. kLabelLeft 193, kStarLeft 193 + 110 = 303, kFieldLeft 303
// + 14 = 317.
constexpr int kLeftWidth = 173;
constexpr int kLeft = 183;
constexpr int kWidth = 567;
constexpr int kTitleHeight = 32;
constexpr int kRowsTop = 44;
constexpr int kRowHeight = 28;
constexpr int kLabelLeft = kLeft + 10;
constexpr int kLabelWidth = 110;
constexpr int kStarLeft = kLabelLeft + kLabelWidth;
constexpr int kFieldLeft = kStarLeft + 14;
constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 22;
constexpr int kButtonsTop = 350;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 24;
// A max length that cuts nothing, used by showRecord before the storage limits apply; 32767 is
// also QLineEdit's default maximum.
constexpr int kUnbounded = 32767;

// Rectangle of form row row: rows start at y 44 and lie 28 apart, each 22 high, so row 3 sits at y
// 128.
QRect rowPlace(int row, int left, int width)
{
    return {left, kRowsTop + row * kRowHeight, width, kFieldHeight};
}

// The character a key types, as the name and number checks see it: 0 when
// it types none (a caret move, a modifier alone), control codes for Ctrl
// and a letter (Ctrl+V 22), 8 for backspace.
char32_t typedCode(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Backspace)
        return 8;
    // Ctrl with a letter maps A..Z to 1..26, so Ctrl+C gives 3 and Ctrl+X 24, whatever text the
    // event carries.
    if (key.modifiers().testFlag(Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return static_cast<char32_t>(key.key() - Qt::Key_A + 1);
    // Only the first code point counts; empty text or a non-printable one such as a tab gives 0.
    const QList<uint> characters = key.text().toUcs4();
    if (characters.isEmpty() || !QChar::isPrint(characters.front()))
        return 0;
    return characters.front();
}

std::string allowedNumberCharacters(TBLSet& limits)
{
    // A zeroed 32-byte buffer: strnlen stops at the first zero or at 32, so a list filling the
    // buffer without a terminator still yields at most 32 characters, and nothing written yields
    // an empty string.
    char characters[32] = {};
    limits.NumberCharacters(characters);
    return std::string(characters, strnlen(characters, sizeof characters));
}

} // namespace

TFmEditPB::TFmEditPB(TBL_pb& store, TBLSet& limits, PbScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), limits_(limits), host_(host)
{
    setObjectName(QStringLiteral("TFmEditPB"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    // buildControls comes first because setTexts and applySkin reach the widgets it creates; the
    // PC storage set below holds until open replaces working_.
    buildControls();
    setTexts();
    applySkin();
    working_.storage = pbstorage::Pc;
    RBPC->setChecked(true);
}

void TFmEditPB::buildControls()
{
    PbEditBkImage = new TYbBackImage(this);
    PbEditBkImage->setObjectName(QStringLiteral("PbEditBkImage"));
    PbEditBkImage->setGeometry(kLeft, kTitleHeight, kWidth, Height - kTitleHeight);
    LeftImage = new TImage(this);
    LeftImage->setObjectName(QStringLiteral("LeftImage"));
    LeftImage->setGeometry(0, 0, kLeftWidth, Height);
    ImageTitle = new TYbBackImage(this);
    ImageTitle->setObjectName(QStringLiteral("ImageTitle"));
    ImageTitle->setGeometry(kLeft, 0, kWidth, kTitleHeight);

    const auto label = [this](const char* name, QRect place) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    const auto edit = [this](const char* name, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(rowPlace(row, kFieldLeft, kFieldWidth));
        // Every field starts with 20 characters; name, e-mail, URL and note get their own caps
        // below, and showRecord and applyLimits replace all of them on each open.
        e->setMaxLength(20);
        return e;
    };
    const auto radio = [this](const char* name, int left) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(rowPlace(0, left, 20));
        return r;
    };

    LbStaticLoaction = label("LbStaticLoaction", rowPlace(0, kLabelLeft, kLabelWidth));
    RBPC = radio("RBPC", kFieldLeft);
    PCLoaction = label("PCLoaction", rowPlace(0, kFieldLeft + 22, 80));
    RBSIM = radio("RBSIM", kFieldLeft + 110);
    SimLocation = label("SimLocation", rowPlace(0, kFieldLeft + 132, 80));
    RBME = radio("RBME", kFieldLeft + 220);
    // The card button is hidden, yet open still checks it for card records and BtOKClick still
    // reads it to pick the storage.
    RBME->hide();
    connect(RBPC, &QRadioButton::clicked, this, &TFmEditPB::RBPCClick);
    connect(RBME, &QRadioButton::clicked, this, &TFmEditPB::RBMEClick);
    connect(RBSIM, &QRadioButton::clicked, this, &TFmEditPB::RBSIMClick);

    LbStaticName = label("LbStaticName", rowPlace(1, kLabelLeft, kLabelWidth));
    EdName = edit("EdName", 1);
    EdName->setMaxLength(12);
    // The filter vets each key press before the line edit acts on it; textChanged then checks
    // whole texts, which also covers pastes and programmatic changes.
    EdName->installEventFilter(this);
    connect(EdName, &QLineEdit::textChanged, this, &TFmEditPB::nameChanged);

    LbStaticGroup = label("LbStaticGroup", rowPlace(2, kLabelLeft, kLabelWidth));
    // A list to choose from: nothing is typed into it.
    CbGroup = new QComboBox(this);
    CbGroup->setObjectName(QStringLiteral("CbGroup"));
    CbGroup->setGeometry(rowPlace(2, kFieldLeft, kFieldWidth));
    CbGroup->setEditable(false);

    LbStaticMobile = label("LbStaticMobile", rowPlace(3, kLabelLeft, kLabelWidth));
    EdPhoneNumber = edit("EdPhoneNumber", 3);
    LbStaticHomePhone = label("LbStaticHomePhone", rowPlace(4, kLabelLeft, kLabelWidth));
    EdHomePhone = edit("EdHomePhone", 4);
    LbStaticPhoneEx1 = label("LbStaticPhoneEx1", rowPlace(5, kLabelLeft, kLabelWidth));
    EdPhoneEx1 = edit("EdPhoneEx1", 5);
    LbStaticEmail = label("LbStaticEmail", rowPlace(6, kLabelLeft, kLabelWidth));
    EdEmail = edit("EdEmail", 6);
    EdEmail->setMaxLength(50);
    // textEdited fires only for user edits, so the setText calls in emailEdited and applyLimits do
    // not run the check again.
    connect(EdEmail, &QLineEdit::textEdited, this, &TFmEditPB::emailEdited);

    // Fields the page does not show; they carry what the record holds.
    LbStaticPhoneEx2 = label("LbStaticPhoneEx2", rowPlace(7, kLabelLeft, kLabelWidth));
    EdPhoneEx2 = edit("EdPhoneEx2", 7);
    LbStaticPhoneEx3 = label("LbStaticPhoneEx3", rowPlace(8, kLabelLeft, kLabelWidth));
    EdPhoneEx3 = edit("EdPhoneEx3", 8);
    LbStaticURL = label("LbStaticURL", rowPlace(9, kLabelLeft, kLabelWidth));
    EdURL = edit("EdURL", 9);
    EdURL->setMaxLength(50);
    LbStaticNote = label("LbStaticNote", rowPlace(10, kLabelLeft, kLabelWidth));
    EdNote = edit("EdNote", 10);
    EdNote->setMaxLength(100);
    for (QWidget* hidden : std::initializer_list<QWidget*>{LbStaticPhoneEx2, EdPhoneEx2, LbStaticPhoneEx3, EdPhoneEx3,
                                                           LbStaticURL, EdURL, LbStaticNote, EdNote})
        hidden->hide();

    // The order is the record's number slots: index k is filled from pbrows::numberText in
    // showRecord and read into fields.numbers[k] in BtOKClick.
    numberFields_ = {EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdPhoneEx2, EdPhoneEx3};
    for (QLineEdit* field : numberFields_) {
        // With input methods off, typed characters come as key presses, which the filter vets.
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
        field->installEventFilter(this);
        // Only user edits reach this: restoring remembered text with setText does not come back
        // here.
        connect(field, &QLineEdit::textEdited, this, [this, field] { numberEdited(field); });
    }

    // The marks of the fields a contact must have.
    const auto star = [&](const char* name, int row) {
        QLabel* mark = label(name, rowPlace(row, kStarLeft, 14));
        mark->setText(QStringLiteral("* "));
        QPalette red = mark->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        mark->setPalette(red);
        return mark;
    };
    LbStarName = star("LbStarName", 1);
    LbStarMobile = star("LbStarMobile", 3);

    BtOK = makeImButton(this, "BtOK", {kFieldLeft, kButtonsTop, kButtonWidth, kButtonHeight});
    BtCancel = makeImButton(this, "BtCancel", {kFieldLeft + kButtonWidth + 12, kButtonsTop, kButtonWidth, kButtonHeight});
    connect(BtOK, &TImButton::clicked, this, &TFmEditPB::BtOKClick);
    connect(BtCancel, &TImButton::clicked, this, &TFmEditPB::BtCancelClick);
    BtSave = makeImButton(this, "BtSave", {kFieldLeft + 2 * (kButtonWidth + 12), kButtonsTop, kButtonWidth, kButtonHeight});
    BtClose = makeImButton(this, "BtClose", {kFieldLeft + 3 * (kButtonWidth + 12), kButtonsTop, kButtonWidth, kButtonHeight});
    // Built and labelled but hidden and disabled, so neither can be clicked.
    for (TImButton* unused : {BtSave, BtClose}) {
        unused->hide();
        unused->setEnabled(false);
    }
}

void TFmEditPB::setTexts()
{
    BtOK->setText(langText("STR_PB_STRING_NAME_OK"));
    BtCancel->setText(langText("STR_PB_STRING_NAME_CANCEL"));
    BtSave->setText(langText("STR_PB_STRING_NAME_SAVE"));
    BtClose->setText(langText("STR_PB_STRING_NAME_CLOSE"));
    LbStaticLoaction->setText(langText("STR_PB_STRING_NAME_LOCATION"));
    LbStaticName->setText(langText("STR_PB_STRING_NAME_NAME"));
    LbStaticGroup->setText(langText("STR_PB_STRING_NAME_GROUP"));
    LbStaticMobile->setText(langText("STR_PB_STRING_NAME_MOBILE"));
    LbStaticHomePhone->setText(langText("STR_PB_STRING_NAME_TEL"));
    LbStaticPhoneEx1->setText(langText("STR_PB_STRING_NAME_TEL_1"));
    LbStaticEmail->setText(langText("STR_PB_STRING_NAME_EMAIL"));
    LbStaticURL->setText(langText("STR_PB_STRING_NAME_URL"));
    LbStaticNote->setText(langText("STR_PB_STRING_NAME_NOTE"));
    SimLocation->setText(langText("STR_PB_STRING_NAME_SIM"));
    PCLoaction->setText(langText("STR_PB_STRING_NAME_PC"));
}

void TFmEditPB::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BtCancel, "PBEDIT.BTCANCEL");
    applySkinTo(BtOK, "PBEDIT.BTOK");
    applySkinTo(ImageTitle, "PBEDIT.IMAGETITLE");
    applySkinTo(LeftImage, "PBEDIT.LEFTIMAGE");
    applySkinTo(PbEditBkImage, "PBEDIT.PBEDITBKIMAGE");
    applySkinTo(LbStaticEmail, "PBEDIT.LBSTATICEMAIL");
    applySkinTo(LbStaticGroup, "PBEDIT.LBSTATICGROUP");
    applySkinTo(LbStaticHomePhone, "PBEDIT.LBSTATICHOMEPHONE");
    applySkinTo(LbStaticLoaction, "PBEDIT.LBSTATICLOACTION");
    applySkinTo(LbStaticMobile, "PBEDIT.LBSTATICMOBILE");
    applySkinTo(LbStaticName, "PBEDIT.LBSTATICNAME");
    applySkinTo(LbStaticNote, "PBEDIT.LBSTATICNOTE");
    applySkinTo(LbStaticPhoneEx1, "PBEDIT.LBSTATICPHONEEX1");
    applySkinTo(LbStaticPhoneEx2, "PBEDIT.LBSTATICPHONEEX2");
    applySkinTo(LbStaticPhoneEx3, "PBEDIT.LBSTATICPHONEEX3");
    applySkinTo(LbStaticURL, "PBEDIT.LBSTATICURL");
    applySkinTo(RBME, "PBEDIT.RBME");
    applySkinTo(RBPC, "PBEDIT.RBPC");
    applySkinTo(RBSIM, "PBEDIT.RBSIM");
    applySkinTo(PCLoaction, "PBEDIT.PCLoaction");
    applySkinTo(SimLocation, "PBEDIT.SimLocation");
}

QString TFmEditPB::caption() const
{
    return langText(editing_ ? "STR_PB_STRING_NAME_EDIT_CONTACT" : "STR_PB_STRING_NAME_NEW_CONTACT");
}

void TFmEditPB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host's caption is saved on each show and given back on hide, so the editor's title lasts
    // only while the page is visible.
    savedCaption_ = host_.caption();
    host_.setCaption(caption());
}

void TFmEditPB::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    host_.setCaption(savedCaption_);
}

void TFmEditPB::OpenEdit(const MEC_CONTACT_RECORD& contact)
{
    open(contact, true, false);
}

void TFmEditPB::OpenNew(const MEC_CONTACT_RECORD* preset, bool fromList, bool storagesEnabled)
{
    MEC_CONTACT_RECORD record = preset ? *preset : MEC_CONTACT_RECORD{};
    // Storage and group come from the shown list only when fromList is set and a list is attached;
    // otherwise PC with group 0, whatever the preset held. A list showing the SIM root gives
    // storage 0 and tag 300.
    const bool listed = fromList && list_;
    record.storage = listed ? list_->shownStorage() : pbstorage::Pc;
    record.groupId = listed ? list_->shownFolderTag() : 0;
    open(record, false, storagesEnabled);
}

void TFmEditPB::open(const MEC_CONTACT_RECORD& record, bool editing, bool storagesEnabled)
{
    // A save of the last visit still under way answers into nothing here.
    ++visit_;
    saving_ = false;
    working_ = record;
    // An unknown storage falls back to PC before the groups and limits are read for it.
    if (!isValidPbStorage(working_.storage))
        working_.storage = pbstorage::Pc;
    editing_ = editing;
    fillGroups();
    RBPC->setChecked(working_.storage == pbstorage::Pc);
    RBME->setChecked(working_.storage == pbstorage::Card);
    RBSIM->setChecked(working_.storage == pbstorage::Sim);
    showRecord();
    // A contact never changes storage here.
    setStoragesEnabled(!editing && storagesEnabled);
    // applyLimits cuts the fields showRecord filled and snapshots the number and e-mail texts the
    // refusal handlers restore, so it must follow showRecord.
    applyLimits();
    host_.showPage(this);
    // A page already visible gets no new show event, so the caption, new or edit, is set here as
    // well.
    if (isVisible())
        host_.setCaption(caption());
}

void TFmEditPB::showRecord()
{
    // The limits of the storage come after: nothing is cut by the last one's.
    for (QLineEdit* field : {EdName, EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdPhoneEx2, EdPhoneEx3, EdEmail, EdURL, EdNote})
        field->setMaxLength(kUnbounded);
    EdName->setText(pbrows::field(working_.name, sizeof working_.name));
    for (std::size_t k = 0; k < numberFields_.size(); ++k)
        numberFields_[k]->setText(pbrows::numberText(working_, static_cast<int>(k)));
    EdNote->setText(pbrows::field(working_.note, sizeof working_.note));
    EdEmail->setText(pbrows::field(working_.email, sizeof working_.email));
    EdURL->setText(pbrows::field(working_.web, sizeof working_.web));
    lastEmail_ = EdEmail->text();
}

void TFmEditPB::RBPCClick()
{
    RBPC->setChecked(true);
    chooseStorage(pbstorage::Pc);
}

void TFmEditPB::RBMEClick()
{
    RBME->setChecked(true);
    chooseStorage(pbstorage::Card);
}

void TFmEditPB::RBSIMClick()
{
    RBSIM->setChecked(true);
    chooseStorage(pbstorage::Sim);
}

void TFmEditPB::chooseStorage(std::uint8_t storage)
{
    working_.storage = storage;
    // The groups first: the SIM's limits then leave its box empty.
    fillGroups();
    applyLimits();
}

void TFmEditPB::fillGroups()
{
    CbGroup->clear();
    int count = 0;
    // A null table leaves the box empty; each item carries its group id as data, which
    // chosenGroupId reads back.
    if (const MEC_GROUP_RECORD* table = store_.GroupTable(working_.storage, &count))
        for (int i = 0; i < count; ++i)
            CbGroup->addItem(pbrows::field(table[i].name, sizeof table[i].name), table[i].groupId);
    // An id not in the box gives index -1, so no group is chosen and chosenGroupId returns 0.
    CbGroup->setCurrentIndex(CbGroup->findData(working_.groupId));
}

void TFmEditPB::applyLimits()
{
    using namespace pbfield;
    const PbFieldPlan plan =
        PbEditRules::planFor(working_.storage, limits_.FieldLimitsFor(working_.storage, pblimit::KindSingleByte));
    const std::pair<int, QLineEdit*> fields[] = {
        {Name, EdName},         {Mobile, EdPhoneNumber}, {Home, EdHomePhone}, {PhoneEx1, EdPhoneEx1},
        {PhoneEx2, EdPhoneEx2}, {PhoneEx3, EdPhoneEx3},  {Email, EdEmail},    {Url, EdURL},
        {Note, EdNote},
    };
    // Disabled fields are cleared by setFieldEnabled; an enabled one has its text cut with
    // cutToLength before setMaxLength, so the cap never meets a longer text.
    for (const auto& [bit, field] : fields) {
        setFieldEnabled(field, plan.enabled(bit));
        if (!plan.enabled(bit))
            continue;
        const int length = plan.lengthOf(bit);
        field->setText(PbEditRules::cutToLength(field->text(), length));
        field->setMaxLength(length);
    }
    const bool groups = plan.enabled(Group);
    // A storage without groups leaves the box empty, so chosenGroupId gives 0 on save.
    if (!groups)
        CbGroup->clear();
    CbGroup->setEnabled(groups);
    // The cut texts become the ones the number handlers fall back to.
    for (QLineEdit* field : numberFields_)
        rememberedNumbers_[field] = field->text();
    lastEmail_ = EdEmail->text();
    // Called directly: the name's text may be unchanged while the storage, and with it the name
    // rules, did change, and then textChanged would not fire.
    nameChanged();
}

void TFmEditPB::setFieldEnabled(QLineEdit* field, bool enabled)
{
    field->setEnabled(enabled);
    QPalette colours = field->palette();
    const QPalette standard = QApplication::palette();
    // An enabled field gets the standard Base colour and a disabled one the Button colour, set in
    // every colour group so the field looks the same whether the window is active or not.
    const QColor back = enabled ? standard.color(QPalette::Active, QPalette::Base) : standard.color(QPalette::Active, QPalette::Button);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Base, back);
    field->setPalette(colours);
    // A disabled field keeps no text, so it saves nothing.
    if (!enabled)
        field->clear();
}

void TFmEditPB::setStoragesEnabled(bool enabled)
{
    for (QRadioButton* button : {RBPC, RBME, RBSIM})
        button->setEnabled(enabled);
}

bool TFmEditPB::eventFilter(QObject* watched, QEvent* event)
{
    // The name filters only key presses; number fields pass every event to numberKeyFiltered,
    // which also remembers texts on focus and key release.
    if (watched == EdName && event->type() == QEvent::KeyPress)
        return nameKeyFiltered(event);
    for (QLineEdit* field : numberFields_)
        if (watched == field)
            return numberKeyFiltered(field, event);
    return QWidget::eventFilter(watched, event);
}

bool TFmEditPB::nameKeyFiltered(QEvent* event)
{
    const std::uint8_t storage = working_.storage;
    const bool accepted = PbEditRules::nameKeyAccepted(
        typedCode(*static_cast<QKeyEvent*>(event)), EdName->hasSelectedText(), EdName->text(), EdName->maxLength(),
        limits_.FieldLimitsFor(storage, pblimit::KindSingleByte), limits_.FieldLimitsFor(storage, pblimit::KindUcs2));
    // True swallows the key: the line edit never sees a refused character.
    return !accepted;
}

void TFmEditPB::nameChanged()
{
    // setText below emits textChanged, which would re-enter here; the flag makes that inner call
    // return at once.
    if (checkingName_)
        return;
    const std::uint8_t storage = working_.storage;
    const QString kept = PbEditRules::nameAfterChange(EdName->text(), storage, EdName->maxLength(),
                                                      limits_.FieldLimitsFor(storage, pblimit::KindSingleByte),
                                                      limits_.FieldLimitsFor(storage, pblimit::KindUcs2));
    if (kept == EdName->text())
        return;
    checkingName_ = true;
    EdName->setText(kept);
    // Caret to the end, without selecting.
    EdName->end(false);
    checkingName_ = false;
}

void TFmEditPB::emailEdited()
{
    const QString text = EdEmail->text();
    // Only a SIM e-mail is checked; a refused edit puts back the last accepted text, the one
    // applyLimits or an earlier edit stored.
    if (working_.storage == pbstorage::Sim && !PbEditRules::simEmailAccepted(text, EdEmail->maxLength())) {
        EdEmail->setText(lastEmail_);
        EdEmail->end(false);
        return;
    }
    lastEmail_ = text;
}

bool TFmEditPB::numberKeyFiltered(QLineEdit* field, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyRelease:
        // These snapshots are what numberEdited restores when a change arrives that the key filter
        // did not judge, such as a paste.
        rememberedNumbers_[field] = field->text();
        return false;
    case QEvent::KeyPress: {
        const std::string allowed = allowedNumberCharacters(limits_);
        // Without the library's list the card is left to refuse a number.
        if (allowed.empty())
            return false;
        return !PbEditRules::numberKeyAccepted(typedCode(*static_cast<QKeyEvent*>(event)), allowed);
    }
    default:
        return false;
    }
}

void TFmEditPB::numberEdited(QLineEdit* field)
{
    const std::string allowed = allowedNumberCharacters(limits_);
    // An empty list accepts any text, as the key filter does.
    if (allowed.empty() || PbEditRules::numberTextAllowed(field->text(), allowed)) {
        rememberedNumbers_[field] = field->text();
        return;
    }
    // A paste brought in what numbers do not take: the text before it returns.
    field->setText(rememberedNumbers_[field]);
    field->end(false);
}

std::uint32_t TFmEditPB::chosenGroupId() const
{
    const int chosen = CbGroup->currentIndex();
    // No current item gives group 0.
    return chosen < 0 ? 0 : CbGroup->itemData(chosen).toUInt();
}

void TFmEditPB::BtOKClick()
{
    if (saving_)
        return;
    // Name and mobile are the starred fields; either one empty stops the save with a warning.
    if (EdName->text().isEmpty() || EdPhoneNumber->text().isEmpty()) {
        ShowMessage(host_.mainWindow(), langText("STR_PB_STRING_NAME_MUST_INPUT_THAT_WITH_STAR"), MsgIcon::Warning);
        return;
    }
    PbEditFields fields;
    fields.name = EdName->text();
    for (std::size_t k = 0; k < numberFields_.size(); ++k)
        fields.numbers[k] = numberFields_[k]->text();
    fields.note = EdNote->text();
    fields.email = EdEmail->text();
    fields.url = EdURL->text();
    fields.groupId = chosenGroupId();
    // Storage from the radio buttons: PC, else card, else SIM when neither of those is checked.
    fields.storage = RBPC->isChecked() ? pbstorage::Pc : RBME->isChecked() ? pbstorage::Card : pbstorage::Sim;
    MEC_CONTACT_RECORD record = PbEditRules::buildRecord(working_, fields);

    // The card writes a SIM contact in its time; the editor stays as it is
    // until it answered, and a second click meanwhile would write twice.
    saving_ = true;
    const bool editing = editing_;
    // visit and editing are captured by value, so the answer is judged by the visit that sent it
    // even if the editor was reopened or closed meanwhile.
    const auto ended = [this, visit = visit_, editing](const PbWrite& write) { saveEnded(visit, editing, write); };
    if (editing)
        store_.requestUpdate(this, record, ended);
    else
        store_.requestAdd(this, record, ended);
}

void TFmEditPB::saveEnded(std::uint64_t visit, bool editing, const PbWrite& write)
{
    // An update counts as saved when its code is Ok, an add when the write reports stored.
    const bool saved = editing ? write.code == pbresult::Ok : write.stored;
    // The list and the windows that show names follow the store, whatever
    // became of the editor meanwhile.
    if (saved) {
        if (list_)
            list_->RefreshFolder();
        host_.contactSaved();
    }
    // Closed, or opened for another contact, since: nothing more to say.
    if (visit != visit_)
        return;
    saving_ = false;
    if (!saved) {
        QString text;
        if (editing) {
            text = langText("STR_PB_STRING_NAME_ERR_MODIFY_CONTACT_FAILED");
        } else {
            // fullStorage below zero means the failure was not a full storage; otherwise its value
            // names the storage whose label replaces %s in the full message.
            const int full = PbEditRules::fullStorage(write.code);
            text = full < 0 ? langText("STR_PB_STRING_NAME_ERR_ADD_CONTACT_FAILED")
                            : langText("STR_PB_STRING_NAME_ERR_CONTACTS_IS_FULL")
                                  .replace(QLatin1String("%s"),
                                           langText(PbEditRules::storageLabelKey(static_cast<std::uint8_t>(full))));
        }
        ShowMessage(host_.mainWindow(), text, MsgIcon::Warning);
        return;
    }
    // The record as the store wrote it replaces the working copy before the editor closes.
    working_ = write.record;
    closeEditor();
}

void TFmEditPB::BtCancelClick()
{
    closeEditor();
}

void TFmEditPB::GoOffline()
{
    // Offline, an edited contact cannot stay open; a new one is moved to PC and the storage
    // buttons are locked.
    if (editing_) {
        closeEditor();
        return;
    }
    RBPCClick();
    setStoragesEnabled(false);
}

void TFmEditPB::closeEditor()
{
    // Bumping visit_ makes a save still under way skip the editor when it answers.
    ++visit_;
    saving_ = false;
    // Hidden already (another page took the panel): nothing to give back.
    const bool shown = !isHidden();
    hide();
    if (shown)
        emit closed();
}
