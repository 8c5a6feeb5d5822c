#include "config/ResStringManager.h"
#include "MessageBoxRecording.h"

#include <QDir>
#include "widgets/TImImage.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The shipped language file, so captions are real texts.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { useShippedLanguage(); }
};

TEST_F(MessageBoxTest, TextsUnder29BytesGoToTheLabelLongerOnesToTheMemo)
{
    struct Case {
        QString text;
        bool inLabel;
    } const cases[] = {
        {QString(28, 'a'), true},
        {QString(29, 'a'), false},
        {QString(), true},
        {QString(9, QChar(0x4E2D)), true},   // 27 bytes in UTF-8
        {QString(10, QChar(0x4E2D)), false}, // 30 bytes, though only 10 characters
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, MsgIcon::Information);
        box.setText(c.text);
        EXPECT_EQ(!box.MessageStrLabel->isHidden(), c.inLabel) << c.text.toStdString();
        EXPECT_EQ(!box.MessageMemo->isHidden(), !c.inLabel) << c.text.toStdString();
        const QString shown = c.inLabel ? box.MessageStrLabel->text() : box.MessageMemo->toPlainText();
        EXPECT_EQ(shown, c.text);
    }
    // Setting a short text after a long one moves it back to the label.
    TMessageBoxForm box;
    box.setText(QString(40, 'x'));
    box.setText("short");
    EXPECT_FALSE(box.MessageStrLabel->isHidden());
    EXPECT_TRUE(box.MessageMemo->isHidden());
}

TEST_F(MessageBoxTest, ButtonCaptionsFollowTheIcon)
{
    struct Case {
        int icon;
        const char* first;
        const char* second;
    } const cases[] = {
        {MsgIcon::Information, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::Warning, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::Question, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {MsgIcon::QuestionYesNo, "PUB_BTN_STR_YES_SHI", "PUB_BTN_STR_NO_FOU"},
        {MsgIcon::QuestionBack, "PUB_CAP_STR_YES", "PUB_BTN_STR_NO_BACK"},
        {MsgIcon::NoPicture, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
        {0, "PUB_CAP_STR_YES", "PUB_CAP_STR_CANCLE"},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, c.icon, MsgButtonMode::MSG_BUTTON_DOUBLE);
        EXPECT_EQ(box.OkImButton->text(), langText(c.first)) << c.icon;
        EXPECT_EQ(box.CancleImButton->text(), langText(c.second)) << c.icon;
        EXPECT_NE(box.OkImButton->text(), "NOTHING");
        EXPECT_EQ(box.IconImage->isHidden(), c.icon < 1 || c.icon > 5) << c.icon;
        EXPECT_EQ(box.IconImage->isHidden(), !MsgIcon::hasPicture(c.icon)) << c.icon;
    }
}

TEST_F(MessageBoxTest, IconNamesKeepTheirNumbers)
{
    // The numbers travel between windows and are stored by callers: the
    // names must not renumber them.
    const int numbers[] = {MsgIcon::Information, MsgIcon::Warning, MsgIcon::Question,
                           MsgIcon::QuestionYesNo, MsgIcon::QuestionBack, MsgIcon::NoPicture};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(numbers[i], i + 1);
}

TEST_F(MessageBoxTest, ButtonModesLayOutTheBox)
{
    struct Case {
        MsgButtonMode mode;
        bool ok, cancel, close;
        int labelTop;
    } const cases[] = {
        {MsgButtonMode::MSG_BUTTON_SINGLE, true, false, true, 61},
        {MsgButtonMode::MSG_BUTTON_DOUBLE, true, true, true, 61},
        {MsgButtonMode::MSG_BUTTON_NO, false, false, false, 73},
        {MsgButtonMode::MSG_BUTTON_NOMODAL, true, false, true, 61},
        {MsgButtonMode::MSG_NONE_MODAL, true, false, true, 61},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, MsgIcon::Warning, c.mode);
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(!box.OkImButton->isHidden(), c.ok) << mode;
        EXPECT_EQ(!box.CancleImButton->isHidden(), c.cancel) << mode;
        EXPECT_EQ(!box.ImImage_Close->isHidden(), c.close) << mode;
        EXPECT_EQ(box.MessageStrLabel->y(), c.labelTop) << mode;
        EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint) << mode;
        if (!c.cancel && c.ok) {
            const int centre = box.OkImButton->x() + box.OkImButton->width() / 2;
            EXPECT_NEAR(centre, TMessageBoxForm::Width / 2, 1) << "single button centred";
        }
    }
}

TEST_F(MessageBoxTest, ModalResultsOfTheButtons)
{
    // Pressing the buttons of a running box ends it with their result.
    struct Case {
        const char* control;
        std::function<void(TMessageBoxForm&)> press;
        int result;
    } const cases[] = {
        {"OkImButton", [](TMessageBoxForm& b) { b.OkImButton->click(); }, 1},
        {"CancleImButton", [](TMessageBoxForm& b) { b.CancleImButton->click(); }, 2},
        {"ImImage_Close", [](TMessageBoxForm& b) { b.ImImage_Close->click(); }, 2},
    };
    for (const Case& c : cases) {
        TMessageBoxForm box(nullptr, MsgIcon::Question, MsgButtonMode::MSG_BUTTON_DOUBLE);
        QMetaObject::invokeMethod(&box, [&box, &c] { c.press(box); }, Qt::QueuedConnection);
        EXPECT_EQ(box.exec(), c.result) << c.control;
    }
}

TEST_F(MessageBoxTest, NonModalModesNeverEndWithAResult)
{
    TMessageBoxForm noModal(nullptr, MsgIcon::Information, MsgButtonMode::MSG_BUTTON_NOMODAL);
    QSignalSpy notices(&noModal, &TMessageBoxForm::closeNotice);
    noModal.show();
    noModal.OkImButton->click();
    noModal.ImImage_Close->click();
    EXPECT_EQ(notices.count(), 2);
    EXPECT_TRUE(noModal.isVisible()) << "the call manager decides when the box goes";

    TMessageBoxForm noneModal(nullptr, MsgIcon::Information, MsgButtonMode::MSG_NONE_MODAL);
    noneModal.show();
    noneModal.OkImButton->click();
    EXPECT_FALSE(noneModal.isVisible());
    EXPECT_EQ(noneModal.result(), 0);
}

TEST_F(MessageBoxTest, ShowAndAskGoThroughTheRecorder)
{
    MessageBoxRecording recording;
    recording.answers = {2, 1, 7};
    ShowMessage(nullptr, "Saved", MsgIcon::Information);
    EXPECT_EQ(Ask(nullptr, "Delete all the selected messages?", MsgIcon::Question), 1);
    EXPECT_EQ(Ask(nullptr, "Again?", MsgIcon::QuestionYesNo), 2) << "anything but confirm is 2";
    ASSERT_EQ(recording.boxes.size(), 3u);
    EXPECT_EQ(recording.boxes[0].mode, MsgButtonMode::MSG_BUTTON_SINGLE);
    EXPECT_TRUE(recording.boxes[0].inLabel);
    EXPECT_EQ(recording.boxes[1].mode, MsgButtonMode::MSG_BUTTON_DOUBLE);
    EXPECT_FALSE(recording.boxes[1].inLabel);
    EXPECT_EQ(recording.boxes[2].first, langText("PUB_BTN_STR_YES_SHI"));
}

} // namespace
