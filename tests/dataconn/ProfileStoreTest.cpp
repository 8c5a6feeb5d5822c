/*
 * Tests `ProfileStore` directly on record files in a temporary folder. `config.ran` holds the dial
 * profiles with the built-in one at record 0, `defaultcfg.ran` a copy of the default, and
 * `dftndiscfg.ran` the NDIS default with its mark. Loading, listing, finding, appending, updating,
 * deleting and setting the default are each checked for their `ProfileResult` and for the exact
 * bytes left on disk. The cases include missing, short, overlong and folder-shaped files, and
 * damaged files are expected to show up in `RecordFile::takeKeptAside`. The last tests cover file
 * modes and how the default record becomes the `ModemParameters` given to the card.
 */
#include "dataconn/ModemParameters.h"
#include "dataconn/ProfileStore.h"
#include "platform/RecordFile.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include <sys/stat.h>

namespace {

// Unlike the screens helper, this sets no dial number and gives every record a password built from
// its name. Records with equal names differ only where a test sets the APN.
DialProfile profile(const char* name, const char* apn = "")
{
    DialProfile p{};
    setProfileText(p.Name, QString::fromUtf8(name));
    setProfileFlag(p.IsAutoGetAPN, *apn == 0);
    setProfileText(p.APN, QString::fromLatin1(apn));
    setProfileFlag(p.IsAutoGetDNS, true);
    setProfileFlag(p.IsAutoGetPDP, true);
    setProfileText(p.pdpType, QStringLiteral("IP"));
    setProfileText(p.AuthType, QStringLiteral("PAP"));
    setProfileText(p.UserPass, QStringLiteral("pw-") + QString::fromUtf8(name));
    return p;
}

QByteArray bytesOf(std::initializer_list<DialProfile> profiles)
{
    QByteArray out;
    for (const DialProfile& p : profiles)
        out.append(reinterpret_cast<const char*>(&p), sizeof p);
    return out;
}

// The byte set in `rest` lets a byte-for-byte comparison show that the store rewrites the NDIS
// record with only its mark changed.
QByteArray ndisBytes(const char* name, std::int32_t mark)
{
    NdisProfile n{};
    std::strcpy(n.Name, name);
    setNdisDefaultMark(n, mark);
    n.rest[7] = 0x5a; // carried unchanged
    return QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
}

// Built-in "Factory", then "Home" (the default) and "Work".
struct Fixture {
    TempFolder dir;
    ProfileStore store{QStringLiteral(".")};

    // Expectations here fail the test that builds the fixture. The files are written before the
    // two loads read them.
    Fixture()
    {
        dir.write("config.ran", bytesOf({profile("Factory", "cmnet"), profile("Home", "web"), profile("Work")}));
        dir.write("defaultcfg.ran", bytesOf({profile("Home", "web")}));
        dir.write("dftndiscfg.ran", ndisBytes("Ndis", 1));
        EXPECT_EQ(store.loadDefaultProfiles(), ProfileResult::Ok);
        EXPECT_EQ(store.loadFactoryProfile(), ProfileResult::Ok);
    }

    // A non-Ok listing fails the test here, rather than at each caller.
    QStringList names() const
    {
        QStringList out;
        EXPECT_EQ(store.listProfiles(&out), ProfileResult::Ok);
        return out;
    }
};

// Returns only the permission bits, or 0 when `stat` fails, so a missing file never compares equal
// to 0600.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// `isDefault` compares names case-sensitively, so "home" is not the default.
TEST(ProfileStore, StartUpLoadsTheDefaultAndTheBuiltInProfile)
{
    Fixture f;
    EXPECT_EQ(profileText(f.store.defaultProfile().Name), QStringLiteral("Home"));
    EXPECT_EQ(profileText(f.store.factoryProfile().Name), QStringLiteral("Factory"));
    EXPECT_EQ(profileText(f.store.defaultNdisProfile().Name), QStringLiteral("Ndis"));
    EXPECT_TRUE(f.store.isDefault(QStringLiteral("Home")));
    EXPECT_FALSE(f.store.isDefault(QStringLiteral("home")));
    EXPECT_EQ(f.names(), (QStringList{"Factory", "Home", "Work"}));
}

// Each case uses a new folder with the default file missing, cut short, or one byte too long. A
// missing file is `CannotOpen` and nothing is kept aside. A file that is not exactly one record is
// `Damaged` and moved aside. The NDIS default still loads in every case. A `config.ran` of 100
// bytes holds no whole record 0.
TEST(ProfileStore, MissingOrDamagedStartUpFilesLeaveEmptyRecords)
{
    struct Case {
        const char* what;
        QByteArray defaultFile; // empty: no file
        ProfileResult expected;
        bool keptAside;
    } const cases[] = {
        {"missing", {}, ProfileResult::CannotOpen, false},
        {"short", bytesOf({profile("Home")}).left(400), ProfileResult::Damaged, true},
        {"long", bytesOf({profile("Home")}) + "x", ProfileResult::Damaged, true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        if (!c.defaultFile.isEmpty())
            dir.write("defaultcfg.ran", c.defaultFile);
        dir.write("dftndiscfg.ran", ndisBytes("Ndis", 0));
        dir.write("config.ran", QByteArray(100, 'x'));
        ProfileStore store;
        EXPECT_EQ(store.loadDefaultProfiles(), c.expected) << c.what;
        EXPECT_EQ(profileText(store.defaultProfile().Name), QString()) << c.what;
        EXPECT_EQ(profileText(store.defaultNdisProfile().Name), QStringLiteral("Ndis")) << c.what;
        EXPECT_EQ(store.loadFactoryProfile(), ProfileResult::Damaged) << c.what << ": no whole record 0";
        EXPECT_EQ(profileText(store.factoryProfile().Name), QString()) << c.what;
        // Earlier cases are expected to leave nothing here for later ones, so taking the list also
        // empties it.
        const QStringList kept = RecordFile::takeKeptAside();
        EXPECT_EQ(kept.size(), c.keptAside ? 1 : 0) << c.what;
        // A damaged default file is no longer present under its own name.
        EXPECT_FALSE(QFile::exists(dir.file("defaultcfg.ran")) && c.keptAside) << c.what;
    }
}

// A missing `dftndiscfg.ran` still loads as Ok with an empty NDIS record. A present but short one
// makes the whole load `Damaged` and is kept aside.
TEST(ProfileStore, NoNdisDefaultIsNoFailureOfTheStartUpLoad)
{
    TempFolder dir;
    dir.write("defaultcfg.ran", bytesOf({profile("Home")}));
    ProfileStore store;
    EXPECT_EQ(store.loadDefaultProfiles(), ProfileResult::Ok);
    EXPECT_EQ(profileText(store.defaultProfile().Name), QStringLiteral("Home"));
    EXPECT_EQ(profileText(store.defaultNdisProfile().Name), QString());

    dir.write("dftndiscfg.ran", "short");
    EXPECT_EQ(store.loadDefaultProfiles(), ProfileResult::Damaged) << "a damaged one still is";
    EXPECT_EQ(RecordFile::takeKeptAside().size(), 1);
}

// With no file, listing is `CannotOpen`. An empty file lists as Ok and clears the list passed in,
// dropping the stale entry. The first append to it writes exactly one record.
TEST(ProfileStore, AnEmptyFileListsNothingAndTheFirstProfileBecomesRecordZero)
{
    TempFolder dir;
    ProfileStore store;
    QStringList names{QStringLiteral("stale")};
    EXPECT_EQ(store.listProfiles(&names), ProfileResult::CannotOpen) << "no file yet";
    dir.write("config.ran", {});
    EXPECT_EQ(store.listProfiles(&names), ProfileResult::Ok);
    EXPECT_TRUE(names.isEmpty());
    ASSERT_EQ(store.appendProfile(profile("First")), ProfileResult::Ok);
    EXPECT_EQ(dir.read("config.ran"), bytesOf({profile("First")}));
}

// Compared byte for byte: an accepted name adds one record at the end, or creates the file. A
// clash after trimming, a blank name, or a file ending in a partial record leaves it as written.
TEST(ProfileStore, AppendChecksTheNameAndTheFile)
{
    struct Case {
        const char* what;
        QByteArray file; // "-" for none
        const char* name;
        ProfileResult expected;
    } const cases[] = {
        {"added at the end", bytesOf({profile("Factory"), profile("Home")}), "Work", ProfileResult::Ok},
        {"created when missing", "-", "Work", ProfileResult::Ok},
        {"same name", bytesOf({profile("Factory"), profile("Home")}), "Home", ProfileResult::NameRepeated},
        {"same name but for blanks", bytesOf({profile("Factory"), profile("Home")}), " Home  ",
         ProfileResult::NameRepeated},
        {"blank name", bytesOf({profile("Factory")}), "   ", ProfileResult::EmptyName},
        {"broken last record", bytesOf({profile("Factory"), profile("Home")}).chopped(3), "Work",
         ProfileResult::Damaged},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        if (c.file != "-")
            dir.write("config.ran", c.file);
        ProfileStore store;
        EXPECT_EQ(store.appendProfile(profile(c.name)), c.expected) << c.what;
        // When accepted, the expected file is the old bytes (none when it was missing) followed by
        // the new record. When refused, it is the file as written.
        const QByteArray expectedFile = c.expected == ProfileResult::Ok
                                            ? (c.file == "-" ? QByteArray() : c.file) + bytesOf({profile(c.name)})
                                            : c.file;
        if (c.file != "-" || c.expected == ProfileResult::Ok) {
            EXPECT_EQ(dir.read("config.ran"), expectedFile) << c.what;
        }
    }
}

// A directory named `config.ran` makes each of the four operations report `CannotOpen`.
TEST(ProfileStore, AFolderInPlaceOfTheFileCannotBeOpened)
{
    TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.ran")));
    ProfileStore store;
    QStringList names;
    EXPECT_EQ(store.listProfiles(&names), ProfileResult::CannotOpen);
    EXPECT_EQ(store.appendProfile(profile("Work")), ProfileResult::CannotOpen);
    EXPECT_EQ(store.deleteProfile(QStringLiteral("Work")), ProfileResult::CannotOpen);
    EXPECT_EQ(store.setDefaultProfile(QStringLiteral("Work")), ProfileResult::CannotOpen);
}

// Trailing bytes short of a record: listing is `Damaged` but still returns the two whole names,
// and update and delete refuse without writing.
TEST(ProfileStore, AFileOfBrokenRecordsListsTheWholeOnesAndIsNotChanged)
{
    TempFolder dir;
    const QByteArray broken = bytesOf({profile("Factory"), profile("Home")}) + QByteArray(100, 'x');
    dir.write("config.ran", broken);
    ProfileStore store;
    QStringList names;
    EXPECT_EQ(store.listProfiles(&names), ProfileResult::Damaged);
    EXPECT_EQ(names, (QStringList{"Factory", "Home"}));
    EXPECT_EQ(store.updateProfile(profile("Home"), profile("Home2")), ProfileResult::Damaged);
    EXPECT_EQ(store.deleteProfile(QStringLiteral("Home")), ProfileResult::Damaged);
    EXPECT_EQ(dir.read("config.ran"), broken);
}

// Lookup needs an exact, case-sensitive name and returns the first match. The APN tells the twins
// apart.
TEST(ProfileStore, FindGivesTheFirstOfEqualNames)
{
    Fixture f;
    f.dir.write("config.ran", bytesOf({profile("Factory"), profile("Twin", "one"), profile("Twin", "two")}));
    DialProfile found{};
    ASSERT_EQ(f.store.findProfile(QStringLiteral("Twin"), &found), ProfileResult::Ok);
    EXPECT_EQ(profileText(found.APN), QStringLiteral("one"));
    EXPECT_EQ(f.store.findProfile(QStringLiteral("twin"), &found), ProfileResult::NotFound);
}

// `updateProfile` gets the record as loaded and the edited one. The "gone meanwhile" row shows the
// old record is looked up by name. It refuses the built-in name, a clash with another entry after
// trimming, a blank name, and a loaded name no longer in the file, leaving the bytes unchanged.
TEST(ProfileStore, UpdateOverwritesInPlaceAndGuardsTheBuiltInProfile)
{
    struct Case {
        const char* what;
        const char* loaded;
        const char* editedName;
        ProfileResult expected;
    } const cases[] = {
        {"edit in place", "Work", "Work", ProfileResult::Ok},
        {"rename", "Work", "Job", ProfileResult::Ok},
        {"the built-in profile", "Factory", "Factory", ProfileResult::FactoryProfile},
        {"rename onto another", "Work", "Home", ProfileResult::NameRepeated},
        {"rename onto another but for blanks", "Work", " Home", ProfileResult::NameRepeated},
        {"blank name", "Work", " ", ProfileResult::EmptyName},
        {"gone meanwhile", "Gone", "Gone", ProfileResult::NotFound},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QByteArray before = f.dir.read("config.ran");
        // Every edit also changes the APN, so an in-place edit under the same name is still a
        // visible change.
        const DialProfile edited = profile(c.editedName, "edited.apn");
        EXPECT_EQ(f.store.updateProfile(profile(c.loaded), edited), c.expected) << c.what;
        if (c.expected != ProfileResult::Ok) {
            EXPECT_EQ(f.dir.read("config.ran"), before) << c.what;
            continue;
        }
        EXPECT_EQ(f.dir.read("config.ran"), bytesOf({profile("Factory", "cmnet"), profile("Home", "web"), edited}))
            << c.what;
        EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({profile("Home", "web")})) << c.what << ": not the default";
    }
}

// Renaming the default rewrites `defaultcfg.ran` with the whole edited record, and a new store
// loading from the same folder finds the new name.
TEST(ProfileStore, RenamingTheDefaultKeepsItTheDefault)
{
    Fixture f;
    const DialProfile edited = profile("Home2", "new.apn");
    ASSERT_EQ(f.store.updateProfile(profile("Home"), edited), ProfileResult::Ok);
    EXPECT_EQ(f.names(), (QStringList{"Factory", "Home2", "Work"}));
    EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({edited}));
    EXPECT_TRUE(f.store.isDefault(QStringLiteral("Home2")));
    ProfileStore restarted;
    ASSERT_EQ(restarted.loadDefaultProfiles(), ProfileResult::Ok);
    EXPECT_EQ(profileText(restarted.defaultProfile().Name), QStringLiteral("Home2"));
}

// After each case the folder holds only the three files, so the scratch `tempconfig.ran` is gone.
// The default and the built-in profile are refused. A name not in the list counts as Ok and
// changes nothing.
TEST(ProfileStore, DeleteGoesThroughTheScratchFileAndKeepsTheDefault)
{
    struct Case {
        const char* what;
        const char* name;
        ProfileResult expected;
        QStringList after;
    } const cases[] = {
        {"a user profile", "Work", ProfileResult::Ok, {"Factory", "Home"}},
        {"the default", "Home", ProfileResult::IsDefault, {"Factory", "Home", "Work"}},
        {"the built-in profile", "Factory", ProfileResult::FactoryProfile, {"Factory", "Home", "Work"}},
        {"a name not there", "Nobody", ProfileResult::Ok, {"Factory", "Home", "Work"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.store.deleteProfile(QString::fromLatin1(c.name)), c.expected) << c.what;
        EXPECT_EQ(f.names(), c.after) << c.what;
        EXPECT_FALSE(QFile::exists(f.dir.file("tempconfig.ran"))) << c.what << ": scratch file left";
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files),
                  (QStringList{"config.ran", "defaultcfg.ran", "dftndiscfg.ran"}))
            << c.what;
        EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({profile("Home", "web")})) << c.what;
        DialProfile found{};
        // The name in the store's cached default must still be listed after every case.
        EXPECT_EQ(f.store.findProfile(profileText(f.store.defaultProfile().Name), &found), ProfileResult::Ok)
            << c.what << ": the default is still in the list";
    }
}

// With equal names, the later record is the one removed, while `findProfile` returns the earlier
// one.
TEST(ProfileStore, DeleteRemovesTheLastOfEqualNames)
{
    Fixture f;
    f.dir.write("config.ran",
                bytesOf({profile("Factory"), profile("Twin", "one"), profile("Home", "web"), profile("Twin", "two")}));
    ASSERT_EQ(f.store.deleteProfile(QStringLiteral("Twin")), ProfileResult::Ok);
    EXPECT_EQ(f.dir.read("config.ran"), bytesOf({profile("Factory"), profile("Twin", "one"), profile("Home", "web")}));
}

TEST(ProfileStore, ALeftoverScratchFileDoesNotStopADelete)
{
    Fixture f;
    // The scratch file holds text that is no record, and the delete still succeeds.
    f.dir.write("tempconfig.ran", "left by a crash");
    ASSERT_EQ(f.store.deleteProfile(QStringLiteral("Work")), ProfileResult::Ok);
    EXPECT_EQ(f.names(), (QStringList{"Factory", "Home"}));
    EXPECT_FALSE(QFile::exists(f.dir.file("tempconfig.ran")));
}

// Setting a default copies the record from `config.ran` into `defaultcfg.ran`. It also rewrites
// the NDIS record with mark 0, both on disk and in the store's copy.
TEST(ProfileStore, SettingADefaultCopiesTheRecordAndUnmarksTheNdisDefault)
{
    Fixture f;
    ASSERT_EQ(f.store.setDefaultProfile(QStringLiteral("Work")), ProfileResult::Ok);
    EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({profile("Work")}));
    EXPECT_TRUE(f.store.isDefault(QStringLiteral("Work")));
    EXPECT_EQ(f.dir.read("dftndiscfg.ran"), ndisBytes("Ndis", 0));
    EXPECT_EQ(ndisDefaultMark(f.store.defaultNdisProfile()), 0);
}

TEST(ProfileStore, ANameNotThereChangesNoDefault)
{
    Fixture f;
    // An unknown name returns `NotFound`, leaving both files and the cached default as they were.
    EXPECT_EQ(f.store.setDefaultProfile(QStringLiteral("Nobody")), ProfileResult::NotFound);
    EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({profile("Home", "web")}));
    EXPECT_EQ(f.dir.read("dftndiscfg.ran"), ndisBytes("Ndis", 1));
    EXPECT_TRUE(f.store.isDefault(QStringLiteral("Home")));
}

// The NDIS file is removed after the fixture loaded it, yet none is written back, so the store
// checks the file at call time. A short one is also dropped and kept aside.
TEST(ProfileStore, WithoutAnNdisDefaultNoneIsWritten)
{
    Fixture f;
    QFile::remove(f.dir.file("dftndiscfg.ran"));
    ASSERT_EQ(f.store.setDefaultProfile(QStringLiteral("Work")), ProfileResult::Ok);
    EXPECT_FALSE(QFile::exists(f.dir.file("dftndiscfg.ran")));

    f.dir.write("dftndiscfg.ran", "short");
    ASSERT_EQ(f.store.setDefaultProfile(QStringLiteral("Home")), ProfileResult::Ok);
    EXPECT_FALSE(QFile::exists(f.dir.file("dftndiscfg.ran")));
    EXPECT_EQ(RecordFile::takeKeptAside().size(), 1) << "the damaged NDIS default is kept for the user";
}

TEST(ProfileStore, FactoryResetMakesTheBuiltInProfileTheDefault)
{
    Fixture f;
    // A user copy of the built-in name further down does not win.
    f.dir.write("config.ran", bytesOf({profile("Factory", "cmnet"), profile("Home", "web"), profile("Factory", "copy")}));
    ASSERT_EQ(f.store.resetToFactoryDefault(), ProfileResult::Ok);
    EXPECT_EQ(f.dir.read("defaultcfg.ran"), bytesOf({profile("Factory", "cmnet")}));

    ProfileStore empty(QStringLiteral("./nowhere"));
    EXPECT_EQ(empty.resetToFactoryDefault(), ProfileResult::NotFound) << "no built-in profile was loaded";
}

// With umask 022, new files would get 0644, so finding 0600 after each rewrite shows the store
// sets the mode itself. Each file is reset to 0644 before the next step so that each write is
// judged on its own. The NDIS file keeps 0644, and the old umask is restored at the end.
TEST(ProfileStore, FilesHoldingAPasswordAreForTheOwnerOnly)
{
    Fixture f;
    const mode_t mask = umask(022);
    for (const char* name : {"config.ran", "defaultcfg.ran"})
        ::chmod(QFile::encodeName(f.dir.file(name)).constData(), 0644);
    EXPECT_EQ(f.store.appendProfile(profile("Extra")), ProfileResult::Ok);
    EXPECT_EQ(modeOf(f.dir.file("config.ran")), 0600u) << "rewritten by an append";
    ::chmod(QFile::encodeName(f.dir.file("config.ran")).constData(), 0644);
    EXPECT_EQ(f.store.deleteProfile(QStringLiteral("Extra")), ProfileResult::Ok);
    EXPECT_EQ(modeOf(f.dir.file("config.ran")), 0600u) << "rewritten by a delete";
    ::chmod(QFile::encodeName(f.dir.file("config.ran")).constData(), 0644);
    // Home is the default, so this edit rewrites both files.
    EXPECT_EQ(f.store.updateProfile(profile("Home"), profile("Home")), ProfileResult::Ok);
    EXPECT_EQ(modeOf(f.dir.file("config.ran")), 0600u) << "rewritten by an edit";
    EXPECT_EQ(modeOf(f.dir.file("defaultcfg.ran")), 0600u) << "the default was edited";
    EXPECT_EQ(f.store.setDefaultProfile(QStringLiteral("Work")), ProfileResult::Ok);
    EXPECT_EQ(modeOf(f.dir.file("defaultcfg.ran")), 0600u);
    EXPECT_EQ(modeOf(f.dir.file("dftndiscfg.ran")), 0644u) << "no password there";

    // A folder without `config.ran` checks the mode of a file the append creates.
    TempFolder fresh;
    ProfileStore store;
    ASSERT_EQ(store.appendProfile(profile("New")), ProfileResult::Ok);
    EXPECT_EQ(modeOf(fresh.file("config.ran")), 0600u) << "created";
    umask(mask);
}

// `readModemParameters` reads `defaultcfg.ran`. Automatic flags give an empty APN and address
// whatever texts are stored. A PDP type, manual APN or manual address that fails the text rules
// gives `Damaged`, with all three outputs left empty.
TEST(ProfileStore, ModemParametersOfTheDefaultProfile)
{
    struct Case {
        const char* what;
        void (*change)(DialProfile&);
        ProfileResult expected;
        const char* type;
        const char* apn;
        const char* address;
    } const cases[] = {
        {"automatic APN and address", [](DialProfile&) {}, ProfileResult::Ok, "IP", "", ""},
        {"manual APN and address",
         [](DialProfile& p) {
             setProfileFlag(p.IsAutoGetAPN, false);
             setProfileText(p.APN, QStringLiteral("cmnet"));
             setProfileFlag(p.IsAutoGetPDP, false);
             setProfileText(p.pdpAddr, QStringLiteral("10.1.2.3"));
             setProfileText(p.pdpType, QStringLiteral("PPP"));
         },
         ProfileResult::Ok, "PPP", "cmnet", "10.1.2.3"},
        {"automatic flags hide stale texts",
         [](DialProfile& p) {
             setProfileText(p.APN, QStringLiteral("old"));
             setProfileText(p.pdpAddr, QStringLiteral("1.1.1.1"));
         },
         ProfileResult::Ok, "IP", "", ""},
        {"an unknown PDP type", [](DialProfile& p) { setProfileText(p.pdpType, QStringLiteral("X\"")); },
         ProfileResult::Damaged, "", "", ""},
        {"an APN with a line end",
         [](DialProfile& p) {
             setProfileFlag(p.IsAutoGetAPN, false);
             setProfileText(p.APN, QStringLiteral("a\r\nATH"));
         },
         ProfileResult::Damaged, "", "", ""},
        {"an address that is none",
         [](DialProfile& p) {
             setProfileFlag(p.IsAutoGetPDP, false);
             setProfileText(p.pdpAddr, QStringLiteral("10.1"));
         },
         ProfileResult::Damaged, "", "", ""},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        DialProfile p = profile("Home");
        setProfileText(p.APN, QString());
        c.change(p);
        dir.write("defaultcfg.ran", bytesOf({p}));
        ProfileStore store;
        ModemParameters read;
        EXPECT_EQ(store.readModemParameters(&read), c.expected) << c.what;
        EXPECT_EQ(read.pdpType, QString::fromLatin1(c.type)) << c.what;
        EXPECT_EQ(read.apn, QString::fromLatin1(c.apn)) << c.what;
        EXPECT_EQ(read.pdpAddress, QString::fromLatin1(c.address)) << c.what;
    }
    TempFolder empty;
    ModemParameters none;
    // In a new folder with no default file, the result is `CannotOpen`.
    EXPECT_EQ(ProfileStore().readModemParameters(&none), ProfileResult::CannotOpen);
}

// `modemParametersOf` gives no value when the APN cannot be sent, and quotes around a whole APN
// are dropped. Credentials are passed only when they are kept and not asked for at each dial. A
// password that fails the credential rule drops the credentials but keeps the rest. The auth
// number is 1 for the PAP default and 2 for CHAP.
TEST(ModemParameters, WhatTheCardIsGivenOfAProfile)
{
    struct Case {
        const char* what;
        void (*change)(DialProfile&);
        bool sendable;
        const char* apn;
        bool credentials;
        int auth;
    } const cases[] = {
        {"automatic everything", [](DialProfile&) {}, true, "", false, 1},
        {"an APN typed in quotes goes without them",
         [](DialProfile& p) {
             setProfileFlag(p.IsAutoGetAPN, false);
             setProfileText(p.APN, QStringLiteral("\"cmnet\""));
         },
         true, "cmnet", false, 1},
        {"a quote inside an APN",
         [](DialProfile& p) {
             setProfileFlag(p.IsAutoGetAPN, false);
             setProfileText(p.APN, QStringLiteral("cm\"net"));
         },
         false, "", false, 1},
        {"kept credentials, CHAP",
         [](DialProfile& p) {
             setProfileFlag(p.SaveuserAndPass, true);
             setProfileText(p.UserName, QStringLiteral("user"));
             setProfileText(p.AuthType, QStringLiteral("CHAP"));
         },
         true, "", true, 2},
        {"credentials asked for at each dial",
         [](DialProfile& p) {
             setProfileFlag(p.SaveuserAndPass, true);
             setProfileFlag(p.askUserAndPass, true);
             setProfileText(p.UserName, QStringLiteral("user"));
         },
         true, "", false, 1},
        {"a password the card cannot take still gives the context",
         [](DialProfile& p) {
             setProfileFlag(p.SaveuserAndPass, true);
             setProfileText(p.UserName, QStringLiteral("user"));
             setProfileText(p.UserPass, QStringLiteral("a\"b"));
         },
         true, "", false, 1},
    };
    for (const Case& c : cases) {
        DialProfile p = profile("Home");
        // Every case starts with a password, so a case without credentials shows they were
        // withheld, not absent.
        setProfileText(p.UserPass, QStringLiteral("secret"));
        c.change(p);
        const std::optional<ModemParameters> m = modemParametersOf(p);
        ASSERT_EQ(m.has_value(), c.sendable) << c.what;
        if (!m)
            continue;
        EXPECT_EQ(m->pdpType, QStringLiteral("IP")) << c.what;
        EXPECT_EQ(m->apn, QString::fromLatin1(c.apn)) << c.what;
        EXPECT_EQ(m->hasCredentials, c.credentials) << c.what;
        EXPECT_EQ(m->authProtocol, c.auth) << c.what;
        if (c.credentials) {
            EXPECT_EQ(m->userName, QStringLiteral("user"));
            EXPECT_EQ(m->password, QStringLiteral("secret"));
        }
    }
}

} // namespace
