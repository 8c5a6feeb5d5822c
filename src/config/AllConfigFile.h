#pragma once

#include "config/AllConfig.h"

#include <QString>

#include <cstdint>

// The sounds the program plays, numbered as the settings windows know them.
enum class SoundKind { NewMessage = 1, IncomingCall = 2, Connect = 3, Disconnect = 4 };

// The in-memory general settings and their file, "allconfig.ran" in the
// working folder. Load and save move the whole record; the sound paths are
// the exception and are always read from the file, so a change made by the
// sound settings takes effect as soon as that window saves.
class AllConfigFile {
public:
    static constexpr const char* FileName = "allconfig.ran";

    // The file in the user's settings folder (DataPaths).
    AllConfigFile();
    explicit AllConfigFile(const QString& path);

    AllConfig& record() { return record_; }
    const AllConfig& record() const { return record_; }
    const QString& path() const { return path_; }

    // Reads the file whole; false when it cannot be opened, and the record is
    // then all zero. A file that is not one whole record (the wrong size, or
    // not a regular file) is damaged: none of its bytes is taken, it is kept
    // aside under a new name (RecordFile::keepAside, which also notes it for
    // the user), and the factory record is written in its place; false then
    // as well.
    bool load();
    // Writes the record whole; the old file stays intact when this fails.
    bool save() const;

    // The message settings as the card takes them.
    SmsConfigRecord smsConfig() const;

    // The sound file of a kind, read from the file on disk: empty when the
    // kind is muted. False when the file cannot be opened or is not a whole
    // record.
    bool soundFile(SoundKind kind, QString* path) const;
    // Puts the kind's factory path into the file on disk; the in-memory
    // record keeps the user's path, which the next save writes back.
    bool resetSoundFile(SoundKind kind) const;
    static QString factorySoundFile(SoundKind kind);
    // The in-memory record's sound of a kind, as the sound settings edit it.
    bool soundMuted(SoundKind kind) const;
    QString soundPath(SoundKind kind) const;
    // The path is cut to the field's 999 bytes.
    void setSound(SoundKind kind, bool muted, const QString& path);

    // Message reference counter of multi-part messages.
    std::uint32_t referenceCounter() const;
    void setReferenceCounter(std::uint32_t counter);
    int nextMessageReference() const;          // (counter mod 255) + 1: 1..255
    std::uint32_t peekMessageReference() const; // counter + 1
    void advanceMessageReference();             // counter + 1, then save

    // Puts the factory values into the record and writes the file. Fields
    // without a factory value (message centre, reference counter, storage,
    // caller-ID mode) keep their values.
    bool writeFactoryRecord();

private:
    QString path_;
    AllConfig record_{};
};

// The process-wide settings of the running program.
AllConfigFile& generalSettings();
