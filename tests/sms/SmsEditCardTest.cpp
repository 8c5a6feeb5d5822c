// The message editor sending and saving through the real message store and
// library: the business layer started on the virtual card in a temporary
// run folder, the PC storage in its database there; what went out is read
// from the card's outbox.

#include "SmsStandIns.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "CardSettle.h"
#include "SmsSendDriving.h"
#include "business/TBL_base.h"
#include "business/TBL_sms.h"
#include "config/AllConfigFile.h"
#include "device/virtualcard/VirtualCard.h"
#include "settings/Ui_progressbox.h"
#include "sms/Ui_sms_edit.h"
#include "widgets/TImButton.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace mecsms;

const QChar zhe(0x0416);  // not in the GSM alphabet: UCS-2 text

// Fixture that runs the editor over the real message store. The SMS config is reset, the virtual
// card is used in a temporary folder, the business layer starts and the card comes up. SMS setup
// is initialised and the store gets the settings file. The card's outbox is emptied before the
// editor is built.
class SmsEditOnCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        MEC_SetSmsConfig(MecSmsConfig{});
        useVirtualCard(dir, {});
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        bringUpCard();
        ASSERT_EQ(MEC_InitSmsSet(), mec::Ok);
        store().setSettings(&settings);
        control("outbox clear");
        editor = std::make_unique<TFrmSmsEdit>(store(), host, list);
        // Records each progress box's button style. At step cancelAtStep it clicks the box's
        // cancel button; the field stays -1 unless a test sets it.
        ProgressRun::setStepObserver([this](TProgressBoxForm& box, int step) {
            styles.push_back(box.style());
            if (step == cancelAtStep)
                box.CancleImButton->click();
        });
    }
    void TearDown() override
    {
        // The observer captures this. It is cleared before the editor and business layer go, so no
        // step can call into a finished fixture.
        ProgressRun::setStepObserver(nullptr);
        editor.reset();
        ShutdownBusinessLayer();
    }

    static TBL_sms& store() { return businessRoot()->sms(); }

    // Without a virtual card the reply is "ERROR no card", so tests fail on a comparison instead
    // of dereferencing null.
    std::string control(const std::string& line)
    {
        auto* card = DeviceLibrary::instance().virtualCard();
        return card ? card->control(line) : std::string("ERROR no card");
    }
    // "<to> <sequence>/<total>" of each message the card sent.
    std::vector<std::string> outbox()
    {
        const std::string reply = control("outbox");
        std::vector<std::string> out;
        for (const QJsonValue m : QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('['))))
                                      .array()) {
            const QJsonObject o = m.toObject();
            out.push_back(o["to"].toString().toStdString() + " " + std::to_string(o["partSequence"].toInt()) + "/"
                          + std::to_string(o["partTotal"].toInt()));
            sentText += o["text"].toString();
        }
        return out;
    }
    // "<number>|<text>|<parts>" of the PC's messages in a box.
    std::vector<std::string> pcBox(std::uint8_t folder)
    {
        std::vector<std::string> out;
        for (const SMS_RECORD& r : store().List(Pc))
            if (r.folder == folder)
                out.push_back(std::string(r.number) + "|" + r.text + "|" + std::to_string(std::max(1, usedParts(r))));
        return out;
    }
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }
    // The confirmation text: the count of messages followed by the send-count text.
    static QString question(int messages) { return QString::number(messages) + langText("SMS_MSG_STR_SENDCOUNT"); }
    // The end-of-send box text: totals for sent, succeeded and failed, each after its language
    // text.
    static QString summary(int total, int succeeded, int failed)
    {
        return QStringLiteral("%1:%2, %3:%4, %5:%6")
            .arg(langText("SMS_MSG_STR_SEND"))
            .arg(total)
            .arg(langText("PUB_MSG_STR_Success"))
            .arg(succeeded)
            .arg(langText("PUB_MSG_STR_Fail"))
            .arg(failed);
    }
    // Sends and lets the send run to its end; the pauses between
    // recipients are noted, those between parts only ticked.
    void send()
    {
        editor->btnSentClick();
        ASSERT_TRUE(driveSend(*editor, [this](int ms) {
            if (ms != SmsSendRun::PauseMs)
                return;
            pauses.push_back(ms);
            if (afterPause)
                afterPause(static_cast<int>(pauses.size()));
        }));
    }
    void write(const QString& recipients, const QString& text)
    {
        editor->EdRecvPer->setText(recipients);
        editor->MeContent->setPlainText(text);
    }
    // After a finished send or save, the editor is back in New mode with both fields empty.
    void expectClosed()
    {
        EXPECT_EQ(editor->mode(), TFrmSmsEdit::New);
        EXPECT_TRUE(editor->EdRecvPer->text().isEmpty());
        EXPECT_TRUE(editor->MeContent->toPlainText().isEmpty());
    }

    TempFolder dir;
    AllConfigFile settings{QStringLiteral("./allconfig.ran")};
    MessageBoxRecording boxes;
    RecordingSmsHost host;
    EditorList list;
    std::unique_ptr<TFrmSmsEdit> editor;
    std::vector<int> pauses;
    std::function<void(int pause)> afterPause;
    std::vector<MsgButtonMode> styles;
    int cancelAtStep = -1;
    QString sentText;
};

// 400 UCS-2 characters are cut to 335, which is 5 parts of 67. The question, the summary and the
// outbox all count 5.
TEST_F(SmsEditOnCard, TheLongestUcs2TextGoesOutInFivePartsAndIsKeptAsSent)
{
    // Pasted 400 characters: cut to five parts of 67.
    write("10086", QString(400, zhe));
    const QString text(335, zhe);
    ASSERT_EQ(editor->MeContent->toPlainText(), text);
    boxes.boxes.clear();

    send();
    EXPECT_EQ(boxTexts(), (std::vector<QString>{question(5), summary(5, 5, 0)}));
    EXPECT_EQ(outbox(), (std::vector<std::string>{"10086 1/5", "10086 2/5", "10086 3/5", "10086 4/5", "10086 5/5"}));
    EXPECT_EQ(sentText, text);
    EXPECT_EQ(pcBox(smsfolder::Sent), std::vector<std::string>{"10086|" + text.toStdString() + "|5"});
    EXPECT_EQ(styles, std::vector<MsgButtonMode>{MsgButtonMode::MSG_BUTTON_NO}) << "one recipient: no cancel";
    // Pauses come after each recipient, not between parts, so one recipient gives one 5000 pause.
    EXPECT_EQ(pauses, std::vector<int>{5000});
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_EQ(list.actions, std::vector<std::string>{"reload"});
    expectClosed();
}

// 200 GSM characters need 2 parts, so 3 recipients make 6 messages. After the first pause, the
// card refuses one +CMGS.
TEST_F(SmsEditOnCard, ARecipientTheCardRefusesIsCountedAndKeptAsADraft)
{
    // After the first recipient the network refuses the next message.
    afterPause = [this](int pause) {
        if (pause == 1)
            control("fault error +CMGS= cms 331 times 1");
    };
    const std::string text(200, 'a');
    write("10086;10010;10000", QString::fromStdString(text));
    send();

    EXPECT_EQ(boxTexts(), (std::vector<QString>{question(6), summary(6, 4, 2)}));
    // The refused part fails the whole recipient: both of 10010's parts count as failed, neither
    // reaches the outbox, and its copy is kept as a draft.
    EXPECT_EQ(outbox(), (std::vector<std::string>{"10086 1/2", "10086 2/2", "10000 1/2", "10000 2/2"}));
    EXPECT_EQ(pcBox(smsfolder::Sent), (std::vector<std::string>{"10086|" + text + "|2", "10000|" + text + "|2"}));
    EXPECT_EQ(pcBox(smsfolder::Draft), std::vector<std::string>{"10010|" + text + "|2"});
    EXPECT_EQ(store().List(Pc).size(), 3u);
    EXPECT_EQ(pauses, (std::vector<int>{5000, 5000, 5000})) << "after each recipient, the last too";
    // One progress step per recipient, each with the single cancel button because there are
    // several recipients.
    EXPECT_EQ(styles, std::vector<MsgButtonMode>(3, MsgButtonMode::MSG_BUTTON_SINGLE));
    expectClosed();
}

// A PC draft is stored, opened for editing and sent to two numbers. The draft is gone afterwards
// and one sent copy is kept per number.
TEST_F(SmsEditOnCard, AnEditedDraftSentToTwoNumbersLeavesTwoSentCopies)
{
    SMS_RECORD draft{};
    draft.storage = Pc;
    draft.status = StatusUnsent;
    draft.folder = smsfolder::Draft;
    std::strcpy(draft.number, "10086");
    std::strcpy(draft.text, "see you at 8");
    ASSERT_EQ(store().StoreMessage(draft), 0);
    ASSERT_EQ(store().List(Pc).size(), 1u);
    const SMS_RECORD stored = store().List(Pc)[0];

    editor->Open(TFrmSmsEdit::Edit, &stored);
    editor->EdRecvPer->setText("10086;10010");
    send();
    EXPECT_EQ(boxTexts(), (std::vector<QString>{question(2), summary(2, 2, 0)}));
    EXPECT_TRUE(pcBox(smsfolder::Draft).empty());
    EXPECT_EQ(pcBox(smsfolder::Sent), (std::vector<std::string>{"10086|see you at 8|1", "10010|see you at 8|1"}));
    // loadMessages reads the library's list, so 2 shows the draft was deleted there as well.
    EXPECT_EQ(loadMessages(Pc).size(), 2u) << "the library keeps the two copies only";
    expectClosed();
}

// Saving without a recipient keeps one numberless draft. Saving the edited draft with two
// recipients replaces it with one draft per number, so the count stays 2.
TEST_F(SmsEditOnCard, SavingKeepsDraftsAndReplacesAnEditedOne)
{
    write("", "note to self");
    editor->btnSaveasClick();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(pcBox(smsfolder::Draft), std::vector<std::string>{"|note to self|1"}) << "one draft without a number";
    EXPECT_EQ(list.actions, std::vector<std::string>{"reload"});
    expectClosed();

    const SMS_RECORD saved = store().List(Pc)[0];
    editor->Open(TFrmSmsEdit::Edit, &saved);
    write("10086;10010", "note to self, v2");
    editor->btnSaveasClick();
    EXPECT_EQ(pcBox(smsfolder::Draft),
              (std::vector<std::string>{"10086|note to self, v2|1", "10010|note to self, v2|1"}));
    EXPECT_EQ(loadMessages(Pc).size(), 2u);
    EXPECT_TRUE(outbox().empty()) << "saving sends nothing";
}

TEST_F(SmsEditOnCard, ASaveThePcRefusesKeepsTheTextInTheEditor)
{
    // Capacity 0 for every storage and kind makes the PC store refuse the save.
    store().setLimits([](std::uint8_t storage, int kind) {
        TBL_sms::Limits l = TBL_sms::defaultLimits(storage, kind);
        l.capacity = 0;
        return l;
    });
    write("10086", "keep me");
    editor->btnSaveasClick();
    // The reason follows the save-failed text after a colon, in a Warning box. The editor keeps
    // both fields and the list is not reloaded.
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SMS_MSG_STR_SAVEFAILED") + ":"
                                               + langText("SMS_MSG_STR_OUTOFDBCAP")});
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(editor->MeContent->toPlainText(), "keep me");
    EXPECT_EQ(editor->EdRecvPer->text(), "10086");
    EXPECT_TRUE(store().List(Pc).empty());
    EXPECT_TRUE(list.actions.empty());
}

// Cancel is clicked at progress step 2, so only two of the five recipients are sent. The question
// still counts 5, but the summary counts 2.
TEST_F(SmsEditOnCard, CancelStopsTheSendBeforeTheNextRecipient)
{
    cancelAtStep = 2;
    write("10086;10010;10000;10001;10002", "hello");
    send();
    EXPECT_EQ(boxTexts(), (std::vector<QString>{question(5), summary(2, 2, 0)}));
    // A one-part message goes out with part sequence and total 0, shown as 0/0.
    EXPECT_EQ(outbox(), (std::vector<std::string>{"10086 0/0", "10010 0/0"}));
    EXPECT_EQ(pcBox(smsfolder::Sent), (std::vector<std::string>{"10086|hello|1", "10010|hello|1"}));
    EXPECT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0], MsgButtonMode::MSG_BUTTON_SINGLE) << "several recipients: with cancel";
    expectClosed();
}

// The editor goes (the main window closes) while the card has the first
// recipient's message: nothing more is sent, nothing is told to the editor.
TEST_F(SmsEditOnCard, AnEditorThatGoesWhileTheCardSendsIsToldNothing)
{
    // The card is slowed so the first recipient is still with it when the editor is destroyed
    // during the send.
    control("fault slow 300");
    write("10086;10010", "hello");
    editor->btnSentClick();
    ASSERT_NE(editor->sendRun(), nullptr);
    editor.reset();
    ASSERT_TRUE(settleCard());
    // The delay is cleared after settling, before the outbox is read.
    control("fault slow 0");
    EXPECT_EQ(boxTexts(), std::vector<QString>{question(2)}) << "no summary for an editor that went";
    // The host is still set busy and then idle, though the editor went mid-send.
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_LE(outbox().size(), 1u) << "nothing after the part the card may have had";
}

} // namespace
