/*
 * Builds and drives the message editor page. The constructor lays out the box column, the
 * recipient field, the text area, the counter label and the action buttons, applies skins and
 * texts, then opens an empty new message. Open fills the two fields from a source record according
 * to the mode. Every change to the text goes through MeContentChange, which counts it with
 * counter_, trims any overflow and repaints the counter, while the key filter refuses typing once
 * the count is full. The mode, source record, card state and phonebook flag are shared with the
 * send and save code, and Close resets them before hiding the page and choosing which page comes
 * back.
 */
#include "sms/Ui_sms_edit.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "settings/Ui_progressbox.h"
#include "skin/FaceManager.h"
#include "sms/RecipientList.h"
#include "sms/SmsBoxColumn.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <cstring>

namespace {

// Layout in pixels within the editor: the recipient header, the text area and the counter share
// the same left edge and width.
constexpr int kLeft = 183;
constexpr int kWidth = 567;
constexpr int kRecipientsTop = 12;
constexpr int kMemoTop = 48;
constexpr int kMemoHeight = 250;
// The counter label sits 6 pixels under the text area: 48 + 250 + 6 = 304.
constexpr int kCountTop = kMemoTop + kMemoHeight + 6;
constexpr int kActionsTop = 330;
constexpr int kActionWidth = 100;
constexpr int kActionHeight = 24;
// The counter is drawn in this colour while the text has room, and in kFullColor once the count
// reports full (see MeContentChange).
const QColor kCountColor{0, 0, 128};
const QColor kFullColor{255, 0, 0};

// Reads a char field that need not end in a zero: strnlen stops at the first zero or at size, so a
// field filled to its last byte is read as exactly size bytes and never past it.
QString fieldText(const char* field, std::size_t size)
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// Keys that may still act on a full text: they remove, copy or undo, or
// type nothing at all (moving the caret, a modifier alone).
bool passesWhenFull(const QKeyEvent& key)
{
    // These keys can only shrink the text.
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    // A paste is let through even when full; whatever no longer fits is cut afterwards by
    // MeContentChange.
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste)
        || key.matches(QKeySequence::Cut))
        return true;
    // The Ctrl letters are also checked directly, so these actions pass even where the platform
    // binds its standard sequences to other keys.
    if (key.modifiers().testFlag(Qt::ControlModifier)
        && (key.key() == Qt::Key_Z || key.key() == Qt::Key_C || key.key() == Qt::Key_V || key.key() == Qt::Key_X))
        return true;
    // Anything that produces text is stopped; keys with empty text, such as arrows, Home or a lone
    // Shift, pass.
    return key.text().isEmpty();
}

// At most the field's limit, never half of a surrogate pair.
QString cutRecipientText(const QString& text)
{
    if (text.size() <= TFrmSmsEdit::RecipientTextLimit)
        return text;
    qsizetype keep = TFrmSmsEdit::RecipientTextLimit;
    // If the last kept unit is a high surrogate, its low half would be cut off, so that unit goes
    // too. For example, a pair at indexes 19999 and 20000 makes keep 19999, and the pair is
    // dropped whole.
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep);
}

} // namespace

// The counter asks the store for its message limits by kind through this lambda. cardState_ starts
// from the host's state, which Open uses to enable Send.
TFrmSmsEdit::TFrmSmsEdit(TBL_sms& store, SmsScreensHost& host, SmsListControl& list, QWidget* parent)
    : QWidget(parent), store_(store), host_(host), list_(list),
      counter_([&store](int kind) { return store.messageLimits(kind); }), cardState_(host.cardState())
{
    setObjectName(QStringLiteral("TFrmSmsEdit"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    applySkin();
    setTexts();
    // Called last, once every control exists, because Open writes to the fields, the counter and
    // the Send button.
    Open(New, nullptr);
}

void TFrmSmsEdit::buildControls()
{
    // The same box column is built by the list page, so both pages show the same folder buttons.
    const SmsBoxColumn boxes = SmsBoxColumn::make(this);
    btnReceiveBox = boxes.receive;
    btnSendBox = boxes.send;
    btnDraftBox = boxes.draft;
    btnWriteSms = boxes.write;
    // The editor is the new message already.
    btnWriteSms->hide();
    // Disabled as well as hidden, so a later show does not make it clickable.
    btnWriteSms->setEnabled(false);
    // Each box button hides the editor and opens that folder in the list (see toBox).
    connect(btnReceiveBox, &TImButton::clicked, this, [this] { toBox(smsfolder::Inbox); });
    connect(btnSendBox, &TImButton::clicked, this, [this] { toBox(smsfolder::Sent); });
    connect(btnDraftBox, &TImButton::clicked, this, [this] { toBox(smsfolder::Draft); });

    HeadImage = new TYbBackImage(this);
    HeadImage->setObjectName(QStringLiteral("HeadImage"));
    HeadImage->setGeometry(kLeft, kRecipientsTop - 6, kWidth, 36);

    Label1 = new QLabel(HeadImage);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 60, 24);

    EdRecvPer = new QLineEdit(HeadImage);
    EdRecvPer->setObjectName(QStringLiteral("EdRecvPer"));
    EdRecvPer->setGeometry(70, 6, 380, 24);
    // setText is truncated to this length as well. Text set from code therefore goes through
    // cutRecipientText first, so the cut never splits a surrogate pair.
    EdRecvPer->setMaxLength(RecipientTextLimit);
    EdRecvPer->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Every edit of the recipients is checked for too many numbers (see EdRecvPerChange).
    connect(EdRecvPer, &QLineEdit::textChanged, this, &TFrmSmsEdit::EdRecvPerChange);

    btnSearchNum = makeImButton(HeadImage, "btnSearchNum", {kWidth - kActionWidth - 8, 6, kActionWidth, kActionHeight});
    connect(btnSearchNum, &TImButton::clicked, this, &TFrmSmsEdit::btnSearchNumClick);

    SmsBkImage = new TYbBackImage(this);
    SmsBkImage->setObjectName(QStringLiteral("SmsBkImage"));
    SmsBkImage->setGeometry(kLeft - 2, kMemoTop - 2, kWidth + 4, kMemoHeight + 4);

    MeContent = new QPlainTextEdit(this);
    MeContent->setObjectName(QStringLiteral("MeContent"));
    MeContent->setGeometry(kLeft, kMemoTop, kWidth, kMemoHeight);
    MeContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of inserting a tab character.
    MeContent->setTabChangesFocus(true);
    MeContent->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The editor sees the text area's key presses first (see eventFilter), so it can refuse input
    // once the count is full.
    MeContent->installEventFilter(this);
    connect(MeContent, &QPlainTextEdit::textChanged, this, &TFrmSmsEdit::MeContentChange);

    SMSCharacterCount_Items = new QLabel(this);
    SMSCharacterCount_Items->setObjectName(QStringLiteral("SMSCharacterCount_Items"));
    SMSCharacterCount_Items->setGeometry(kLeft, kCountTop, kWidth, 20);

    // Places the action buttons in one row, each 108 pixels to the right of the last: Send at 183,
    // Save at 291, Cancel at 399.
    const auto action = [&](const char* name, int column, void (TFrmSmsEdit::*handler)()) {
        TImButton* b = makeImButton(this, name, {kLeft + column * (kActionWidth + 8), kActionsTop, kActionWidth,
                                               kActionHeight});
        connect(b, &TImButton::clicked, this, handler);
        return b;
    };
    btnSent = action("btnSent", 0, &TFrmSmsEdit::btnSentClick);
    btnSaveas = action("btnSaveas", 1, &TFrmSmsEdit::btnSaveasClick);
    btnCancel = action("btnCancel", 2, &TFrmSmsEdit::btnCancelClick);
}

void TFrmSmsEdit::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(btnCancel, "SMS_EDIT.BTNCANCEL");
    applySkinTo(btnDraftBox, "SMS_EDIT.BTNDRAFTBOX");
    applySkinTo(btnReceiveBox, "SMS_EDIT.BTNRECEIVEBOX");
    applySkinTo(btnSaveas, "SMS_EDIT.BTNSAVES");
    applySkinTo(btnSendBox, "SMS_EDIT.BTNSENDBOX");
    applySkinTo(btnSent, "SMS_EDIT.BTNSENT");
    applySkinTo(btnWriteSms, "SMS_EDIT.BTNWRITESMS");
    applySkinTo(HeadImage, "SMS_EDIT.HeadImage");
    applySkinTo(SmsBkImage, "SMS_EDIT.SMSBKIMAGE");
    applySkinTo(Label1, "SMS_EDIT.CONTACTLABEL");
    applySkinTo(SMSCharacterCount_Items, "SMS_EDIT.SMSCHARACTERCOUNT");
}

void TFrmSmsEdit::setTexts()
{
    Label1->setText(langText("SMS_LAB_STR_Addressee"));
    btnSearchNum->setText(langText("Main_PhoneBook_BTN_STR"));
    btnSent->setText(langText("SMS_BTN_STR_Send"));
    btnSaveas->setText(langText("SMS_BTN_STR_Save"));
    btnCancel->setText(langText("SMS_BTN_STR_Cancel"));
}

void TFrmSmsEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Remembers the caption shown before the editor, so hideEvent can restore it and Close can
    // pick the page to return to.
    titleAtShow_ = host_.caption();
    host_.setCaption(langText("SMS_BTN_STR_NewMessage"));
}

void TFrmSmsEdit::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // These pages set their own title again when they come back.
    for (const char* key : {"Main_PhoneBook_BTN_STR", "CALLRECORDS_BTN_STR_CRMissedRecord",
                            "CALLRECORDS_BTN_STR_CRDialedRecord", "CALLRECORDS_BTN_STR_CRReceivedRecord",
                            "Main_Internet_BTN_STR"}) {
        // If the editor was opened over one of these pages, the caption is left alone; any other
        // caption is put back.
        if (titleAtShow_ == langText(key))
            return;
    }
    host_.setCaption(titleAtShow_);
}

void TFrmSmsEdit::Open(int mode, const SMS_RECORD* record)
{
    // A mode outside New..Forward falls back to New.
    if (mode < New || mode > Forward)
        mode = New;
    mode_ = mode;
    // The record is copied, so the caller's record need not outlive the call.
    if (record)
        source_ = *record;
    else
        source_.reset();
    const QString number = source_ ? fieldText(source_->number, sizeof source_->number) : QString();
    const QString text = source_ ? fieldText(source_->text, sizeof source_->text) : QString();
    // Edit and Reply keep the number, Edit and Forward keep the text, and New starts empty. For
    // example, a reply shows the source's number above an empty text.
    EdRecvPer->setText(mode == Edit || mode == Reply ? number : QString());
    {
        // Signals are blocked while the text is set; the count runs once, at the end, after Send
        // has been enabled or disabled.
        const QSignalBlocker quiet(MeContent);
        MeContent->setPlainText(mode == Edit || mode == Forward ? text : QString());
    }
    btnSent->setEnabled(cardState_ == Ready);
    MeContentChange();
}

void TFrmSmsEdit::CardStateChanged(int state)
{
    // Send stays enabled only while the card is Ready.
    cardState_ = state;
    btnSent->setEnabled(state == Ready);
    // A message of the card cannot be edited without it. A running send
    // closes the editor when it ends.
    if (state != Ready && source_ && source_->storage != mecsms::Pc && !sending_)
        Close();
}

void TFrmSmsEdit::WriteToNumbers(const QString& numbers, bool fromPhonebook)
{
    // The flag is only ever set here, never cleared; Close clears it after telling the phonebook
    // window.
    if (fromPhonebook)
        fromPhonebook_ = true;
    // Resets mode, source and both fields first, so text from an earlier visit is dropped.
    Open(New, nullptr);
    EdRecvPer->setText(cutRecipientText(numbers));
    host_.showPage(this);
}

void TFrmSmsEdit::MeContentChange()
{
    const QString text = MeContent->toPlainText();
    count_ = counter_.count(text);
    bool cut = false;
    // Overflow can arrive through a paste or through keys the filter lets pass, so it is cut here
    // after the fact.
    if (count_.over) {
        // Cut through the document, so that undo brings the text back.
        const QSignalBlocker quiet(MeContent);
        QTextCursor tail(MeContent->document());
        // fittingLength gives where the text that still fits ends; everything from there to the
        // end is selected and removed as one edit.
        tail.setPosition(static_cast<int>(counter_.fittingLength(text)));
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
        MeContent->moveCursor(QTextCursor::End);
        // Recounted after the cut, so the label and colour describe the text that remains.
        count_ = counter_.count(MeContent->toPlainText());
        cut = true;
    }
    // An empty text clears the counter label instead of showing a count.
    if (MeContent->document()->isEmpty()) {
        SMSCharacterCount_Items->clear();
    } else {
        // Shows the label text followed by length/parts as counted, e.g. 145/1.
        SMSCharacterCount_Items->setText(
            langText("SMS_LAB_STR_CharacterItem") + QStringLiteral("%1/%2").arg(count_.length).arg(count_.parts));
    }
    QPalette palette = SMSCharacterCount_Items->palette();
    palette.setColor(QPalette::WindowText, count_.full ? kFullColor : kCountColor);
    SMSCharacterCount_Items->setPalette(palette);
    // The box comes after the label is updated, so the counter already shows the shortened text.
    if (cut)
        showLimitBox("SMS_MSG_STR_CONTENTLENGTH");
}

bool TFrmSmsEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MeContent && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Counted before the key acts, from the text as it is now.
        const SmsTextCount now = counter_.count(MeContent->toPlainText());
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        // One unit short of full: a line break would be the last character.
        if (enter && now.oneLeft)
            return true;
        // With a selection, typing replaces text, so any key passes.
        if (now.full && !MeContent->textCursor().hasSelection() && !passesWhenFull(key)) {
            showLimitBox("SMS_MSG_STR_INPUTFULL");
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSmsEdit::showLimitBox(const char* key)
{
    // While a limit box is open, further hits show nothing. The flag is cleared from the box's
    // close callback, and the QPointer keeps that callback from touching an editor already
    // destroyed.
    if (limitBoxUp_)
        return;
    limitBoxUp_ = true;
    ShowMessage(host_.mainWindow(), langText(key), MsgIcon::Information, [editor = QPointer<TFrmSmsEdit>(this)] {
        if (editor)
            editor->limitBoxUp_ = false;
    });
}

void TFrmSmsEdit::EdRecvPerChange()
{
    std::vector<std::string> numbers;
    const std::string typed = EdRecvPer->text().trimmed().toStdString();
    // Splits on every change, but only a TooManyRecipients result matters here; the numbers
    // themselves are discarded. No second warning opens while one is still up.
    if (RecipientList::splitTyped(typed, numbers) != RecipientList::TooManyRecipients || recipientBoxUp_)
        return;
    recipientBoxUp_ = true;
    showTooManyRecipients([editor = QPointer<TFrmSmsEdit>(this)] {
        if (editor)
            editor->recipientBoxUp_ = false;
    });
}

void TFrmSmsEdit::showTooManyRecipients(std::function<void()> closed)
{
    // The message reads as the text, a colon, then RecipientList::MaxRecipients.
    ShowMessage(host_.mainWindow(),
                QStringLiteral("%1:%2").arg(langText("SMS_MSG_STR_RECIPIENTCOUNT")).arg(RecipientList::MaxRecipients),
                MsgIcon::Warning, std::move(closed));
}

void TFrmSmsEdit::btnSearchNumClick()
{
    // Picked numbers are appended to what is typed after a ';' and then cut to the field limit.
    // For example, "123" plus a pick of "456" gives "123;456". An empty pick, or an editor
    // destroyed meanwhile, changes nothing.
    host_.pickRecipients([editor = QPointer<TFrmSmsEdit>(this)](const QString& picked) {
        if (!editor || picked.isEmpty())
            return;
        const QString typed = editor->EdRecvPer->text();
        editor->EdRecvPer->setText(cutRecipientText(typed.isEmpty() ? picked : typed + QLatin1Char(';') + picked));
    });
}

void TFrmSmsEdit::toBox(std::uint8_t folder)
{
    // The text stays for the next visit.
    hide();
    // The list selects and shows the folder, and becomes the page shown.
    list_.SelectFolder(folder);
}

void TFrmSmsEdit::btnCancelClick()
{
    Close();
}

void TFrmSmsEdit::Close()
{
    // Mode and source are reset before anything else, so draftToReplace and CardStateChanged see
    // nothing left of the closed message.
    mode_ = New;
    source_.reset();
    EdRecvPer->clear();
    MeContent->clear();
    // Only an editor opened from the phonebook tells it, and only once, since the flag is cleared
    // first. phonebook_ is a QPointer, so a window already destroyed is skipped.
    if (fromPhonebook_) {
        fromPhonebook_ = false;
        if (phonebook_)
            postMessage(phonebook_, PhonebookEditorClosed, 1, 0);
    }
    // Closed in the background (the card went), the page shown stays.
    if (isHidden())
        return;
    // The caption from before the editor decides where to go back: the sent box or draft box it
    // came from. Otherwise closed() lets the main window choose.
    const QString title = titleAtShow_;
    hide();
    if (title == langText("SMS_BTN_STR_SendBox"))
        list_.SelectFolder(smsfolder::Sent);
    else if (title == langText("SMS_BTN_STR_DraftBox"))
        list_.SelectFolder(smsfolder::Draft);
    else
        emit closed();
}

std::optional<SMS_RECORD> TFrmSmsEdit::draftToReplace() const
{
    // Only an edited unsent message kept on the PC is replaced. A reply, a forward, or a message
    // in another storage leaves its source as it is.
    if (mode_ == Edit && source_ && source_->status == mecsms::StatusUnsent && source_->storage == mecsms::Pc)
        return source_;
    return std::nullopt;
}

std::string TFrmSmsEdit::memoText() const
{
    return MeContent->toPlainText().toStdString();
}
