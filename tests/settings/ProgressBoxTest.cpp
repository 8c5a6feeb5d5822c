// The progress box of long operations and the run that drives it.

#include "MessageBoxRecording.h"
#include "settings/Ui_progressbox.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"

#include <QLabel>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The label takes texts of up to 30 bytes of UTF-8, whatever their length in characters. Fifteen
// 'é' are 15 characters and 30 bytes, so they stay in the label. Ten CJK characters and an 'a' are
// only 11 characters but 31 bytes, so they go to the memo. An empty text counts as short.
TEST(ProgressBox, ShortTextsInTheLabelLongerOnesInTheMemo)
{
    useShippedLanguage();
    TProgressBoxForm box(nullptr, MsgButtonMode::MSG_BUTTON_SINGLE);
    struct Row {
        QString text;
        bool inLabel;
    };
    const std::vector<Row> rows = {
        {QString(30, QLatin1Char('a')), true},
        {QString(31, QLatin1Char('a')), false},
        {QString(15, QChar(0x00E9)), true},    // 15 two-byte characters: 30 bytes
        {QString(10, QChar(0x77ED)) + "a", false}, // 10 three-byte characters and one: 31 bytes
        {QString(), true},
    };
    for (const Row& row : rows) {
        box.setText(row.text);
        // Visibility is read with isHidden because the box is never shown here, so isHidden alone
        // tells which widget setText chose. The streamed size names the failing row.
        EXPECT_EQ(!box.MessageStrLabel->isHidden(), row.inLabel) << row.text.size();
        EXPECT_EQ(!box.MessageMemo->isHidden(), !row.inLabel) << row.text.size();
        // Only the widget in use must carry the text, and text() must give it back whichever of
        // the two was chosen.
        EXPECT_EQ(row.inLabel ? box.MessageStrLabel->text() : box.MessageMemo->toPlainText(), row.text);
        EXPECT_EQ(box.text(), row.text);
    }
}

TEST(ProgressBox, TheTwoStyles)
{
    useShippedLanguage();
    TProgressBoxForm plain(nullptr, MsgButtonMode::MSG_BUTTON_NO);
    EXPECT_TRUE(plain.CancleImButton->isHidden());
    EXPECT_TRUE(plain.ImImage_Close->isHidden());
    // Without the button the label moves up to LabelTopNoButton instead of LabelTop.
    EXPECT_EQ(plain.MessageStrLabel->y(), TProgressBoxForm::LabelTopNoButton);

    TProgressBoxForm cancellable(nullptr, MsgButtonMode::MSG_BUTTON_SINGLE);
    EXPECT_FALSE(cancellable.CancleImButton->isHidden());
    EXPECT_FALSE(cancellable.ImImage_Close->isHidden());
    EXPECT_EQ(cancellable.MessageStrLabel->y(), TProgressBoxForm::LabelTop);
    EXPECT_EQ(cancellable.CancleImButton->x(), 97);
    EXPECT_EQ(cancellable.CancleImButton->text(), langText("PUB_CAP_STR_CANCLE"));

    // Any other mode has no button either.
    TProgressBoxForm other(nullptr, MsgButtonMode::MSG_BUTTON_DOUBLE);
    // The constructor folds any mode other than the single button into MSG_BUTTON_NO, so style()
    // no longer reports the mode it was given.
    EXPECT_EQ(other.style(), MsgButtonMode::MSG_BUTTON_NO);
    EXPECT_TRUE(other.CancleImButton->isHidden());
}

TEST(ProgressBox, CancelStaysSetByButtonOrCloseImage)
{
    useShippedLanguage();
    TProgressBoxForm box(nullptr, MsgButtonMode::MSG_BUTTON_SINGLE);
    int heard = 0;
    QObject::connect(&box, &TProgressBoxForm::cancelled, [&] { ++heard; });
    EXPECT_FALSE(box.isCancelled());
    // The second click checks that cancelled is emitted only on the first one, while isCancelled
    // stays true.
    box.CancleImButton->click();
    box.CancleImButton->click();
    EXPECT_TRUE(box.isCancelled());
    EXPECT_EQ(heard, 1) << "told at once, and once";

    TProgressBoxForm closed(nullptr, MsgButtonMode::MSG_BUTTON_SINGLE);
    // Emitting the close image's signal directly reaches the same cancel path as the button.
    emit closed.ImImage_Close->clicked();
    EXPECT_TRUE(closed.isCancelled());
}

TEST(ProgressRun, BusyWhileItRunsAndStopsAtTheStepAfterCancel)
{
    useShippedLanguage();
    QWidget owner;
    std::vector<bool> busy;
    std::vector<int> done;
    // The observer belongs to the class, not to one run, and is called from nextStep with the box
    // and the step's number. Clicking Cancel there stands in for a user pressing it during the
    // run.
    ProgressRun::setStepObserver([](TProgressBoxForm& box, int step) {
        if (step == 3)
            box.CancleImButton->click();
    });
    {
        // The busy callback has recorded true by the time the constructor returns. The block ends
        // the run before the checks below, by which time false has been recorded too.
        ProgressRun run(&owner, MsgButtonMode::MSG_BUTTON_SINGLE, QStringLiteral("Deleting"),
                        [&](bool on) { busy.push_back(on); });
        EXPECT_TRUE(run.box().isVisible());
        EXPECT_EQ(run.box().windowModality(), Qt::ApplicationModal) << "the other windows wait, they are not disabled";
        EXPECT_EQ(run.box().text(), "Deleting");
        EXPECT_EQ(busy, std::vector<bool>{true});
        for (int item = 0; item < 10; ++item) {
            if (!run.nextStep())
                break;
            done.push_back(item);
        }
    }
    // Cleared so the class-wide observer reaches no later test.
    ProgressRun::setStepObserver(nullptr);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2})) << "the item in progress finishes, the next does not start";
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

} // namespace
