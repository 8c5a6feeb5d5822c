// The message editor's page offscreen, before anything is sent: filling
// the fields, the counter and the key filter, the recipient field, the
// checks before sending or saving, captions, closing and the card state.

#include "SmsStandIns.h"
#include "MessageBoxRecording.h"
#include "MessageCatcher.h"
#include "business/CardState.h"
#include "business/TBL_sms.h"
#include "device/MecApi.h"
#include "sms/Ui_sms_edit.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace mecsms;

// Builds a record whose folder follows from its status through smsFolderOf. number and text must
// fit the record's arrays for strcpy.
SMS_RECORD message(std::uint8_t storage, std::uint8_t status, const char* number, const char* text)
{
    SMS_RECORD r{};
    r.storage = storage;
    r.status = status;
    r.folder = smsFolderOf(status);
    std::strcpy(r.number, number);
    std::strcpy(r.text, text);
    return r;
}

// count numbers from 1000 up, joined by ';'; numbers(3) is "1000;1001;1002".
QString numbers(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(1000 + i);
    return list.join(';');
}

// Fixture for the editor over a TBL_sms built directly, with a recording host and list, before
// anything is sent.
class SmsEditForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the page takes its texts.
        useShippedLanguage();
        editor = std::make_unique<TFrmSmsEdit>(store, host, list);
    }

    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }
    // The counter label's text and its WindowText colour.
    QString counterText() const { return editor->SMSCharacterCount_Items->text(); }
    QColor counterColor() const { return editor->SMSCharacterCount_Items->palette().color(QPalette::WindowText); }
    void setText(const QString& text) { editor->MeContent->setPlainText(text); }
    QString text() const { return editor->MeContent->toPlainText(); }

    MessageBoxRecording boxes;
    TBL_sms store;
    RecordingSmsHost host;
    EditorList list;
    std::unique_ptr<TFrmSmsEdit> editor;
};

// Open fills the fields by mode: Edit keeps number and text, Reply only the number, Forward only
// the text. An unknown mode such as 9 falls back to New (1). The source record is kept in every
// mode, and a null record drops it.
TEST_F(SmsEditForm, OpeningFillsTheFieldsByMode)
{
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
    EXPECT_EQ(editor->Label1->text(), langText("SMS_LAB_STR_Addressee"));
    EXPECT_EQ(editor->btnSent->text(), langText("SMS_BTN_STR_Send"));
    EXPECT_TRUE(editor->btnWriteSms->isHidden());
    EXPECT_FALSE(editor->btnWriteSms->isEnabled());
    // The recipient field takes at most 20000 characters. Input methods are off on both fields.
    EXPECT_EQ(editor->EdRecvPer->maxLength(), 20000);
    EXPECT_FALSE(editor->MeContent->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(editor->EdRecvPer->testAttribute(Qt::WA_InputMethodEnabled));

    const SMS_RECORD sent = message(Pc, StatusSent, "10086", "see you");
    const struct {
        int mode;
        int expectedMode;
        const char* recipients;
        const char* text;
        const char* counter;
    } cases[] = {
        {TFrmSmsEdit::New, 1, "", "", ""},
        {TFrmSmsEdit::Edit, 2, "10086", "see you", "Characters/messages:7/1"},
        {TFrmSmsEdit::Reply, 3, "10086", "", ""},
        {TFrmSmsEdit::Forward, 4, "", "see you", "Characters/messages:7/1"},
        {9, 1, "", "", ""},
    };
    // Each case starts with both fields holding "left over", so any text that stays shows Open did
    // not clear it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        editor->EdRecvPer->setText("left over");
        setText("left over");
        editor->Open(c.mode, &sent);
        EXPECT_EQ(editor->mode(), c.expectedMode);
        EXPECT_EQ(editor->EdRecvPer->text(), c.recipients);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(counterText(), c.counter);
        ASSERT_TRUE(editor->sourceRecord().has_value());
        EXPECT_STREQ(editor->sourceRecord()->text, "see you");
    }
    editor->Open(TFrmSmsEdit::Edit, nullptr);
    EXPECT_FALSE(editor->sourceRecord().has_value()) << "no record drops the old one";
}

// GSM text: 161 characters take 2 parts and 765 take 5, shown red at the limit. UCS-2 text: one
// Chinese character is 1/1 and 335 characters are 5, red. Empty text shows no counter; every case
// below the limit is navy.
TEST_F(SmsEditForm, TheCounterShowsLengthAndPartsRedWhenFull)
{
    const QColor navy(0, 0, 128);
    const QColor red(255, 0, 0);
    const struct {
        QString text;
        QString counter;
        QColor color;
    } cases[] = {
        {"abc", "Characters/messages:3/1", navy},
        {QString(161, 'a'), "Characters/messages:161/2", navy},
        {QString(765, 'a'), "Characters/messages:765/5", red},
        {QStringLiteral("\u4F60"), "Characters/messages:1/1", navy},
        {QString(335, QChar(0x0416)), "Characters/messages:335/5", red},
        {"", "", navy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter.toStdString());
        setText(c.text);
        EXPECT_EQ(counterText(), c.counter);
        EXPECT_EQ(counterColor(), c.color);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// A paste of 800 is cut to 765 with the caret at the end, and one box explains it.
TEST_F(SmsEditForm, APasteBeyondTheLimitIsCutWithOneBox)
{
    setText(QString(800, 'a'));
    EXPECT_EQ(text(), QString(765, 'a'));
    EXPECT_EQ(editor->MeContent->textCursor().position(), 765) << "the caret at the end";
    EXPECT_EQ(counterText(), "Characters/messages:765/5");
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SMS_MSG_STR_CONTENTLENGTH")});
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information);

    // UCS-2 text pasted into 7-bit text: the pasted part is cut back.
    setText(QString(300, 'a'));
    editor->MeContent->moveCursor(QTextCursor::End);
    editor->MeContent->insertPlainText(QString(100, QChar(0x0416)));
    // The Cyrillic paste turns the text into UCS-2 with its limit of 335, so only 35 of the 100
    // pasted characters stay: 300 + 35 = 335.
    EXPECT_EQ(text(), QString(300, 'a') + QString(35, QChar(0x0416)));
    EXPECT_EQ(boxes.boxes.size(), 2u);
    // The cut can be undone, and is cut again.
    editor->MeContent->undo();
    // After undo the text is over the limit again and is cut back to the same result.
    EXPECT_EQ(text(), QString(300, 'a') + QString(35, QChar(0x0416)));
}

// The recorder answers 1. On the first box it inserts 50 more characters, which must not raise a
// second box; the text still ends at 765.
TEST_F(SmsEditForm, NeverTwoLimitBoxesAtOnce)
{
    int shown = 0;
    setMessageBoxRecorder([&](TMessageBoxForm&) {
        // More text comes in while the box is up.
        if (++shown == 1)
            editor->MeContent->insertPlainText(QString(50, 'b'));
        return 1;
    });
    setText(QString(800, 'a'));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text(), QString(765, 'a'));
}

// At 764 characters Enter adds nothing, and 'b' fills the text to 765 without a box. A further 'c'
// is refused with the input-full box.
TEST_F(SmsEditForm, KeysAtTheLimit)
{
    editor->show();
    setText(QString(764, 'a'));
    editor->MeContent->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->MeContent, Qt::Key_Return);
    EXPECT_EQ(text(), QString(764, 'a')) << "Enter one below the limit";
    QTest::keyClick(editor->MeContent, Qt::Key_B);
    EXPECT_EQ(text().size(), 765);
    EXPECT_TRUE(boxes.boxes.empty());

    QTest::keyClick(editor->MeContent, Qt::Key_C);
    EXPECT_EQ(text().size(), 765);
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SMS_MSG_STR_INPUTFULL")});

    // Keys that remove, copy or type nothing pass without a box.
    QTest::keyClick(editor->MeContent, Qt::Key_Control);
    QTest::keyClick(editor->MeContent, Qt::Key_Left);
    QTest::keyClick(editor->MeContent, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    editor->MeContent->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->MeContent, Qt::Key_Backspace);
    EXPECT_EQ(text(), QString(764, 'a'));

    // With a selection typing replaces it.
    setText(QString(765, 'a'));
    editor->MeContent->selectAll();
    QTest::keyClick(editor->MeContent, Qt::Key_X);
    EXPECT_EQ(text(), "x");
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// A trailing ';' after 200 numbers does not count as a recipient. 201 numbers raise a Warning box
// that names 200.
TEST_F(SmsEditForm, TheRecipientFieldWarnsBeyond200)
{
    editor->EdRecvPer->setText(numbers(200) + ";");
    EXPECT_TRUE(boxes.boxes.empty());
    editor->EdRecvPer->setText(numbers(201));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SMS_MSG_STR_RECIPIENTCOUNT") + ":200");
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
}

// Picked numbers are appended after a ';', and an empty pick changes nothing.
TEST_F(SmsEditForm, PickedRecipientsAreAppended)
{
    host.picked = "10086;10010";
    editor->btnSearchNumClick();
    EXPECT_EQ(editor->EdRecvPer->text(), "10086;10010");
    host.picked = "95588";
    editor->btnSearchNumClick();
    EXPECT_EQ(editor->EdRecvPer->text(), "10086;10010;95588");
    host.picked.clear();
    editor->btnSearchNumClick();
    EXPECT_EQ(editor->EdRecvPer->text(), "10086;10010;95588");

    // With 19990 characters, the appended ";13800000000" is cut to its first 10 characters so the
    // field stays at 20000.
    editor->EdRecvPer->setText(QString(19990, '1'));
    host.picked = "13800000000";
    editor->btnSearchNumClick();
    EXPECT_EQ(editor->EdRecvPer->text(), QString(19990, '1') + ";138000000");
}

// Each check stops both send and save before any progress box or list change, leaving the
// recipients as typed.
TEST_F(SmsEditForm, NothingGoesOutUntilTheChecksPass)
{
    const QString invalid = "12a:" + langText("SMS_MSG_STR_PHONENUMINVALID");
    const QString tooMany = langText("SMS_MSG_STR_RECIPIENTCOUNT") + ":200";
    const struct {
        const char* name;
        QString recipients;
        QString text;
        bool send;
        std::deque<int> answers;
        std::vector<QString> boxes;
    } cases[] = {
        {"no recipient", "  ", "x", true, {}, {langText("SMS_MSG_STR_ADDRESSEMPTY")}},
        {"only separators", ";;", "x", true, {}, {langText("SMS_MSG_STR_ADDRESSEMPTY")}},
        {"an empty text not to be sent", "10086", "", true, {2}, {langText("SMS_MSG_STR_EmptySMS")}},
        {"an invalid number", "10086;12a", "x", true, {}, {invalid}},
        {"an invalid number saved", "10086;12a", "x", false, {}, {invalid}},
        {"too many", numbers(201), "x", true, {}, {tooMany, tooMany}},
        {"the count not confirmed", "10086; 10010", "x", true, {2}, {"2" + langText("SMS_MSG_STR_SENDCOUNT")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->Open(TFrmSmsEdit::New, nullptr);
        boxes.boxes.clear();
        editor->EdRecvPer->setText(c.recipients);
        setText(c.text);
        boxes.answers = c.answers;
        if (c.send)
            editor->btnSentClick();
        else
            editor->btnSaveasClick();
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_TRUE(host.actions.empty()) << "no progress box";
        EXPECT_EQ(editor->EdRecvPer->text(), c.recipients) << "the editor stays as it was";
        EXPECT_TRUE(list.actions.empty());
    }
    // After a save refused for an invalid number, the recipient field is selected.
    editor->EdRecvPer->setText("10086;12a");
    editor->btnSaveasClick();
    EXPECT_EQ(editor->EdRecvPer->selectedText(), "10086;12a") << "an invalid number selects the recipients";
}

// Showing always sets the New Message caption. Hiding restores the earlier caption only when it
// was the receive box or empty; other captions are left on New Message.
TEST_F(SmsEditForm, TheCaptionWhileShown)
{
    const struct {
        QString before;
        bool restored;
    } cases[] = {
        {langText("SMS_BTN_STR_ReceiveBox"), true},
        {"", true},
        {langText("Main_PhoneBook_BTN_STR"), false},
        {langText("CALLRECORDS_BTN_STR_CRMissedRecord"), false},
        {langText("CALLRECORDS_BTN_STR_CRDialedRecord"), false},
        {langText("CALLRECORDS_BTN_STR_CRReceivedRecord"), false},
        {langText("Main_Internet_BTN_STR"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        host.title = c.before;
        editor->show();
        EXPECT_EQ(host.title, langText("SMS_BTN_STR_NewMessage"));
        editor->hide();
        EXPECT_EQ(host.title, c.restored ? c.before : langText("SMS_BTN_STR_NewMessage"));
    }
}

// WriteToNumbers with true shows the editor in New mode with the numbers and marks it opened from
// the phonebook. Cancel then clears the editor, sends the phonebook one message and emits closed
// once.
TEST_F(SmsEditForm, ClosingTellsThePhonebookAndReturnsToTheBox)
{
    MessageCatcher phonebook;
    editor->setPhonebookWindow(&phonebook);
    QSignalSpy closed(editor.get(), &TFrmSmsEdit::closed);

    const SMS_RECORD sent = message(Pc, StatusSent, "10086", "see you");
    editor->Open(TFrmSmsEdit::Edit, &sent);
    editor->WriteToNumbers("10086;10010", true);
    EXPECT_EQ(host.shown, editor.get());
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
    EXPECT_FALSE(editor->sourceRecord().has_value());
    EXPECT_EQ(editor->EdRecvPer->text(), "10086;10010");
    EXPECT_TRUE(text().isEmpty());
    EXPECT_TRUE(editor->openedFromPhonebook());

    host.title = langText("Main_PhoneBook_BTN_STR");
    editor->show();
    setText("unfinished");
    editor->btnCancelClick();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_FALSE(editor->openedFromPhonebook());
    EXPECT_TRUE(editor->EdRecvPer->text().isEmpty());
    EXPECT_TRUE(text().isEmpty());
    const auto& told = phonebook.deliver();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, 1224u);
    EXPECT_EQ(told[0].wParam, 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(list.actions.empty());

    // Not from the phonebook: nobody is told. Closed while hidden, the
    // editor leaves the pages alone.
    phonebook.caught.clear();
    // Opened with false and closed while hidden, the editor sends no message and emits no closed
    // signal, but still resets.
    editor->WriteToNumbers("10086", false);
    editor->Close();
    EXPECT_TRUE(phonebook.deliver().empty());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
    EXPECT_TRUE(editor->EdRecvPer->text().isEmpty());

    // From a box of the list: back to it.
    const struct {
        QString title;
        std::string folder;
    } boxesBack[] = {{langText("SMS_BTN_STR_SendBox"), "folder 2"}, {langText("SMS_BTN_STR_DraftBox"), "folder 3"}};
    // When the caption was the sent or draft box, Close returns the list to that folder and closed
    // is not emitted.
    for (const auto& b : boxesBack) {
        list.actions.clear();
        host.title = b.title;
        editor->Open(TFrmSmsEdit::Edit, &sent);
        editor->show();
        editor->Close();
        EXPECT_EQ(list.actions, std::vector<std::string>{b.folder});
        EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
    }
    EXPECT_EQ(closed.count(), 1) << "a box of the list took over";
}

// The draft box button hides the editor but keeps mode, text and recipient, while the list moves
// to folder 3.
TEST_F(SmsEditForm, TheBoxButtonsLeaveTheUnfinishedText)
{
    const SMS_RECORD inbox = message(Sim, StatusRead, "10086", "hello");
    editor->Open(TFrmSmsEdit::Reply, &inbox);
    editor->show();
    setText("on my way");
    editor->btnDraftBox->click();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(list.actions, std::vector<std::string>{"folder 3"});
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::Reply);
    EXPECT_EQ(text(), "on my way");
    EXPECT_EQ(editor->EdRecvPer->text(), "10086");
}

// Send is off when there is no SIM. A PC message stays open through card changes, but a SIM
// message is closed and dropped when the card goes offline.
TEST_F(SmsEditForm, TheCardState)
{
    EXPECT_TRUE(editor->btnSent->isEnabled());
    const SMS_RECORD onSim = message(Sim, StatusSent, "10086", "on the SIM");
    const SMS_RECORD onPc = message(Pc, StatusUnsent, "10086", "on the PC");

    editor->Open(TFrmSmsEdit::Edit, &onPc);
    editor->CardStateChanged(NoSim);
    EXPECT_FALSE(editor->btnSent->isEnabled());
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::Edit) << "a PC message stays";
    editor->CardStateChanged(Ready);
    EXPECT_TRUE(editor->btnSent->isEnabled());

    editor->Open(TFrmSmsEdit::Edit, &onSim);
    editor->show();
    editor->CardStateChanged(Offline);
    EXPECT_TRUE(editor->isHidden()) << "a card's message closes the editor";
    EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
    EXPECT_FALSE(editor->sourceRecord().has_value());

    host.card = NotDetected;
    // A new editor takes the card state from the host when it is made, so NotDetected disables
    // Send at once.
    TFrmSmsEdit later(store, host, list);
    EXPECT_FALSE(later.btnSent->isEnabled()) << "the state at start comes from the main window";
}

} // namespace
