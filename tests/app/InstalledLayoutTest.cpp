#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "config/VolumeConfig.h"
#include "device/CardConfig.h"
#include "platform/DataPaths.h"
#include "TempFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The installed layout over temporary folders for the life of the object;
// the working folder (TempFolder) is elsewhere, so a file that missed the
// rule would land there and not where the test looks.
class InstalledLayout {
public:
    explicit InstalledLayout(const TempFolder& dir)
    {
        dir.write("prefix/share/datacard/language/English.dll", "[STR_ALL_STR]\nGreeting=installed text\n");
        DataPaths::setCurrent(
            DataPaths::installed(dir.file("prefix/share/datacard"), dir.file("config"), dir.file("data")));
    }
    ~InstalledLayout() { DataPaths::setCurrent(DataPaths::runFolder()); }
};

TEST(InstalledLayout, TheSettingsFilesTheCardChoiceAndTheTextsFollowTheRule)
{
    TempFolder dir;
    const InstalledLayout layout(dir);
    dir.write("config/datacard/card.ini", "[Card]\nPort=virtual\nScenario=./virtualcard-scenarios/busy.json\n");

    AllConfigFile settings;
    ASSERT_TRUE(settings.save());
    EXPECT_TRUE(QFileInfo::exists(dir.file("config/datacard/allconfig.ran")));
    EXPECT_EQ(VolumeConfig().read(), (VolumeConfig::Levels{2, 2, 2}));
    EXPECT_TRUE(QFileInfo::exists(dir.file("config/datacard/volconfig.ran")));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.ran"}, QDir::Files), QStringList()) << "nothing in the working folder";

    const CardConfig card = CardConfig::load();
    EXPECT_EQ(card.kind, CardConfig::Kind::Virtual);
    EXPECT_EQ(QString::fromStdString(card.scenario), dir.file("prefix/share/datacard/virtualcard-scenarios/busy.json"))
        << "a relative scenario is one of the shipped files";

    EXPECT_EQ(TResStringManager().Lookup("Greeting"), "installed text");
}

} // namespace
