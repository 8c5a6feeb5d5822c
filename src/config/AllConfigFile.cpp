/*
 * Reads and writes the AllConfig record file and gives typed access to its fields. load reads the
 * whole record into record_; the accessors and setters work on that copy and save writes it back.
 * The sound fields are reached through byte offsets from soundFields, so one code path serves all
 * four sound kinds. soundFile and resetSoundFile instead read the file afresh and leave record_
 * alone. A damaged file is set aside and replaced with factory settings, and generalSettings hands
 * out one shared instance.
 */
#include "config/AllConfigFile.h"

#include "platform/DataPaths.h"
#include "platform/RecordFile.h"
#include "platform/RecordText.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

// The byte offsets of one kind's muted flag and its path field within AllConfig.
struct SoundFields {
    std::size_t mutedOffset;
    std::size_t pathOffset;
};

// Disconnect, and any value outside the named cases, fall through to the disconnect fields.
SoundFields soundFields(SoundKind kind)
{
    switch (kind) {
    case SoundKind::NewMessage:
        return {offsetof(AllConfig, smsSoundMuted), offsetof(AllConfig, smsSound)};
    case SoundKind::IncomingCall:
        return {offsetof(AllConfig, callSoundMuted), offsetof(AllConfig, callSound)};
    case SoundKind::Connect:
        return {offsetof(AllConfig, connectSoundMuted), offsetof(AllConfig, connectSound)};
    case SoundKind::Disconnect:
        break;
    }
    return {offsetof(AllConfig, disconnectSoundMuted), offsetof(AllConfig, disconnectSound)};
}

// Equal to the 1000-byte width of each sound path field in AllConfig.
constexpr std::size_t kSoundPathWidth = 1000;

char* soundPathField(AllConfig& record, SoundKind kind)
{
    return reinterpret_cast<char*>(&record) + soundFields(kind).pathOffset;
}

} // namespace

QString allConfigText(const char* field, std::size_t width)
{
    // strnlen stops at width when the NUL is missing, so the read never runs past the field.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, width)));
}

void setAllConfigText(char* field, std::size_t width, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    copyRecordText(field, width, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

AllConfigFile::AllConfigFile() : path_(DataPaths::current().settingsFile(QString::fromLatin1(FileName))) {}

AllConfigFile::AllConfigFile(const QString& path) : path_(path) {}

bool AllConfigFile::load()
{
    switch (RecordFile::read(path_, &record_, sizeof record_)) {
    case RecordFile::ReadResult::Ok:
        return true;
    case RecordFile::ReadResult::CannotOpen:
        // A missing or unreadable file leaves record_ unchanged, and nothing is written.
        return false;
    case RecordFile::ReadResult::Damaged:
        break;
    }
    // A damaged file's bytes would become settings at the next save; the
    // file is kept for the user instead and the settings start afresh.
    if (!RecordFile::keepAside(path_).isEmpty())
        writeFactoryRecord();
    return false;
}

bool AllConfigFile::save() const
{
    return RecordFile::write(path_, &record_, sizeof record_);
}

SmsConfigRecord AllConfigFile::smsConfig() const
{
    SmsConfigRecord config{};
    // All 34 bytes are copied as they are, including a field that lacks its NUL.
    std::memcpy(config.smsCenter, record_.smsCenter, sizeof config.smsCenter);
    config.validity = record_.validity[0];
    // The report digit reads as a number: "0" means reports are requested.
    const QString report = allConfigText(record_.deliveryReport);
    // "0" gives 1 and "1" gives 0; empty or non-numeric text also reads as 0 through toInt, and so
    // also counts as requesting reports.
    config.report = report.toInt() == 0 ? 1 : 0;
    config.storage = record_.smsStorage[0];
    return config;
}

QString AllConfigFile::factorySoundFile(SoundKind kind)
{
    switch (kind) {
    case SoundKind::NewMessage:
        return QStringLiteral("./resource/sound/wav/bird.wav");
    case SoundKind::IncomingCall:
        return QStringLiteral("./resource/sound/wav/stelephone.wav");
    case SoundKind::Connect:
        return QStringLiteral("./resource/sound/wav/chimes.wav");
    case SoundKind::Disconnect:
        break;
    }
    return QStringLiteral("./resource/sound/wav/tada.wav");
}

bool AllConfigFile::soundFile(SoundKind kind, QString* path) const
{
    // The file is read afresh, so changes held in record_ but not yet saved are not seen here.
    AllConfig onDisk{};
    if (RecordFile::read(path_, &onDisk, sizeof onDisk) != RecordFile::ReadResult::Ok)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(&onDisk);
    const SoundFields f = soundFields(kind);
    *path = bytes[f.mutedOffset] != 0 ? QString()
                                      : allConfigText(bytes + f.pathOffset, kSoundPathWidth);
    return true;
}

bool AllConfigFile::resetSoundFile(SoundKind kind) const
{
    AllConfig onDisk{};
    if (RecordFile::read(path_, &onDisk, sizeof onDisk) != RecordFile::ReadResult::Ok)
        return false;
    setAllConfigText(soundPathField(onDisk, kind), kSoundPathWidth, factorySoundFile(kind));
    // Only that path field changes on disk; the muted flag and record_ stay as they were.
    return RecordFile::write(path_, &onDisk, sizeof onDisk);
}

bool AllConfigFile::soundMuted(SoundKind kind) const
{
    return reinterpret_cast<const char*>(&record_)[soundFields(kind).mutedOffset] != 0;
}

QString AllConfigFile::soundPath(SoundKind kind) const
{
    return allConfigText(reinterpret_cast<const char*>(&record_) + soundFields(kind).pathOffset, kSoundPathWidth);
}

void AllConfigFile::setSound(SoundKind kind, bool muted, const QString& path)
{
    // The muted flag is stored as 1 or 0, while the readers treat any non-zero byte as muted.
    reinterpret_cast<char*>(&record_)[soundFields(kind).mutedOffset] = muted ? 1 : 0;
    setAllConfigText(soundPathField(record_, kind), kSoundPathWidth, path);
}

std::uint32_t AllConfigFile::referenceCounter() const
{
    // The counter is kept little-endian in the record whatever the host byte order.
    return qFromLittleEndian<std::uint32_t>(record_.smsReference);
}

void AllConfigFile::setReferenceCounter(std::uint32_t counter)
{
    qToLittleEndian(counter, record_.smsReference);
}

int AllConfigFile::nextMessageReference() const
{
    // The reference cycles through 1 to 255: a counter of 254 gives 255 and a counter of 255 gives
    // 1.
    return static_cast<int>(referenceCounter() % 255) + 1;
}

std::uint32_t AllConfigFile::peekMessageReference() const
{
    // Unlike nextMessageReference, this value is not brought into the range 1 to 255.
    return referenceCounter() + 1;
}

void AllConfigFile::advanceMessageReference()
{
    // Unsigned arithmetic makes the counter wrap to 0 after 0xFFFFFFFF.
    setReferenceCounter(referenceCounter() + 1);
    save(); // a failed write is not reported here; the next save retries
}

bool AllConfigFile::writeFactoryRecord()
{
    // Existence is checked before save creates the file, so the PIN state is reset only when no
    // file was there.
    const bool existed = QFileInfo::exists(path_);
    // Only the fields set below change; every other field keeps whatever record_ already holds.
    record_.netSelectOption = 0;
    record_.noStandby = 1;
    setAllConfigText(record_.validity, QStringLiteral("3"));
    setAllConfigText(record_.deliveryReport, QStringLiteral("1"));
    for (SoundKind kind : {SoundKind::NewMessage, SoundKind::IncomingCall, SoundKind::Connect,
                           SoundKind::Disconnect}) {
        reinterpret_cast<char*>(&record_)[soundFields(kind).mutedOffset] = 0;
        setAllConfigText(soundPathField(record_, kind), kSoundPathWidth, factorySoundFile(kind));
    }
    if (!existed)
        record_.pinEnabled = 0;
    return save();
}

AllConfigFile& generalSettings()
{
    // A function-local static, created on the first call and shared by every later caller.
    static AllConfigFile settings;
    return settings;
}
