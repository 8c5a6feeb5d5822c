/*
 * Tests the about box. It first checks the rules for when the card may be asked for its versions
 * and how an internal version is shown. It then builds the box against the library fixture's card
 * and checks which labels are shown and with what text. It also checks that a closed box's pending
 * requests go with it, that any click closes the box with result 1, detail mode on an old card,
 * and a box with no card present.
 */
#include "app/AboutVersions.h"
#include "app/Ui_aboutbox.h"
#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "widgets/TYbUrlLabel.h"

#include <QLabel>
#include <QTest>

#include <algorithm>

namespace {

// The labels that are not hidden, by name.
QStringList shownLabels(const TAboutBox& box)
{
    // LogoImage is left out, so only text lines are compared.
    QStringList names;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (!label->isHidden() && label != box.LogoImage)
            names << label->objectName();
    // Sorted, so the comparison does not depend on the order in which findChildren returns the
    // labels.
    names.sort();
    return names;
}

TEST(AboutVersions, CardIsAskedOnlyWhenPresentAndNothingIsBeingSetUp)
{
    // Of the call states listed only 0 and 3 let the card be asked, and of the data states
    // likewise only 0 and 3; NotDetected blocks the asking whatever the other two are.
    struct Case {
        CardState state;
        int call;
        int data;
        bool ask;
    } const cases[] = {
        {Ready, 0, 0, true},
        {Offline, 0, 0, true},
        {PinCancelled, 0, 0, true},
        {NotDetected, 0, 0, false},
        {Ready, 1, 0, false},  // dialling
        {Ready, 6, 0, false},  // held, dialling
        {Ready, 15, 0, false}, // conference held, dialling
        {Ready, 3, 0, true},   // a call that is under way
        {Ready, 0, 1, false},  // connecting
        {Ready, 0, 2, false},  // cancelling
        {Ready, 0, 4, false},  // hanging up
        {Ready, 0, 3, true},   // connected
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayReadCardVersions(c.state, c.call, c.data), c.ask)
            << int(c.state) << " " << c.call << " " << c.data;
    // Only the exact revision "1" maps to the old-version text; "11" passes unchanged, so the
    // match is not on a prefix.
    EXPECT_EQ(shownInternalVersion("1"), "Old Version befor V1.0.1B11");
    EXPECT_EQ(shownInternalVersion("11"), "11");
    EXPECT_EQ(shownInternalVersion("VC3G200.12"), "VC3G200.12");
}

class AboutBoxOnCard : public LibraryTest {
protected:
    void SetUp() override
    {
        // The shipped language is chosen before the fixture's own set-up runs, so the texts
        // compared through langText below are the ones the box loads.
        useShippedLanguage();
        LibraryTest::SetUp();
        ASSERT_EQ(startCode, mec::Ok);
    }
    void TearDown() override
    {
        // Every answer still owed by the card must arrive before the library is torn down, so that
        // none of it reaches the next test.
        EXPECT_TRUE(drainCard());
        LibraryTest::TearDown();
    }
};

TEST_F(AboutBoxOnCard, ShowsTheCardsVersionsAndImei)
{
    // The first argument is detail mode (detailMode() is false here and true for (true, true));
    // the second lets the box ask the card for its versions.
    TAboutBox box(false, true);
    // The card's lines come from the card thread.
    EXPECT_TRUE(box.Label_IMEINumber->text().isEmpty());
    EXPECT_TRUE(box.Label_HardwareVersion->isHidden());
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(box.size(), QSize(380, 210));
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box.Label_ProductName->text(), "Datacard Companion");
    EXPECT_EQ(box.Label_PCSoftwareVersion->text(), QStringLiteral(DATACARD_VERSION));
    EXPECT_EQ(box.Label_PCSoftwareVersionCaption->text(), langText("Main_PCSOFTVER_CAP_STR"));
    EXPECT_EQ(box.Label_BoardSoftwareVersion->text(), "VC3G200.12.03.07");
    EXPECT_EQ(box.Label_BoardSoftwareVersionCaption->text(), langText("Main_BDSOFTVER_CAP_STR"));
    EXPECT_EQ(box.Label_HardwareVersion->text(), "VC3G-200 HSDPA USB Modem");
    EXPECT_EQ(box.Label_HardwareVersionCaption->text(), langText("Main_HARDVER_CAP_STR"));
    EXPECT_EQ(box.Label_IMEI->text(), langText("PUB_IMEI_NUMBER"));
    EXPECT_EQ(box.Label_IMEINumber->text(), "356938035643809");
    EXPECT_EQ(box.Label_Copyright->text(), langText("Main_COPYRIGHT_STR"));
    // The whole sorted list is compared, so any extra shown label fails the test, not just a
    // missing one.
    EXPECT_EQ(shownLabels(box),
              (QStringList{"Label_BoardSoftwareVersion", "Label_BoardSoftwareVersionCaption", "Label_Copyright",
                           "Label_HardwareVersion", "Label_HardwareVersionCaption", "Label_IMEI",
                           "Label_IMEINumber", "Label_PCSoftwareVersion", "Label_PCSoftwareVersionCaption",
                           "Label_ProductName"}));
    EXPECT_TRUE(box.YbUrlLabel_HomePage->isHidden());
    EXPECT_FALSE(box.detailMode());
}

TEST_F(AboutBoxOnCard, VersionsAreNotAskedWhileTheCardIsBusy)
{
    // The IMEI is still read without asking for versions; only the board and hardware lines stay
    // hidden and empty.
    TAboutBox box(false, false);
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(box.Label_IMEINumber->text(), "356938035643809");
    EXPECT_TRUE(box.Label_BoardSoftwareVersion->isHidden());
    EXPECT_TRUE(box.Label_BoardSoftwareVersionCaption->isHidden());
    EXPECT_TRUE(box.Label_HardwareVersion->isHidden());
    EXPECT_TRUE(box.Label_HardwareVersionCaption->isHidden());
    EXPECT_TRUE(box.Label_BoardSoftwareVersion->text().isEmpty());
}

TEST_F(AboutBoxOnCard, ABoxClosedBeforeTheSlowCardAnsweredGetsNothingAndAClickIsAnsweredMeanwhile)
{
    // A control command to the fixture's card that slows its answers, so the box's requests are
    // still pending when it is closed.
    ASSERT_EQ(control("fault slow 200"), "OK");
    // Taken before the box exists, so that at the end any card command the box ran on the window
    // thread would show as a difference.
    const std::uint64_t fromWindow = DeviceLibrary::instance().windowThreadCommands();
    auto* box = new TAboutBox(false, true);
    // With WA_DeleteOnClose the click below deletes the box while its three requests are still
    // outstanding.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    EXPECT_EQ(cardClient().pending(), 3u) << "IMEI, software and board versions asked";
    // The click that closes the box is answered while the card reads.
    QTest::mouseClick(box->Label_Copyright, Qt::LeftButton, {}, QPoint(3, 3));
    // The pending count drops to zero once the deleted box's requests are withdrawn, not answered.
    ASSERT_TRUE(pumpEventsUntil([&] { return cardClient().pending() == 0; }))
        << "the closed box's requests went with it";
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    // An unchanged count means the click was handled without the window thread waiting on the slow
    // card.
    EXPECT_EQ(DeviceLibrary::instance().windowThreadCommands(), fromWindow);
}

TEST_F(AboutBoxOnCard, AnyClickClosesWithOne)
{
    // "TAboutBox" is the box's own object name, which is why the target is chosen by comparing
    // against the box first.
    for (const char* name : {"Label_Copyright", "Label_ProductName", "YbBackImage_Back", "TAboutBox"}) {
        TAboutBox box(false, false);
        box.show();
        QWidget* target = box.objectName() == name ? &box : box.findChild<QWidget*>(name);
        ASSERT_TRUE(target) << name;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(box.isVisible()) << name;
        // Whichever part is clicked, the box closes with result 1.
        EXPECT_EQ(box.result(), 1) << name;
    }
}

// A card of the first firmware generation, which reports its revision as "1".
class AboutBoxOnOldCard : public AboutBoxOnCard {
    // Replaces the fixture card's identity with revision "1" and a different IMEI, so the IMEI
    // check below shows that this card was the one read.
    QJsonObject scenarioChanges() const override
    {
        return {{"identity", QJsonObject{{"revision", "1"}, {"imei", "490154203237518"}}}};
    }
};

TEST_F(AboutBoxOnOldCard, DetailModeShowsTheInternalVersions)
{
    TAboutBox box(true, true);
    ASSERT_TRUE(settleCard());
    EXPECT_TRUE(box.detailMode());
    EXPECT_FALSE(box.Label_PCSoftwareInterVersion->isHidden());
    EXPECT_FALSE(box.Label_PCSoftwareInterVersionCaption->isHidden());
    EXPECT_EQ(box.Label_PCSoftwareInterVersion->text(), QStringLiteral(DATACARD_VERSION));
    EXPECT_EQ(box.Label_PCSoftwareInterVersionCaption->text(), langText("Main_PCSOFTINTERVER_CAP_STR"));
    EXPECT_FALSE(box.Label_BoardSoftwareInterVersion->isHidden());
    EXPECT_FALSE(box.Label_BoardSoftwareInterVersionCaption->isHidden());
    EXPECT_EQ(box.Label_BoardSoftwareInterVersion->text(), "Old Version befor V1.0.1B11");
    EXPECT_EQ(box.Label_BoardSoftwareInterVersionCaption->text(), langText("Main_BDSOFTINTERVER_CAP_STR"));
    // The plain board line shows the raw revision, while the internal line shows the mapped text.
    EXPECT_EQ(box.Label_BoardSoftwareVersion->text(), "1");
    EXPECT_EQ(box.Label_IMEINumber->text(), "490154203237518");

    // The shown lines follow each other: no two share a place.
    std::vector<int> tops;
    // Five captions are shown in detail mode: software, software internal, board, board internal
    // and hardware. Sorting their tops and finding no equal neighbours proves that no two are
    // placed on the same row.
    for (QLabel* caption : box.findChildren<QLabel*>())
        if (!caption->isHidden() && caption->objectName().endsWith("Caption"))
            tops.push_back(caption->y());
    EXPECT_EQ(tops.size(), 5u);
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end()), tops.end());
}

TEST_F(AboutBoxOnCard, DetailModeWithoutAskingTheCardShowsOnlyThisSoftwaresVersions)
{
    // The software's own internal version needs no card and is shown; the board's internal version
    // is not asked for and stays hidden.
    TAboutBox box(true, false);
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(box.Label_PCSoftwareInterVersion->isHidden());
    EXPECT_TRUE(box.Label_BoardSoftwareInterVersion->isHidden());
    EXPECT_TRUE(box.Label_BoardSoftwareInterVersionCaption->isHidden());
}

TEST(AboutBoxWithoutCard, ShowsOnlyTheProductTheVersionAnEmptyImeiLineAndTheCopyright)
{
    useShippedLanguage();
    TempFolder dir;
    // Port names a file that does not exist in the temporary folder, so start-up reports NoCard.
    dir.write("card.ini", "[Card]\nPort=" + dir.file("no-such-tty").toUtf8() + "\n");
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::NoCard);
    {
        // The main window would not let the card be asked; the box copes
        // when it is.
        TAboutBox box(false, true);
        ASSERT_TRUE(settleCard());
        // The IMEI caption and number are still shown, but empty; no version line from the card
        // appears.
        EXPECT_EQ(shownLabels(box),
                  (QStringList{"Label_Copyright", "Label_IMEI", "Label_IMEINumber", "Label_PCSoftwareVersion",
                               "Label_PCSoftwareVersionCaption", "Label_ProductName"}));
        EXPECT_TRUE(box.Label_IMEI->text().isEmpty());
        EXPECT_TRUE(box.Label_IMEINumber->text().isEmpty());
        EXPECT_EQ(box.Label_PCSoftwareVersion->text(), QStringLiteral(DATACARD_VERSION));
    }
    // The inner scope destroys the box before the library is shut down.
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

} // namespace
