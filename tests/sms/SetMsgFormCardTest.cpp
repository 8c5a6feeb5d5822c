// The message settings page over the real library on the virtual card: the
// card's centre and save location as the page reads and sets them, and the
// configuration the library then sends messages with.

#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "config/AllConfigFile.h"
#include "device/virtualcard/VirtualCard.h"
#include "sms/Ui_setmsgfrm.h"
#include "widgets/TImButton.h"
#include "widgets/TValidEdit.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The scenario's centre.
constexpr const char* kCardCentre = "+8613010112500";

// Fixture for the message settings page on the virtual card. The settings record starts with a
// centre and storage unlike the card's, so any test can tell whether the card's values were taken
// in. The page is built hidden under a shown panel, so each test chooses when it first shows.
class SetMsgFormOnCard : public LibraryTest {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        // The library keeps its message settings across start-ups.
        MEC_SetSmsConfig(MecSmsConfig{});
        LibraryTest::SetUp();
        // Only the low 16 bits of the start code are compared with mec::Ok; the higher bits are
        // not checked.
        ASSERT_EQ(startCode & 0xFFFF, mec::Ok);
        bringUp();
        settings = std::make_unique<AllConfigFile>(dir.file("allconfig.ran"));
        // The factory record is written to disk first. Centre and storage are then overwritten in
        // memory only: "+8613800000000" differs from kCardCentre, and '0' differs from the
        // location 2 that a test chooses.
        ASSERT_TRUE(settings->writeFactoryRecord());
        setAllConfigText(settings->record().smsCenter, QStringLiteral("+8613800000000"));
        setAllConfigText(settings->record().smsStorage, QStringLiteral("0"));
        page = std::make_unique<TSet_msgform>(*settings, &panel);
        page->hide();
        panel.show();
    }
    void TearDown() override
    {
        // The page goes before drainCard, so its outstanding card requests go with it; drainCard
        // then expects nothing left at the card.
        page.reset();
        EXPECT_TRUE(drainCard());
        LibraryTest::TearDown();
    }
    // The SIM is marked ready before the page shows, so showing reads the card; settleCard must
    // succeed before the test goes on.
    void readyAndShown()
    {
        page->CardStateChanged(Ready);
        page->show();
        ASSERT_TRUE(settleCard());
    }
    // Waits for the card after Apply, so the card's answers and the resulting message box are in
    // before any check.
    void apply()
    {
        page->ApplyButtonClick();
        ASSERT_TRUE(settleCard());
    }

    // The control reply carries text before the JSON object, so only the part from the first '{'
    // is parsed.
    QJsonObject cardState()
    {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }
    // The configuration the library will send messages with, read from the singleton, not from the
    // page.
    static MecSmsConfig libraryConfig() { return DeviceLibrary::instance().messages().config(); }
    // Reads one byte of the record at a fixed offset. The tests compare it with the location digit
    // the page stores.
    char storedLocation() const { return reinterpret_cast<const char*>(&settings->record())[4046]; }

    // Collects the message boxes the page raises, so tests can count and read them instead of
    // seeing a dialog.
    MessageBoxRecording boxes;
    QWidget panel;
    std::unique_ptr<AllConfigFile> settings;
    // Declared after panel and settings, so it is destroyed before them; TearDown also resets it
    // first.
    std::unique_ptr<TSet_msgform> page;
};

// The card is asked as soon as the SIM is ready. The field is enabled at once, but its text is
// only the card's centre after the card settles.
TEST_F(SetMsgFormOnCard, AReadySimShowsTheCardsCentre)
{
    page->CardStateChanged(Ready);
    EXPECT_TRUE(page->Edit_MSGCen->isEnabled());
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(page->Edit_MSGCen->text(), QString::fromLatin1(kCardCentre));
    // The card's centre replaces the record's "+8613800000000" and also reaches the library
    // config.
    EXPECT_STREQ(settings->record().smsCenter, kCardCentre);
    EXPECT_STREQ(libraryConfig().smsCenter, kCardCentre);
    page->show();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(page->Edit_MSGCen->text(), QString::fromLatin1(kCardCentre));
    // Filling the field from the card is not a user change, so Apply stays off.
    EXPECT_FALSE(page->ApplyButton->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SetMsgFormOnCard, ApplyingANewCentreAndThePcSetsTheCard)
{
    readyAndShown();
    page->Edit_MSGCen->setText(QStringLiteral("+8613800100500"));
    // Index 2 of the location combo and index 0 of the validity combo; clicking report item 0
    // chooses the first report choice.
    page->Combo_SMSStore->setCurrentIndex(2);
    page->ComboBox_MSGTime->setCurrentIndex(0);
    page->reportItem(0)->click();
    apply();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(cardState()["serviceCentre"].toString(), QStringLiteral("+8613800100500"));
    // Buffer sized to mecsms::CenterSize for MEC_GetSmsCenter to fill.
    char centre[mecsms::CenterSize] = {};
    ASSERT_EQ(MEC_GetSmsCenter(centre), mec::Ok);
    EXPECT_STREQ(centre, "+8613800100500");
    // Primed with 9, so the check proves the call wrote the location.
    std::uint32_t location = 9;
    ASSERT_EQ(MEC_GetSmsSaveLocation(&location), mec::Ok);
    EXPECT_EQ(location, 2u);

    EXPECT_STREQ(settings->record().smsCenter, "+8613800100500");
    EXPECT_EQ(storedLocation(), '2');
    const MecSmsConfig used = libraryConfig();
    EXPECT_STREQ(used.smsCenter, "+8613800100500");
    // Location and validity are kept as digit characters: index 2 gives '2' and index 0 gives '0'.
    // Report item 0 gives 1 in the library config.
    EXPECT_EQ(used.storage, '2');
    EXPECT_EQ(used.validity, '0');
    EXPECT_EQ(used.report, 1);
    EXPECT_FALSE(page->ApplyButton->isEnabled());
}

TEST_F(SetMsgFormOnCard, ACentreTheCardRefusesKeepsTheOldNumber)
{
    readyAndShown();
    // rfind from position 0 checks that the reply starts with "OK". The rule makes the card answer
    // +CSCA= with a cms error 500.
    ASSERT_EQ(control("fault error +CSCA= cms 500").rfind("OK", 0), 0u);
    page->Edit_MSGCen->setText(QStringLiteral("+8613800100500"));
    apply();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_CSCA_FAIL"));
    // After the refusal, record, library and card all still hold the centre read when the page
    // showed, not the typed number.
    EXPECT_STREQ(settings->record().smsCenter, kCardCentre);
    EXPECT_STREQ(libraryConfig().smsCenter, kCardCentre);
    EXPECT_EQ(cardState()["serviceCentre"].toString(), QString::fromLatin1(kCardCentre));

    // A number the field would not take, put there all the same, is refused
    // before the card: the card keeps its centre with no fault rule left.
    ASSERT_EQ(control("fault clear"), "OK");
    boxes.boxes.clear();
    // Set by the program, so the field's own rule is not applied. The text holds a quote, a
    // semicolon and a command.
    page->Edit_MSGCen->setText(QStringLiteral("138\",145;+CFUN=0"));
    apply();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_CSCA_FAIL"));
    EXPECT_EQ(cardState()["serviceCentre"].toString(), QString::fromLatin1(kCardCentre));
    // cfun still 1 shows that the +CFUN=0 inside the text had no effect on the card.
    EXPECT_EQ(cardState()["cfun"].toInt(), 1);
}

// Without a ready SIM the centre and location controls are disabled and the field stays empty.
TEST_F(SetMsgFormOnCard, WithoutAReadySimOnlyValidityAndReportChange)
{
    page->CardStateChanged(NetworkCheck);
    page->show();
    EXPECT_FALSE(page->Edit_MSGCen->isEnabled());
    EXPECT_FALSE(page->Combo_SMSStore->isEnabled());
    EXPECT_EQ(page->Edit_MSGCen->text(), QString());
    page->ComboBox_MSGTime->setCurrentIndex(1);
    page->reportItem(0)->click();
    // Set by the program on a disabled combo, the location is still not stored: the record stays
    // '0' and so does the library config.
    page->Combo_SMSStore->setCurrentIndex(2);
    const std::size_t before = commandsSent();
    apply();

    // commandsSent counts card commands; an equal count proves Apply reached no card.
    EXPECT_EQ(commandsSent(), before) << "the card is not asked";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_STREQ(settings->record().validity, "1");
    // The record keeps the report item's index, "0" for item 0, while the library config holds 1
    // for the same choice.
    EXPECT_STREQ(settings->record().deliveryReport, "0");
    EXPECT_STREQ(settings->record().smsCenter, "+8613800000000");
    EXPECT_EQ(storedLocation(), '0');
    const MecSmsConfig used = libraryConfig();
    EXPECT_EQ(used.validity, '1');
    EXPECT_EQ(used.report, 1);
    EXPECT_EQ(used.storage, '0');
    EXPECT_EQ(cardState()["serviceCentre"].toString(), QString::fromLatin1(kCardCentre));
}

// With the card slowed, the page is destroyed while its reads are still pending.
TEST_F(SetMsgFormOnCard, APageThatGoesWhileTheSlowCardReadsGetsNothing)
{
    ASSERT_EQ(control("fault slow 200"), "OK");
    // Read before the page acts and compared at the end: no command of this test ran on the window
    // thread.
    const std::uint64_t fromWindow = DeviceLibrary::instance().windowThreadCommands();
    page->CardStateChanged(Ready);
    page->show();
    ASSERT_GT(cardClient().pending(), 0u);
    page.reset();
    EXPECT_EQ(cardClient().pending(), 0u) << "its requests went with it";
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    // The late answers are dropped with the page, so the record keeps its old centre and location.
    EXPECT_STREQ(settings->record().smsCenter, "+8613800000000") << "the card's centre was not taken in";
    EXPECT_EQ(storedLocation(), '0');
    EXPECT_EQ(DeviceLibrary::instance().windowThreadCommands(), fromWindow);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
