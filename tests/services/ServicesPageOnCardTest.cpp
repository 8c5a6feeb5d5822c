// The supplementary-services page on its own, offscreen, through the real
// device library on the virtual card, nothing else talking to the card: the
// card's count of command lines is the page's alone. A cancel at each step
// of the reading, and a page that goes while the card works.

#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "config/AllConfig.h"
#include "config/AllConfigFile.h"
#include "services/Ui_setsupply.h"
#include "settings/Ui_progressbox.h"
#include "widgets/TImButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>

#include <memory>

namespace {

using S = SupplementarySettings;

class ServicesPageOnCard : public LibraryTest {
protected:
    QJsonObject scenarioChanges() const override
    {
        return {{"services", QJsonObject{{"forwarding", QJsonArray{QJsonObject{{"reason", 2}, {"number", "777"}}}}}}};
    }
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_EQ(startCode, mec::Ok);
        bringUp();
        useShippedLanguage();
        record = std::make_unique<AllConfigFile>(dir.path() + "/" + AllConfigFile::FileName);
        record->record().callerIdMode = CallerIdNotApplied;
    }
    void TearDown() override
    {
        ProgressRun::setStepObserver(nullptr);
        page.reset();
        LibraryTest::TearDown();
    }

    // A new page, shown with the SIM ready: its reading starts.
    void openPage()
    {
        page = std::make_unique<TSet_SS>(*record);
        page->CardStateChanged(Ready);
        page->show();
        ASSERT_TRUE(page->reading());
    }
    double commandLines()
    {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()["commandLines"]
            .toDouble();
    }
    // Everything asked of the card so far has run and come back.
    static bool cardQuiet()
    {
        QObject probe;
        bool back = false;
        cardClient().run(&probe, [] {}, [&] { back = true; });
        return pumpEventsUntil([&] { return back; });
    }

    MessageBoxRecording boxes;
    std::unique_ptr<AllConfigFile> record;
    std::unique_ptr<TSet_SS> page;
};

TEST_F(ServicesPageOnCard, ACancelAtEachStepAsksTheCardNothingMoreAndKeepsWhatWasRead)
{
    // Four reasons, five facilities, the number's presentation, waiting:
    // one card request a step.
    const struct {
        int cancelAt;
        int forwardingMask;
        int barringMask;
        bool presentationRead;
    } cases[] = {
        {0, S::AllReasons, S::AllFacilities, false},
        {2, 4 | 8, S::AllFacilities, false},
        {4, 0, S::AllFacilities, false},
        {7, 0, 8 | 16, false},
        {10, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        ProgressRun::setStepObserver([&](TProgressBoxForm& box, int step) {
            if (step == c.cancelAt)
                box.CancleImButton->click();
        });
        const double before = commandLines();
        openPage();
        ASSERT_TRUE(pumpEventsUntil([&] { return !page->reading(); }));
        ASSERT_TRUE(cardQuiet());
        EXPECT_EQ(commandLines() - before, c.cancelAt) << "nothing asked from the cancelled step on";
        EXPECT_EQ(page->settings().forwardingReadMask(), c.forwardingMask);
        EXPECT_EQ(page->settings().barringReadMask(), c.barringMask);
        EXPECT_EQ(page->CheckBox_CLIP->isEnabled(), c.presentationRead);
        EXPECT_FALSE(page->CheckBox_CCWA->isEnabled());
        EXPECT_FALSE(page->settings().loaded()) << "the rest is read at the next showing";
        EXPECT_TRUE(boxes.boxes.empty()) << "a cancelled reading gives no verdict";
        // The boxes of the reasons read are there to be changed.
        EXPECT_EQ(page->CheckBox_CFNRY->isEnabled(), (c.forwardingMask & 4) == 0);
        EXPECT_EQ(page->CheckBox_CFNRY->isChecked(), (c.forwardingMask & 4) == 0);
        page.reset();
    }

    // Without a cancel: every step, one verdict.
    ProgressRun::setStepObserver(nullptr);
    const double before = commandLines();
    openPage();
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(pumpEventsUntil([&] { return !page->reading(); }));
    EXPECT_EQ(commandLines() - before, 4 + 5 + 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_SUPPLY_SUCCESS"));
}

TEST_F(ServicesPageOnCard, APageThatGoesWhileTheCardWorksGetsNothing)
{
    ASSERT_EQ(control("fault slow 300").rfind("OK", 0), 0u);
    const double before = commandLines();
    openPage();
    ASSERT_TRUE(pumpEventsUntil([&] { return commandLines() - before >= 1; }));
    page.reset();
    ASSERT_TRUE(cardQuiet());
    EXPECT_EQ(cardClient().pending(), 0u);
    EXPECT_EQ(commandLines() - before, 1) << "the page's next request was never made";
    EXPECT_TRUE(boxes.boxes.empty());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TProgressBoxForm*>(top), nullptr) << "the progress box went with the page";
}

}  // namespace
