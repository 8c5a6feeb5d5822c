/*
 * Tests the picture-based widgets. TImButton picks the frame for its state from a horizontal
 * strip, or paints its own face when it has no picture. TImImage swaps to its pushed picture while
 * pressed and counts a click only on a release inside it. TValidEdit accepts text by an allowed
 * character set and a UTF-8 byte limit. TImageList gives null pictures for indexes out of range.
 */
#include "widgets/TImageList.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns a picture of one colour, so a single pixel shows which picture is in use.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(TImButton, ShowsTheFrameOfItsState)
{
    // Four frames: normal red, hover green, pressed blue, disabled grey.
    QImage strip(40, 10, QImage::Format_RGB32);
    // Frame f covers x from f*10 to f*10+9. For example, the disabled grey frame 3 spans x 30 to
    // 39.
    const QColor frames[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                strip.setPixelColor(f * 10 + x, y, frames[f]);
    TImButton button;
    // The button is exactly one frame wide, so the frame in use fills it.
    button.resize(10, 10);
    button.setPicture(strip);
    button.show();
    EXPECT_EQ(button.currentFrame(), 0);
    // An enter event sent straight to the button marks the hover state without moving the real
    // cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentFrame(), 1);
    button.setDown(true);
    EXPECT_EQ(button.currentFrame(), 2);
    button.setDown(false);
    // The button is un-pressed before it is disabled, so only the disabled state is left to pick a
    // frame.
    button.setEnabled(false);
    EXPECT_EQ(button.currentFrame(), 3);
    // The rendered button must show the grey frame, not just report frame 3.
    EXPECT_EQ(button.grab().toImage().pixelColor(1, 1), QColor(Qt::gray));
}

TEST(TImButton, DrawsItsOwnFaceWithoutAPicture)
{
    TImButton button;
    button.setText("OK");
    button.resize(60, 24);
    const QImage face = button.grab().toImage();
    // The point lies near the top middle of the 60 by 24 face.
    EXPECT_EQ(face.pixelColor(30, 2), QColor(0x1f, 0x6f, 0xd1)) << "the accent colour";
    int clicks = 0;
    QObject::connect(&button, &TImButton::clicked, [&] { ++clicks; });
    // QTest clicks at the widget's centre by default.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(TImImage, PicksThePictureOfItsStateAndClicks)
{
    TImImage image;
    image.resize(16, 16);
    image.setPicture(filled({16, 16}, Qt::red));
    image.setPushedPicture(filled({16, 16}, Qt::blue));
    image.show();
    int clicks = 0;
    QObject::connect(&image, &TImImage::clicked, [&] { ++clicks; });
    // Halfway through the click, the pushed picture is already in use.
    QTest::mousePress(&image, Qt::LeftButton, {}, {8, 8});
    EXPECT_EQ(image.currentPicture().pixelColor(0, 0), QColor(Qt::blue));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, {8, 8});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.currentPicture().pixelColor(0, 0), QColor(Qt::red));
    // A release outside the control is no click.
    QTest::mousePress(&image, Qt::LeftButton, {}, {8, 8});
    // (40, 40) lies outside the 16 by 16 control, so this release must not count as a click.
    QTest::mouseRelease(&image, Qt::LeftButton, {}, {40, 40});
    EXPECT_EQ(clicks, 1);
}

TEST(TValidEdit, RefusesWhatBreaksItsRules)
{
    TValidEdit edit;
    edit.setAllowedCharacters("0123456789+*#");
    // Against these rules, "+123456" fails because it is seven bytes against a limit of six, and
    // "12a" fails because 'a' is not an allowed character.
    edit.setMaxBytes(6);
    struct Case {
        const char* text;
        bool accepted;
    } const cases[] = {
        {"", true}, {"+12345", true}, {"+123456", false}, {"12a", false}, {"*#", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit.accepts(QString::fromUtf8(c.text)), c.accepted) << c.text;
    // Keys arrive one at a time. 'a' and 'b' are refused as characters, and every digit after the
    // sixth is refused by the byte limit, which leaves "123456".
    QTest::keyClicks(&edit, "12ab3456789");
    EXPECT_EQ(edit.text(), "123456") << "typing past the rules is refused";

    TValidEdit names;
    names.setMaxBytes(4);
    EXPECT_TRUE(names.accepts(QStringLiteral("ab")));
    // U+4E2D is three bytes in UTF-8, so two of them make six, which exceeds the limit of four.
    // With no character set given, the test expects plain letters to pass.
    EXPECT_FALSE(names.accepts(QString(2, QChar(0x4E2D)))) << "six bytes in UTF-8";
}

TEST(TImageList, OutOfRangeIsEmpty)
{
    TImageList list;
    list.add(filled({4, 4}, Qt::red));
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.picture(0).isNull());
    // Both an index past the end and a negative index give a null picture.
    EXPECT_TRUE(list.picture(1).isNull());
    EXPECT_TRUE(list.picture(-1).isNull());
}

} // namespace
