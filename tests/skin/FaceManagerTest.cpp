/*
 * Checks how the skin manager reads INI sections and applies them to widgets: rectangles cut
 * pictures from the loaded sheet, decimal colours go to palette roles chosen by the widget's exact
 * class, and picture controls take their named images. Before each test the fixture writes the
 * Others sheet with its INI, then creates, enables and selects the manager. The state tests show
 * that these steps must come in that order, and that a failed selection leaves skinning off until
 * the manager is destroyed. ScopedOthersSkin covers widgets made while no manager exists.
 */
#include "SkinFixture.h"

#include "widgets/PictureWidgets.h"
#include "widgets/TImageList.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TYbUrlLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A window class of the program's kind: derived from the plain window class.
class Form : public QWidget {
    Q_OBJECT
};

// One section per case; colours are decimal numbers whose low byte is red, as the button and label
// checks show.
const QByteArray kIni =
    "[T.LIST]\nImage0=0,0,8,8\nImage1=32,0,8,8\nImage3=0,32,8,8\n"
    "[T.NOLIST]\nImage1=0,0,8,8\n"
    "[T.RED]\nImage=0,0,16,16\n"
    "[T.BLUE]\nImage= 0,40,4,4\n"
    "[T.ZEROWIDTH]\nImage=10,20,0,16\n"
    "[T.NEGATIVE]\nImage=-1,0,16,16\n"
    "[T.THREE]\nImage=0,0,16\n"
    "[T.HUGE]\nImage=30,30,100000,100000\n"
    "[T.OUTSIDE]\nImage=500,500,10,10\n"
    "[T.BUTTON]\nColor=255\nHot Color=16711680\n"
    "[T.IMAGE]\nImage=0,0,8,8\nImage Pushed=32,0,8,8\nImage Hot=0,32,8,8\n"
    "[T.LABEL]\nColor=65280\nBack Color=16777215\n"
    "[T.LINK]\nColor=255\nHot Color=65280\n"
    "[T.BADCOLOR]\nColor=red\nBack Color=\n"
    "[T.LONG]\nColor=" + QByteArray(97, '0') + "255\n"
    "[T.WINDOW]\nBack Color=8421504\n";

class FaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        skin.writeSkin("Others_RIDE", kIni);
        createSkinManager();
        enableSkinManager(1);
        // Selection fails unless a manager was first created and enabled.
        ASSERT_TRUE(selectSkinSheet(FaceManager::OthersSheet));
    }
    SkinFixture skin;
};

// The middle pixel is enough to tell which coloured area of the sheet a rectangle cut.
QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A rectangle needs four numbers, a positive width and height and an origin on the sheet; one
// running past the edge is clipped, so from 30,30 on the 64 by 64 sheet only 34 pixels remain each
// way.
TEST_F(FaceManagerTest, RectanglesCutPicturesOnlyWhenValid)
{
    const FaceManager& m = *skinManager();
    struct Case {
        const char* section;
        bool picture;
        QSize size;
        QColor colour;
    } const cases[] = {
        {"T.RED", true, {16, 16}, Qt::red},
        {"T.BLUE", true, {4, 4}, Qt::blue},       // a blank before the first number
        {"T.ZEROWIDTH", false, {}, {}},
        {"T.NEGATIVE", false, {}, {}},
        {"T.THREE", false, {}, {}},               // three numbers are no rectangle
        {"T.HUGE", true, {34, 34}, Qt::white},    // cut at the sheet's edge
        {"T.OUTSIDE", false, {}, {}},
        {"T.MISSING", false, {}, {}},
    };
    for (const Case& c : cases) {
        // A missing section gives an empty optional just as a bad rectangle does.
        const auto picture = m.readPicture(c.section, "Image");
        ASSERT_EQ(picture.has_value(), c.picture) << c.section;
        if (picture) {
            EXPECT_EQ(picture->size(), c.size) << c.section;
            EXPECT_EQ(centre(*picture), c.colour) << c.section;
        }
    }
}

// Image0, Image1 and so on are read in order until a key is missing, so Image3 after the absent
// Image2 is skipped.
TEST_F(FaceManagerTest, ImageListTakesPicturesUpToTheFirstGap)
{
    TImageList list;
    // A picture added beforehand shows the list is emptied before the skin fills it.
    list.add(QImage(4, 4, QImage::Format_RGB32));
    applySkinTo(&list, "T.LIST");
    ASSERT_EQ(list.count(), 2) << "Image3 after the gap is not read";
    EXPECT_EQ(centre(list.picture(0).toImage()), Qt::red);
    EXPECT_EQ(centre(list.picture(1).toImage()), Qt::green);
    EXPECT_TRUE(list.picture(2).isNull());

    applySkinTo(&list, "T.NOLIST");
    EXPECT_EQ(list.count(), 0) << "cleared first, and no Image0";
}

TEST_F(FaceManagerTest, ImageButtonTakesColoursWithoutAPicture)
{
    TImButton button;
    // A section without Image leaves the picture empty while its colours still apply; a later
    // section with Image sets the picture.
    applySkinTo(&button, "T.BUTTON");
    EXPECT_TRUE(button.picture().isNull());
    EXPECT_EQ(button.fontColor(), QColor(255, 0, 0)) << "blue sits in the high byte";
    EXPECT_EQ(button.hotFontColor(), QColor(0, 0, 255));
    applySkinTo(&button, "T.RED");
    EXPECT_EQ(button.picture().size(), QSize(16, 16));
}

TEST_F(FaceManagerTest, ImageControlTakesItsThreePictures)
{
    QWidget form;
    auto* image = new TImImage(&form);
    // Image, Image Pushed and Image Hot fill the three pictures of a control that has a parent.
    applySkinTo(image, "T.IMAGE");
    EXPECT_EQ(centre(image->picture()), Qt::red);
    EXPECT_EQ(centre(image->pushedPicture()), Qt::green);
    EXPECT_EQ(centre(image->hotPicture()), Qt::blue);

    // A control without a parent is a window of its own, and a window only
    // takes its back colour.
    TImImage alone;
    applySkinTo(&alone, "T.IMAGE");
    EXPECT_TRUE(alone.picture().isNull());
}

TEST_F(FaceManagerTest, ColoursGoWhereTheControlClassSays)
{
    // One Color key lands in different places: WindowText for a label, the link colour and
    // WindowText for a link, Text for a multi-line edit and Base for a line edit; Back Color fills
    // Window and turns on background filling.
    QLabel label;
    applySkinTo(&label, "T.LABEL");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_TRUE(label.autoFillBackground());

    TYbUrlLabel link;
    applySkinTo(&link, "T.LINK");
    EXPECT_EQ(link.linkColor(), QColor(255, 0, 0));
    EXPECT_EQ(link.hotColor(), QColor(0, 255, 0));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(255, 0, 0));

    QTextEdit memo;
    applySkinTo(&memo, "T.LINK");
    EXPECT_EQ(memo.palette().color(QPalette::Text), QColor(255, 0, 0));

    Form window;
    // The line edit has a parent so it counts as a control, not as a window that would take only
    // the back colour.
    auto* edit = new QLineEdit(&window);
    applySkinTo(edit, "T.LINK");
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));

    applySkinTo(&window, "T.WINDOW");
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_TRUE(window.autoFillBackground());

    // A label is a label: its "Image" key is never read.
    QLabel pictureLabel;
    // T.RED holds an Image key, yet no pixmap is set.
    applySkinTo(&pictureLabel, "T.RED");
    EXPECT_TRUE(pictureLabel.pixmap().isNull());
}

TEST_F(FaceManagerTest, UnreadableColoursAndLongValues)
{
    QLabel label;
    const QColor before = label.palette().color(QPalette::WindowText);
    // Colour text that is not a number, or is empty, leaves the palette and the background fill as
    // they were.
    applySkinTo(&label, "T.BADCOLOR");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), before);
    EXPECT_FALSE(label.autoFillBackground()) << "an empty Back Color is not taken";

    // 100 characters are cut to 99: "...0255" reads as 25.
    applySkinTo(&label, "T.LONG");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(25, 0, 0));
}

TEST_F(FaceManagerTest, PicturesGoToPictureWidgets)
{
    TYbBackImage back;
    TImage plain;
    TImPanel panel;
    // Background image, plain image and panel all take the Image key.
    applySkinTo(&back, "T.RED");
    applySkinTo(&plain, "T.BLUE");
    applySkinTo(&panel, "T.RED");
    EXPECT_EQ(centre(back.picture()), Qt::red);
    EXPECT_EQ(centre(plain.picture()), Qt::blue);
    EXPECT_FALSE(panel.picture().isNull());
}

// Creation moves SkinNone to SkinReady, and selecting before enabling gives SkinFailed; after one
// failed selection even a later successful one applies nothing until destroySkinManager resets to
// SkinNone.
TEST(FaceManagerState, FailedSelectionSwitchesSkinningOffUntilDestroyed)
{
    SkinFixture skin;
    skin.writeSkin("Others_RIDE", "[T.RED]\nImage=0,0,16,16\n");
    // The false flag writes the INI without its PNG sheet.
    skin.writeSkin("Main_RIDE", "[T.RED]\nImage=0,0,16,16\n", false); // no sheet
    EXPECT_EQ(currentSkinState(), SkinNone);
    EXPECT_FALSE(selectSkinSheet(FaceManager::OthersSheet)) << "no manager";

    createSkinManager();
    EXPECT_EQ(currentSkinState(), SkinReady);
    EXPECT_FALSE(selectSkinSheet(FaceManager::OthersSheet)) << "not enabled yet";
    EXPECT_EQ(currentSkinState(), SkinFailed);

    destroySkinManager();
    createSkinManager();
    enableSkinManager(1);
    // Sheet number 3 is none of the known sheets.
    EXPECT_FALSE(selectSkinSheet(3));
    destroySkinManager();
    createSkinManager();
    enableSkinManager(1);
    EXPECT_FALSE(selectSkinSheet(FaceManager::MainSheet)) << "Main_RIDE.png is missing";
    EXPECT_TRUE(selectSkinSheet(FaceManager::OthersSheet));
    TYbBackImage back;
    applySkinTo(&back, "T.RED");
    EXPECT_TRUE(back.picture().isNull()) << "off until the manager is destroyed";

    destroySkinManager();
    EXPECT_EQ(currentSkinState(), SkinNone);
    createSkinManager();
    enableSkinManager(1);
    ASSERT_TRUE(selectSkinSheet(FaceManager::OthersSheet));
    applySkinTo(&back, "T.RED");
    EXPECT_FALSE(back.picture().isNull());
}

// isClass compares the exact class name, so base classes never match, and a null widget matches
// nothing.
TEST(FaceManagerState, ClassTestIgnoresAncestors)
{
    TImButton button;
    EXPECT_TRUE(FaceManager::isClass(&button, "TImButton"));
    EXPECT_FALSE(FaceManager::isClass(&button, "QAbstractButton"));
    TYbBackImage back;
    EXPECT_FALSE(FaceManager::isClass(&back, "PictureWidget"));
    EXPECT_FALSE(FaceManager::isClass(nullptr, "TImButton"));
}

// With no manager, ScopedOthersSkin makes a ready one for its scope and destroys it on leaving,
// while pictures already applied stay on the widget; an existing manager is used and left in
// place.
TEST(FaceManagerState, WindowsMadeLaterBorrowOrMakeAManager)
{
    SkinFixture skin;
    skin.writeSkin("Others_RIDE", "[T.RED]\nImage=0,0,16,16\n");
    TYbBackImage back;
    {
        ScopedOthersSkin scoped;
        EXPECT_EQ(currentSkinState(), SkinReady);
        applySkinTo(&back, "T.RED");
    }
    EXPECT_FALSE(back.picture().isNull());
    EXPECT_EQ(skinManager(), nullptr) << "its own manager is gone again";

    createSkinManager();
    enableSkinManager(1);
    {
        ScopedOthersSkin scoped;
    }
    EXPECT_NE(skinManager(), nullptr) << "a manager it found stays";
}

} // namespace

#include "FaceManagerTest.moc"
