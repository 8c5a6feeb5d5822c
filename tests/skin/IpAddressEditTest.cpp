/*
 * Tests the four-field address editor. setText accepts only four decimal octets up to 255 and
 * blanks the control otherwise, and text() reads empty fields as zero. Typing moves the focus on a
 * dot, on a full octet, or on Backspace in an empty field. Keys go to the application's focus
 * widget, so the editor is shown and made active before any typing.
 */
#include "widgets/TIpAddressEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types into whichever field has the focus, as a user does.
void typeKeys(const QString& keys)
{
    // Focus is looked up again for every key, since an earlier key may have moved it.
    for (QChar c : keys) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (c == QLatin1Char('\b'))
            QTest::keyClick(focused, Qt::Key_Backspace);
        else
            QTest::keyClick(focused, c.toLatin1());
    }
}

TEST(TIpAddressEdit, ReadsEmptyFieldsAsZeroAndTakesOnlyAddresses)
{
    TIpAddressEdit edit;
    EXPECT_EQ(edit.text(), "0.0.0.0") << "a blank control";
    EXPECT_TRUE(edit.isBlank());

    struct Case {
        const char* given;
        bool taken;
        const char* reads;
    } const cases[] = {
        {"192.168.1.20", true, "192.168.1.20"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"010.001.0.7", true, "10.1.0.7"},  // leading zeros are no octal
        {"", true, "0.0.0.0"},
        {"256.1.1.1", false, "0.0.0.0"},
        {"1.2.3", false, "0.0.0.0"},
        {"1.2.3.4.5", false, "0.0.0.0"},
        {"1..2.3", false, "0.0.0.0"},
        {"a.b.c.d", false, "0.0.0.0"},
        {"1.2.3.-4", false, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        // A valid address set first shows that a refused text blanks the control rather than
        // keeping the old value.
        edit.setText("9.9.9.9");
        EXPECT_EQ(edit.setText(QString::fromLatin1(c.given)), c.taken) << c.given;
        EXPECT_EQ(edit.text(), c.reads) << c.given;
    }

    edit.setText("10.0.0.1");
    // Cleared fields read as 0, so a partly filled control still yields four octets.
    edit.field(1)->clear();
    edit.field(3)->clear();
    EXPECT_EQ(edit.text(), "10.0.0.0") << "a partly filled control";
    edit.clear();
    EXPECT_TRUE(edit.isBlank());
    EXPECT_EQ(edit.text(), "0.0.0.0");
}

TEST(TIpAddressEdit, DotsAndFullOctetsMoveOn)
{
    TIpAddressEdit edit;
    edit.show();
    // Key clicks reach the focused field only once the editor is the active window.
    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.field(0)->setFocus();

    typeKeys("10.0.0.255");
    EXPECT_EQ(edit.text(), "10.0.0.255");
    EXPECT_EQ(QApplication::focusWidget(), edit.field(3));

    edit.clear();
    edit.field(0)->setFocus();
    typeKeys("19216811");  // 192 and 168 are full; 1 and then 1 stay in one field
    EXPECT_EQ(edit.text(), "192.168.11.0");
    EXPECT_EQ(QApplication::focusWidget(), edit.field(2));

    edit.clear();
    edit.field(0)->setFocus();
    typeKeys(".");
    EXPECT_EQ(QApplication::focusWidget(), edit.field(0)) << "a dot in an empty field skips nothing";
    // The 6 would make 256, so it is dropped and the field keeps 25.
    typeKeys("256");
    EXPECT_EQ(edit.field(0)->text(), "25") << "no octet above 255";
    EXPECT_EQ(QApplication::focusWidget(), edit.field(0)) << "25 may still take a digit";
    // The 5 completes 255 and moves on; the letter is ignored, the dot in the empty second field
    // moves nothing, and the 7 goes into field 1.
    typeKeys("5x.7");
    EXPECT_EQ(edit.text(), "255.7.0.0");
    EXPECT_EQ(QApplication::focusWidget(), edit.field(1));
    // The first Backspace erases the 7; the second, in the now empty field, returns focus to field
    // 0 without erasing there.
    typeKeys("\b\b");
    EXPECT_EQ(QApplication::focusWidget(), edit.field(0)) << "Backspace in an empty field goes back";
    EXPECT_EQ(edit.text(), "255.0.0.0");

    // An impossible octet stays in its field instead of spilling into the
    // next one as another address (99.9.1.23).
    edit.clear();
    edit.field(0)->setFocus();
    typeKeys("999.1.2.3");
    EXPECT_EQ(edit.text(), "99.1.2.3");
}

TEST(TIpAddressEdit, DisabledGreysEveryField)
{
    TIpAddressEdit edit;
    const QColor enabledBack = edit.palette().color(QPalette::Window);
    // Disabling also changes the control's window background, and enabling restores the colour.
    edit.setEnabled(false);
    for (int i = 0; i < TIpAddressEdit::Fields; ++i)
        EXPECT_FALSE(edit.field(i)->isEnabled()) << i;
    EXPECT_NE(edit.palette().color(QPalette::Window), enabledBack);
    edit.setEnabled(true);
    EXPECT_TRUE(edit.field(0)->isEnabled());
    EXPECT_EQ(edit.palette().color(QPalette::Window), enabledBack);
}

} // namespace
