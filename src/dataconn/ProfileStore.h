#pragma once

#include "dataconn/DialProfile.h"
#include "dataconn/ModemParameters.h"

#include <QString>
#include <QStringList>

// What a profile operation came to; the profile screens show one message
// per code.
enum class ProfileResult {
    Ok,
    CannotOpen,       // a file could not be read or written
    Damaged,          // "config.ran" is not whole records, or a record is not understood
    NotFound,         // no profile of that name
    FactoryProfile,   // record 0, delivered with the program, is read-only
    IsDefault,        // the default profile cannot be deleted
    NameRepeated,     // another profile already has that name
    EmptyName,
    Full,             // the file holds as many profiles as it may
};

// The connection profiles and their files in one folder (the program's
// own): "config.ran" holds every dial-up profile, record 0 the built-in one;
// "defaultcfg.ran" a copy of the default profile; "dftndiscfg.ran" the
// default NDIS profile. Every save replaces its file atomically, so a failed
// or interrupted save leaves the previous file whole, and the files that
// hold a password are written readable by the owner only.
class ProfileStore {
public:
    static constexpr const char* ProfilesFile = "config.ran";
    static constexpr const char* DefaultFile = "defaultcfg.ran";
    static constexpr const char* ScratchFile = "tempconfig.ran";
    static constexpr const char* NdisProfilesFile = "ndisconfig.ran";
    static constexpr const char* NdisDefaultFile = "dftndiscfg.ran";
    // A bound on what a hostile file can make the program read.
    static constexpr int MaxProfiles = 1000;

    explicit ProfileStore(const QString& folder = QStringLiteral("."));

    // Start-up: "defaultcfg.ran" into defaultProfile(), then
    // "dftndiscfg.ran" into defaultNdisProfile(). A record that cannot be read
    // stays all zero (an empty name). A file of the wrong size is kept aside
    // for the user (RecordFile::keepAside) and reported as Damaged. No
    // "dftndiscfg.ran" at all means no NDIS default, which is no failure.
    ProfileResult loadDefaultProfiles();
    // Start-up: record 0 of "config.ran" into factoryProfile().
    ProfileResult loadFactoryProfile();

    const DialProfile& defaultProfile() const { return default_; }
    const NdisProfile& defaultNdisProfile() const { return defaultNdis_; }
    const DialProfile& factoryProfile() const { return factory_; }
    bool isDefault(const QString& name) const;

    // The names in file order, entry i naming record i. Damaged when the file
    // is not whole records: `names` then holds the whole records before the
    // break, and the screen offers no change.
    ProfileResult listProfiles(QStringList* names) const;

    // The first record of that name.
    ProfileResult findProfile(const QString& name, DialProfile* profile) const;

    // Adds the record at the end, creating the file when there is none. The
    // name must not be empty nor clash with another's (blanks trimmed).
    ProfileResult appendProfile(const DialProfile& profile);

    // Overwrites every record named like `loaded` with `edited`, in place;
    // when `loaded` is the default profile, "defaultcfg.ran" and
    // defaultProfile() become `edited` too. The built-in record 0 is never
    // overwritten, and the new name must not clash with another profile's.
    ProfileResult updateProfile(const DialProfile& loaded, const DialProfile& edited);

    // Removes the last record of that name, through the scratch file
    // "tempconfig.ran", which is renamed over "config.ran" when it is whole.
    // Neither the built-in record 0 nor the default profile can be removed.
    // A name in no record changes nothing and is Ok.
    ProfileResult deleteProfile(const QString& name);

    // Replaces "defaultcfg.ran" and defaultProfile() with the record.
    ProfileResult writeDefaultProfile(const DialProfile& profile);

    // Makes the first record of that name the default and marks the default
    // NDIS profile as no longer the default. A name in no record changes
    // nothing and is NotFound.
    ProfileResult setDefaultProfile(const QString& name);

    // Factory reset: the built-in profile becomes the default again.
    ProfileResult resetToFactoryDefault();

    // The record of "defaultcfg.ran" as the file holds it now (the list
    // page shows its name); all zero unless Ok.
    ProfileResult readDefaultFile(DialProfile* profile) const;

    // What the card is given from "defaultcfg.ran": the packet context and
    // the profile's stored credentials. Damaged when the record holds
    // something the card must not be sent; `problemKey`, when given, then
    // names the field for the user (a language key).
    ProfileResult readModemParameters(ModemParameters* parameters, const char** problemKey = nullptr) const;

    // The credential prompt before a dial: `profile` (the default with new
    // user name, password and save flag) becomes the default and replaces
    // the records of its name in "config.ran", or is added there when none
    // has it. The built-in record 0 keeps what was delivered.
    ProfileResult saveDefaultCredentials(const DialProfile& profile);

    QString path(const char* fileName) const;

private:
    ProfileResult readProfiles(QList<DialProfile>* profiles) const;
    ProfileResult writeProfiles(const QString& file, const QList<DialProfile>& profiles) const;

    QString folder_;
    DialProfile default_{};
    NdisProfile defaultNdis_{};
    DialProfile factory_{};
};
