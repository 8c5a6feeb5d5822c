// The message settings page offscreen, its card and library a recording
// stand-in: the controls, what the card state and showing do to them, and
// which user actions offer Apply.

#include "FakeSmsSettingsLibrary.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "config/AllConfigFile.h"
#include "sms/Ui_setmsgfrm.h"
#include "widgets/TImButton.h"
#include "widgets/TValidEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The background the page gives disabled controls, checked in the Base and Button colours of their
// palettes.
const QColor kSilver{0xc0, 0xc0, 0xc0};

// The page runs offscreen over a recording fake library and a settings record filled in memory
// only. The record holds centre "+8613800000000", validity "1", report "0" and storage "1". The
// page's caption is captured into caption.
class SetMsgForm : public ::testing::Test {
protected:
    SetMsgForm()
    {
        AllConfig& r = file.record();
        setAllConfigText(r.smsCenter, QStringLiteral("+8613800000000"));
        setAllConfigText(r.validity, QStringLiteral("1"));
        setAllConfigText(r.deliveryReport, QStringLiteral("0"));
        setAllConfigText(r.smsStorage, QStringLiteral("1"));
        // The page hands its caption to this setter instead of a main window; the showing test
        // reads it.
        page.setCaptionSetter([this](const QString& text) { caption = text; });
        // The main panel is on screen; the page shows when it is chosen.
        page.hide();
        panel.show();
    }

    // The texts of a combo's items, in their order.
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // The page takes its texts when it is made.
    bool languageLoaded = (useShippedLanguage(), true);
    AllConfigFile file{QStringLiteral("unused-allconfig.ran")};
    FakeSmsSettingsLibrary library;
    QWidget panel;
    // Declared after languageLoaded, file, library and panel, so all of them exist before the page
    // is made and it is destroyed before them.
    TSet_msgform page{file, &panel, &library};
    QString caption;
    MessageBoxRecording boxes;
};

TEST_F(SetMsgForm, ControlsTextsAndTheCentreFieldsRules)
{
    EXPECT_EQ(page.parentWidget(), &panel);
    EXPECT_EQ(page.pos(), QPoint(183, 10));
    EXPECT_EQ(page.Label_MSGCen->text(), langText("SET_LAB_STR_MSGCENTERNUM"));
    EXPECT_EQ(page.Label_MSGTime->text(), langText("SET_LAB_STR_MSGSAVETIME"));
    EXPECT_EQ(page.Label_SMSStore->text(), langText("SET_SMS_LOC"));
    EXPECT_EQ(page.RadioGroup_MSGState->title(), langText("SET_RDG_STR_MSGREPORTSTATUS"));
    EXPECT_EQ(page.reportItem(0)->text(), langText("SET_RDG_STR_MSGREPORTSTATUS_TURNON"));
    EXPECT_EQ(page.reportItem(1)->text(), langText("SET_RDG_STR_MSGREPORTSTATUS_TURNOFF"));
    EXPECT_EQ(page.ApplyButton->text(), langText("PUB_BTN_STR_APPLY"));
    EXPECT_EQ(page.CancelButton->text(), langText("PUB_CAP_STR_CANCLE"));
    EXPECT_EQ(items(page.ComboBox_MSGTime),
              (QStringList{langText("SET_LAB_STR_MSGSAVETIME_FIRST"), langText("SET_LAB_STR_MSGSAVETIME_SECOND"),
                           langText("SET_LAB_STR_MSGSAVETIME_THIRD"), langText("SET_LAB_STR_MSGSAVETIME_FOURTH")}));
    // The card memory is no choice of the user: default, SIM, PC.
    EXPECT_EQ(items(page.Combo_SMSStore), (QStringList{langText("SET_SMS_LOC_DEFAULT"), langText("SET_SMS_LOC_SIM"),
                                                       langText("SET_SMS_LOC_PC")}));
    // Apply and Cancel must not overlap on the page.
    EXPECT_FALSE(page.ApplyButton->geometry().intersects(page.CancelButton->geometry()));

    // Until the SIM is ready the card's own settings cannot be changed.
    EXPECT_FALSE(page.Edit_MSGCen->isEnabled());
    // The disabled controls are the ones the card holds. Validity and report stay enabled, as the
    // no-SIM Apply test in the card tests shows.
    EXPECT_FALSE(page.Combo_SMSStore->isEnabled());

    // The field takes an optional leading '+' and digits only. "+" with 31 digits is accepted and
    // "+" with 32 is refused, as are dashes, spaces, '*', '#' and quotes.
    for (const char* number : {"+8613010112500", "10086", "+1234567890123456789012345678901"})
        EXPECT_TRUE(page.Edit_MSGCen->accepts(QString::fromLatin1(number))) << number;
    for (const char* number : {"+86-130", "1 0086", "*100#", "138\";", "+12345678901234567890123456789012"})
        EXPECT_FALSE(page.Edit_MSGCen->accepts(QString::fromLatin1(number))) << number;
}

// With a Ready SIM the page reads centre and location from the library and stores them. Any other
// state greys the card's controls and asks the library nothing.
TEST_F(SetMsgForm, TheCardStateGreysOrReadsTheCardsSettings)
{
    library.centre = "+8613010112500";
    library.location = 2;
    page.CardStateChanged(Ready);
    EXPECT_TRUE(page.Edit_MSGCen->isEnabled());
    EXPECT_TRUE(page.Combo_SMSStore->isEnabled());
    EXPECT_NE(page.Edit_MSGCen->palette().color(QPalette::Base), kSilver);
    EXPECT_EQ(page.Edit_MSGCen->text(), QStringLiteral("+8613010112500"));
    EXPECT_STREQ(file.record().smsCenter, "+8613010112500");
    // The location 2 is stored as the character '2' in the first byte of smsStorage.
    EXPECT_EQ(file.record().smsStorage[0], '2');
    ASSERT_FALSE(library.configs.empty());
    // After taking in the card's values, the page updates the library's send config, so that is
    // its last call.
    EXPECT_EQ(library.calls.back(), "SetSmsConfig");

    for (int state : {NoSim, WaitPin, NetworkCheck, NotDetected}) {
        library.calls.clear();
        page.CardStateChanged(state);
        // cardState() reports the last state given, whatever that state is.
        EXPECT_EQ(page.cardState(), state);
        EXPECT_FALSE(page.Edit_MSGCen->isEnabled()) << state;
        EXPECT_FALSE(page.Combo_SMSStore->isEnabled()) << state;
        EXPECT_EQ(page.Edit_MSGCen->palette().color(QPalette::Base), kSilver) << state;
        EXPECT_EQ(page.Combo_SMSStore->palette().color(QPalette::Button), kSilver) << state;
        EXPECT_TRUE(library.calls.empty()) << "a SIM that is not ready is not asked";
    }
}

// Showing copies the record into the controls: validity "1" becomes index 1, report "0" becomes
// report index 0, and storage "1" becomes index 1.
TEST_F(SetMsgForm, ShowingFillsTheControlsFromTheRecord)
{
    page.show();
    // Showing sets the page's caption through the setter installed in the fixture.
    EXPECT_EQ(caption, langText("SET_BTN_STR_MSGSETING"));
    // Without a ready SIM the field stays empty: the card was not asked.
    EXPECT_EQ(page.Edit_MSGCen->text(), QString());
    EXPECT_TRUE(library.cardCalls().empty());
    EXPECT_EQ(page.ComboBox_MSGTime->currentIndex(), 1);
    EXPECT_EQ(page.reportIndex(), 0);
    EXPECT_EQ(page.Combo_SMSStore->currentIndex(), 1);
    EXPECT_FALSE(page.ApplyButton->isEnabled());

    page.hide();
    page.CardStateChanged(Ready);
    library.centre = "+447785016005";
    library.calls.clear();
    page.show();
    // With a ready SIM, each showing asks the card once, for the centre only.
    EXPECT_EQ(library.cardCalls(), std::vector<std::string>{"GetSmsCenter"});
    EXPECT_EQ(page.Edit_MSGCen->text(), QStringLiteral("+447785016005"));
    EXPECT_STREQ(file.record().smsCenter, "+447785016005");

    page.hide();
    library.getCentreCode = mec::Timeout;
    page.show();
    // A read that fails, here with Timeout, empties the field instead of keeping the previous
    // number.
    EXPECT_EQ(page.Edit_MSGCen->text(), QString());
}

// Each kind of user input enables Apply. Hiding and showing again disables it before the next
// action.
TEST_F(SetMsgForm, WhatTheUserChangesOffersApply)
{
    page.CardStateChanged(Ready);
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"typing a digit", [&] { QTest::keyClicks(page.Edit_MSGCen, "5"); }},
        {"choosing a validity", [&] { QTest::keyClick(page.ComboBox_MSGTime, Qt::Key_Down); }},
        {"choosing a location", [&] { QTest::keyClick(page.Combo_SMSStore, Qt::Key_Down); }},
        {"clicking the report choice",
         // On its indicator: a radio button takes clicks on its circle and text only.
         [&] { QTest::mouseClick(page.reportItem(1), Qt::LeftButton, {}, {6, page.reportItem(1)->height() / 2}); }},
    };
    for (const auto& [name, act] : actions) {
        page.hide();
        page.show();
        ASSERT_FALSE(page.ApplyButton->isEnabled()) << name;
        act();
        EXPECT_TRUE(page.ApplyButton->isEnabled()) << name;
    }
    // Filling the controls by the program is no change.
    page.hide();
    page.show();
    // A card read on Ready fills the field by the program, which leaves Apply off.
    page.CardStateChanged(Ready);
    EXPECT_FALSE(page.ApplyButton->isEnabled());
}

TEST_F(SetMsgForm, ApplyShowsEachOutcomeAndClosesApply)
{
    page.CardStateChanged(Ready);
    page.show();
    page.Edit_MSGCen->setText(QStringLiteral("+8613800100500"));
    page.Combo_SMSStore->setCurrentIndex(2);
    // Enabled by hand, because setText by the program does not offer Apply.
    page.ApplyButton->setEnabled(true);
    // Both setters fail, so one box is raised per failure: the centre's first, then the
    // location's.
    library.setCentreCode = mec::Failed;
    library.setLocationCode = mec::Failed;
    page.ApplyButton->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_CSCA_FAIL"));
    EXPECT_EQ(boxes.boxes[1].text, langText("SET_SMSLOC_FAIL"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information);
    // Apply is disabled after it runs, even when every setting failed.
    EXPECT_FALSE(page.ApplyButton->isEnabled());
}

// SetTabStops(false) leaves every input at ClickFocus and SetTabStops(true) adds TabFocus. Cancel
// hides the page and calls the cancel handler once, with no card call and no box.
TEST_F(SetMsgForm, TabStopsAndCancel)
{
    page.SetTabStops(false);
    const QWidget* inputs[] = {page.Edit_MSGCen, page.ComboBox_MSGTime, page.Combo_SMSStore, page.reportItem(0),
                               page.reportItem(1)};
    for (const QWidget* input : inputs)
        EXPECT_EQ(input->focusPolicy(), Qt::ClickFocus) << input->objectName().toStdString();
    page.SetTabStops(true);
    for (const QWidget* input : inputs)
        EXPECT_TRUE(input->focusPolicy() & Qt::TabFocus) << input->objectName().toStdString();

    int profilesShown = 0;
    page.setCancelHandler([&] { ++profilesShown; });
    page.show();
    page.CancelButton->click();
    EXPECT_TRUE(page.isHidden());
    EXPECT_EQ(profilesShown, 1);
    EXPECT_TRUE(library.cardCalls().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
