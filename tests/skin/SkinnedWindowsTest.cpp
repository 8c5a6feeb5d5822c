/*
 * Tests when the start screen appears. With only the main sheet present, startSkinAndStartScreen
 * returns null and the skin state becomes SkinFailed. With the shipped resources, it returns a
 * visible, frameless, always-on-top form whose texts come from the language strings and whose
 * pictures come from the skin.
 */
#include "SkinFixture.h"

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/Ui_startfrm.h"
#include "config/ResStringManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TYbUrlLabel.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// resStrings() is called while the working folder is the shipped resources folder, and the
// previous folder is restored afterwards so later relative paths resolve as before.
void useShippedLanguage()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(DATACARD_SOURCE_DIR "/resources"));
    resStrings();
    QDir::setCurrent(previous);
}

TEST(StartScreen, NotShownWithoutTheOtherWindowsSheet)
{
    useShippedLanguage();
    SkinFixture skin;
    // Writes Main_RIDE.ini and its PNG into the fixture's temporary folder, with no Others_RIDE
    // files at all.
    skin.writeSkin("Main_RIDE", "[MAIN.X]\n"); // only the main sheet is there
    EXPECT_EQ(startSkinAndStartScreen(), nullptr);
    EXPECT_EQ(currentSkinState(), SkinFailed);
}

TEST(StartScreen, ShownWithTheShippedSkin)
{
    useShippedLanguage();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(DATACARD_SOURCE_DIR "/resources"));
    // The shipped skin is found through the working folder, which is restored at once. The
    // unique_ptr owns the returned form and deletes it at the end of the test.
    std::unique_ptr<TStartForm> start(startSkinAndStartScreen());
    QDir::setCurrent(previous);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->size(), QSize(388, 242));
    EXPECT_TRUE(start->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(start->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(start->Label_ProductName->text(), "Datacard Companion");
    EXPECT_EQ(start->Label_PCSoftwareVersion->text(), QString::fromLatin1(programVersion()));
    EXPECT_EQ(start->Label_Init->text(), langText("Main_INIT_STR"));
    EXPECT_FALSE(start->Image3->isHidden());
    EXPECT_TRUE(start->Animate_Back->isHidden());
    EXPECT_TRUE(start->YbUrlLabel_HomePage->isHidden());
    EXPECT_FALSE(start->Image1->picture().isNull()) << "the top picture comes from the skin";
    EXPECT_FALSE(start->Image2->picture().isNull());
    // No SkinFixture exists here whose destructor would tear the skin down, so the test does it
    // itself.
    destroySkinManager();
}

} // namespace
