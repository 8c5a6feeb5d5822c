/*
 * Tests AllConfigFile against the 4056-byte allconfig.ran record it keeps in the working folder:
 * the factory record and which fields it keeps, loading of missing, full and damaged files, sound
 * paths read from disk, the message reference counter, and the SMS settings passed to the card.
 * Each test runs in its own TempFolder. The damaged-file cases use FIFOs and links to /dev/zero
 * under a time limit, so a read that blocks fails the test instead of hanging it.
 */
#include "config/AllConfigFile.h"
#include "platform/RecordFile.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

QByteArray field(const QByteArray& file, int offset, int width)
{
    return file.mid(offset, width);
}

// A C string padded with NULs to a field's width, as a written text field holds it; a longer
// string would be cut to that width.
QByteArray text(const char* s, int width)
{
    QByteArray out(s);
    out.resize(width, '\0');
    return out;
}

TEST(AllConfigFile, FactoryRecordOnAFreshFolder)
{
    TempFolder dir;
    AllConfigFile settings;
    // Each field set here is checked below: some survive the factory write (SMS center, storage,
    // the counter) and others go back to factory values.
    settings.record().pinEnabled = 1;
    setAllConfigText(settings.record().smsCenter, "+8613800200500");
    settings.setReferenceCounter(77);
    settings.record().callerIdMode = 2;
    settings.record().autoSelectMode = 255;
    setAllConfigText(settings.record().smsStorage, "1");
    settings.record().smsSoundMuted = 1;
    ASSERT_TRUE(settings.writeFactoryRecord());

    const QByteArray file = dir.read("allconfig.ran");
    ASSERT_EQ(file.size(), 4056);
    // autoSelectMode was set to 255 above, yet the factory record holds 0 here.
    EXPECT_EQ(file[0], 0);                          // automatic network selection
    EXPECT_EQ(static_cast<uchar>(file[1]), 255);    // no factory value
    EXPECT_EQ(file[2], 1);                          // refuse standby
    EXPECT_EQ(field(file, 3, 34), text("+8613800200500", 34)); // kept
    EXPECT_EQ(field(file, 37, 2), text("3", 2));
    EXPECT_EQ(field(file, 39, 2), text("1", 2));
    // Each sound is a mute byte followed by a 1000-byte path, so the mute bytes sit at 41, 1042,
    // 2043 and 3044; all four are cleared even though smsSoundMuted was set to 1.
    for (int muted : {41, 1042, 2043, 3044})
        EXPECT_EQ(file[muted], 0) << muted;
    EXPECT_EQ(field(file, 42, 1000), text("./resource/sound/wav/chimes.wav", 1000));
    EXPECT_EQ(field(file, 1043, 1000), text("./resource/sound/wav/tada.wav", 1000));
    EXPECT_EQ(field(file, 2044, 1000), text("./resource/sound/wav/bird.wav", 1000));
    EXPECT_EQ(field(file, 3045, 1000), text("./resource/sound/wav/stelephone.wav", 1000));
    EXPECT_EQ(file[4045], 0) << "no file before the reset: PIN flag cleared";
    EXPECT_EQ(field(file, 4046, 2), text("1", 2)); // kept
    // The counter set to 77 lands here as four little-endian bytes, 0x4d being 77.
    EXPECT_EQ(field(file, 4048, 4), QByteArray("\x4d\0\0\0", 4));
    EXPECT_EQ(file[4052], 2);
}

TEST(AllConfigFile, FactoryRecordKeepsThePinFlagWhenTheFileExisted)
{
    TempFolder dir;
    AllConfigFile settings;
    // save() first, so the file exists; the factory write then keeps pinEnabled instead of
    // clearing it as it does on a fresh folder.
    ASSERT_TRUE(settings.save());
    settings.record().pinEnabled = 1;
    // The whole path buffer is filled with 'x', so any byte left over past the factory path would
    // show in the comparison below.
    std::memset(settings.record().connectSound, 'x', sizeof settings.record().connectSound);
    ASSERT_TRUE(settings.writeFactoryRecord());
    const QByteArray file = dir.read("allconfig.ran");
    EXPECT_EQ(file[4045], 1);
    EXPECT_EQ(field(file, 42, 1000), text("./resource/sound/wav/chimes.wav", 1000))
        << "the old path is cleared, not overwritten in part";
}

TEST(AllConfigFile, MissingFileLoadsAsZero)
{
    TempFolder dir;
    AllConfigFile settings;
    settings.record().noStandby = 1;
    // load returns false when there is no file and zeroes the record, which the noStandby value
    // set just above shows.
    EXPECT_FALSE(settings.load());
    EXPECT_EQ(settings.record().noStandby, 0);
    EXPECT_EQ(allConfigText(settings.record().smsCenter), "");
}

TEST(AllConfigFile, TextsWithoutNulsEndAtTheirFieldWidth)
{
    TempFolder dir;
    // The file holds no NUL at all, so every text field runs to its full width: 34 'A's for the
    // SMS center and two for validity.
    dir.write("allconfig.ran", QByteArray(4056, 'A'));
    AllConfigFile settings;
    EXPECT_TRUE(settings.load());
    EXPECT_EQ(allConfigText(settings.record().smsCenter), QString(34, 'A'));
    EXPECT_EQ(allConfigText(settings.record().validity), "AA");
    QString sound;
    ASSERT_TRUE(settings.soundFile(SoundKind::Connect, &sound));
    EXPECT_EQ(sound, QString()) << "muted byte 'A' is non-zero";
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(dir.read("allconfig.ran").size(), 4056) << "saved back at its own size";
}

TEST(AllConfigFile, AFileThatIsNotOneRecordIsKeptAsideAndFactoryValuesTakeItsPlace)
{
    struct Case {
        const char* what;
        std::function<void(TempFolder&)> make;
        QByteArray kept; // what the kept copy holds, for plain files
    } const cases[] = {
        {"too short", [](TempFolder& d) { d.write("allconfig.ran", QByteArray(10, '\x7f')); }, QByteArray(10, '\x7f')},
        {"too long", [](TempFolder& d) { d.write("allconfig.ran", QByteArray(9000, 'A')); }, QByteArray(9000, 'A')},
        {"empty", [](TempFolder& d) { d.write("allconfig.ran", ""); }, ""},
        {"a FIFO", [](TempFolder& d) { special::makeFifo(d.file("allconfig.ran")); }, {}},
        {"a link to /dev/zero", [](TempFolder& d) { special::makeZeroLink(d.file("allconfig.ran")); }, {}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        c.make(dir);
        // Emptied first, so the list checked below holds only what this case's load noted.
        RecordFile::takeKeptAside();
        AllConfigFile settings;
        // 0x55 is not the factory value, so reading 1 below shows that the record was reset rather
        // than left as it was.
        settings.record().noStandby = 0x55;
        bool loaded = true;
        // A plain read of the FIFO would block; after 5 s finishesInTime opens the FIFO for
        // writing to release that read, and the case fails.
        ASSERT_TRUE(special::finishesInTime([&] { loaded = settings.load(); }, {dir.file("allconfig.ran")}))
            << c.what << ": loading blocked";
        EXPECT_FALSE(loaded) << c.what;

        // The settings start from the factory values; nothing of the file
        // is taken.
        EXPECT_EQ(settings.record().noStandby, 1) << c.what;
        EXPECT_EQ(allConfigText(settings.record().validity), "3") << c.what;
        EXPECT_EQ(allConfigText(settings.record().smsCenter), "") << c.what;
        EXPECT_EQ(allConfigText(settings.record().smsSound), "./resource/sound/wav/bird.wav") << c.what;
        EXPECT_EQ(settings.record().smsSoundMuted, 0) << c.what;
        const QByteArray onDisk = dir.read("allconfig.ran");
        ASSERT_EQ(onDisk.size(), 4056) << c.what << ": the factory record is written";
        EXPECT_EQ(onDisk, QByteArray(reinterpret_cast<const char*>(&settings.record()), 4056)) << c.what;

        // The damaged file is kept, as it was, and noted for the user once.
        const QStringList kept = QDir(dir.path()).entryList({"allconfig.ran.damaged-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.what;
        // For the FIFO and the /dev/zero link, kept is null, so their content is not read back:
        // that read would block or never end.
        if (!c.kept.isNull()) {
            EXPECT_EQ(dir.read(kept[0]), c.kept) << c.what;
        }
        const QStringList noted = RecordFile::takeKeptAside();
        ASSERT_EQ(noted.size(), 1) << c.what;
        EXPECT_EQ(QFileInfo(noted[0]).fileName(), kept[0]) << c.what;

        // The next start finds a whole record and keeps nothing more aside.
        AllConfigFile again;
        EXPECT_TRUE(again.load()) << c.what;
        EXPECT_TRUE(RecordFile::takeKeptAside().isEmpty()) << c.what;
    }
}

TEST(AllConfigFile, SoundFilesOfADamagedFileAreNotTrusted)
{
    TempFolder dir;
    // 100 bytes is not a whole record, so the sound lookups refuse instead of reading paths out of
    // it.
    dir.write("allconfig.ran", QByteArray(100, '\0'));
    AllConfigFile settings;
    QString sound = "unchanged";
    EXPECT_FALSE(settings.soundFile(SoundKind::NewMessage, &sound));
    EXPECT_FALSE(settings.resetSoundFile(SoundKind::NewMessage));
    EXPECT_EQ(dir.read("allconfig.ran"), QByteArray(100, '\0')) << "not written back";
}

TEST(AllConfigFile, SoundFilesComeFromTheFileOnDisk)
{
    TempFolder dir;
    AllConfigFile settings;
    ASSERT_TRUE(settings.writeFactoryRecord());
    setAllConfigText(settings.record().callSound, "/home/me/ring.wav");
    settings.record().smsSoundMuted = 1;
    QString path;
    ASSERT_TRUE(settings.soundFile(SoundKind::IncomingCall, &path));
    EXPECT_EQ(path, "./resource/sound/wav/stelephone.wav") << "unsaved changes are not seen";
    ASSERT_TRUE(settings.save());
    ASSERT_TRUE(settings.soundFile(SoundKind::IncomingCall, &path));
    EXPECT_EQ(path, "/home/me/ring.wav");
    ASSERT_TRUE(settings.soundFile(SoundKind::NewMessage, &path));
    EXPECT_EQ(path, "") << "a muted sound has no file";

    // resetSoundFile rewrites only the call sound in the file on disk; the record in memory and
    // the muted SMS sound stay as they were, as the checks below show.
    ASSERT_TRUE(settings.resetSoundFile(SoundKind::IncomingCall));
    ASSERT_TRUE(settings.soundFile(SoundKind::IncomingCall, &path));
    EXPECT_EQ(path, "./resource/sound/wav/stelephone.wav");
    EXPECT_EQ(allConfigText(settings.record().callSound), "/home/me/ring.wav")
        << "the in-memory record keeps the user's path";
    ASSERT_TRUE(settings.soundFile(SoundKind::NewMessage, &path));
    EXPECT_EQ(path, "") << "resetting one kind leaves the others";

    QFile::remove("allconfig.ran");
    // Once the file is removed, both calls fail even though the record in memory is whole.
    EXPECT_FALSE(settings.soundFile(SoundKind::Connect, &path));
    EXPECT_FALSE(settings.resetSoundFile(SoundKind::Connect));
    EXPECT_FALSE(QFile::exists("allconfig.ran")) << "a reset does not create the file";
}

TEST(AllConfigFile, MessageReferenceCounter)
{
    TempFolder dir;
    AllConfigFile settings;
    struct Case {
        std::uint32_t counter;
        int next;
        std::uint32_t peek;
    } const cases[] = {
        {0, 1, 1}, {1, 2, 2}, {253, 254, 254}, {254, 255, 255}, {255, 1, 256},
        {509, 255, 510}, {510, 1, 511}, {0xFFFFFFFFu, 1, 0},
    };
    // The table follows counter % 255 + 1 for next, so next runs 1..255 and wraps: 255 gives 1,
    // 509 gives 255, 510 gives 1, and 0xFFFFFFFF, a multiple of 255, gives 1. peek is counter + 1
    // in 32 bits, so 0xFFFFFFFF peeks 0.
    for (const Case& c : cases) {
        settings.setReferenceCounter(c.counter);
        EXPECT_EQ(settings.nextMessageReference(), c.next) << c.counter;
        EXPECT_EQ(settings.peekMessageReference(), c.peek) << c.counter;
    }
    settings.setReferenceCounter(254);
    // Advancing from 254 stores 255, which gives next 1, and writes it to the file at once as ff
    // 00 00 00 at offset 4048.
    settings.advanceMessageReference();
    EXPECT_EQ(settings.nextMessageReference(), 1);
    EXPECT_EQ(field(dir.read("allconfig.ran"), 4048, 4), QByteArray("\xff\0\0\0", 4))
        << "every advance is saved";
}

TEST(AllConfigFile, SmsConfigForTheCard)
{
    TempFolder dir;
    AllConfigFile settings;
    setAllConfigText(settings.record().smsCenter, "+447785016005");
    setAllConfigText(settings.record().validity, "2");
    setAllConfigText(settings.record().smsStorage, "0");
    struct Case {
        const char* report;
        std::uint8_t flag;
    } const cases[] = {{"0", 1}, {"1", 0}, {"", 1}, {"x", 1}};
    // Only the digit '1' turns the card's report flag off; '0', an empty text and any other
    // character all give 1.
    for (const Case& c : cases) {
        setAllConfigText(settings.record().deliveryReport, c.report);
        const SmsConfigRecord config = settings.smsConfig();
        EXPECT_EQ(config.report, c.flag) << "report digit '" << c.report << "'";
        EXPECT_STREQ(config.smsCenter, "+447785016005");
        EXPECT_EQ(config.validity, '2');
        EXPECT_EQ(config.storage, '0');
    }
}

TEST(AllConfigFile, TextFieldsAreCutOnACharacterBoundary)
{
    AllConfig record{};
    // 11 three-byte characters (33 bytes) plus one more does not fit 33.
    setAllConfigText(record.smsCenter, QString(12, QChar(0x4E2D)));
    EXPECT_EQ(allConfigText(record.smsCenter), QString(11, QChar(0x4E2D)));
    // The last of the field's 34 bytes stays NUL, so the text is terminated within its width.
    EXPECT_EQ(record.smsCenter[33], '\0');
}

} // namespace
