#include "dataconn/ProfileStore.h"

#include "dataconn/ModemParameters.h"
#include "dataconn/ProfileInput.h"
#include "platform/RecordFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <stdio.h>
#include <unistd.h>

namespace {

constexpr qsizetype kRecordSize = sizeof(DialProfile);

// A name as the file holds it: the bytes up to the NUL, compared exactly.
QByteArray nameBytes(const DialProfile& p)
{
    return QByteArray(p.Name, static_cast<qsizetype>(strnlen(p.Name, sizeof p.Name)));
}

// A file that is not one whole record is kept for the user; its bytes would
// otherwise be lost at the next save.
ProfileResult readRecordFile(const QString& path, void* record, std::size_t size)
{
    switch (RecordFile::read(path, record, size)) {
    case RecordFile::ReadResult::Ok:
        return ProfileResult::Ok;
    case RecordFile::ReadResult::CannotOpen:
        return ProfileResult::CannotOpen;
    case RecordFile::ReadResult::Damaged:
        break;
    }
    RecordFile::keepAside(path);
    return ProfileResult::Damaged;
}

} // namespace

ProfileStore::ProfileStore(const QString& folder) : folder_(folder) {}

QString ProfileStore::path(const char* fileName) const
{
    return QDir(folder_).filePath(QString::fromLatin1(fileName));
}

bool ProfileStore::isDefault(const QString& name) const
{
    return nameBytes(default_) == name.toUtf8();
}

ProfileResult ProfileStore::loadDefaultProfiles()
{
    const ProfileResult dial = readRecordFile(path(DefaultFile), &default_, sizeof default_);
    ProfileResult ndis = readRecordFile(path(NdisDefaultFile), &defaultNdis_, sizeof defaultNdis_);
    // No NDIS default is the usual state of a dial-up user: setDefaultProfile
    // writes none then, so its absence is no failure of the start-up load.
    if (ndis == ProfileResult::CannotOpen && !QFile::exists(path(NdisDefaultFile)))
        ndis = ProfileResult::Ok;
    return dial != ProfileResult::Ok ? dial : ndis;
}

ProfileResult ProfileStore::loadFactoryProfile()
{
    factory_ = DialProfile{};
    QByteArray bytes;
    if (RegularFile::readRange(path(ProfilesFile), 0, kRecordSize, &bytes) != RegularFile::Status::Ok)
        return ProfileResult::CannotOpen;
    if (bytes.size() != kRecordSize) {
        qWarning("%s: no whole built-in profile", qPrintable(path(ProfilesFile)));
        return ProfileResult::Damaged;
    }
    std::memcpy(&factory_, bytes.constData(), sizeof factory_);
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::readProfiles(QList<DialProfile>* profiles) const
{
    profiles->clear();
    const QString file = path(ProfilesFile);
    QByteArray bytes;
    switch (RegularFile::readAll(file, MaxProfiles * kRecordSize, &bytes)) {
    case RegularFile::Status::Ok:
        break;
    case RegularFile::Status::TooLarge:
        qWarning("%s: more than %d profiles", qPrintable(file), MaxProfiles);
        return ProfileResult::Damaged;
    default:
        return ProfileResult::CannotOpen;
    }
    const qsizetype count = bytes.size() / kRecordSize;
    profiles->resize(count);
    // An empty file copies nothing (an empty list has no storage to copy to).
    if (count > 0)
        std::memcpy(profiles->data(), bytes.constData(), static_cast<std::size_t>(count * kRecordSize));
    if (bytes.size() % kRecordSize != 0) {
        qWarning("%s: %lld bytes are not whole profiles", qPrintable(file),
                 static_cast<long long>(bytes.size()));
        return ProfileResult::Damaged;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::writeProfiles(const QString& file, const QList<DialProfile>& profiles) const
{
    // The profiles hold passwords: written for the owner alone, whatever
    // permissions an older file had.
    return RecordFile::write(file, profiles.constData(),
                             static_cast<std::size_t>(profiles.size()) * sizeof(DialProfile),
                             RecordFile::Access::OwnerOnly)
               ? ProfileResult::Ok
               : ProfileResult::CannotOpen;
}

ProfileResult ProfileStore::listProfiles(QStringList* names) const
{
    names->clear();
    QList<DialProfile> profiles;
    const ProfileResult result = readProfiles(&profiles);
    for (const DialProfile& p : profiles)
        names->append(profileText(p.Name));
    return result;
}

ProfileResult ProfileStore::findProfile(const QString& name, DialProfile* profile) const
{
    QList<DialProfile> profiles;
    const ProfileResult result = readProfiles(&profiles);
    const QByteArray wanted = name.toUtf8();
    for (const DialProfile& p : profiles) {
        if (nameBytes(p) == wanted) {
            *profile = p;
            return ProfileResult::Ok;
        }
    }
    return result == ProfileResult::Ok ? ProfileResult::NotFound : result;
}

ProfileResult ProfileStore::appendProfile(const DialProfile& profile)
{
    QList<DialProfile> profiles;
    const ProfileResult read = readProfiles(&profiles);
    // A missing file is created; one that exists but cannot be read is not
    // replaced, and neither is one with a broken record at its end, which an
    // append would leave misaligned.
    if (read == ProfileResult::CannotOpen && QFile::exists(path(ProfilesFile)))
        return read;
    if (read == ProfileResult::Damaged)
        return read;
    const QString name = profileText(profile.Name);
    if (name.trimmed().isEmpty())
        return ProfileResult::EmptyName;
    for (const DialProfile& p : profiles)
        if (profileNamesClash(profileText(p.Name), name))
            return ProfileResult::NameRepeated;
    if (profiles.size() >= MaxProfiles)
        return ProfileResult::Full;
    profiles.append(profile);
    return writeProfiles(path(ProfilesFile), profiles);
}

ProfileResult ProfileStore::updateProfile(const DialProfile& loaded, const DialProfile& edited)
{
    QList<DialProfile> profiles;
    if (const ProfileResult read = readProfiles(&profiles); read != ProfileResult::Ok)
        return read;
    const QByteArray loadedName = nameBytes(loaded);
    const QString newName = profileText(edited.Name);
    if (newName.trimmed().isEmpty())
        return ProfileResult::EmptyName;
    bool found = false;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (nameBytes(profiles[i]) == loadedName) {
            // The view-only dialog still saves; the built-in profile stays
            // as delivered so that a factory reset has it to go back to.
            if (i == 0)
                return ProfileResult::FactoryProfile;
            found = true;
        } else if (profileNamesClash(profileText(profiles[i].Name), newName)) {
            return ProfileResult::NameRepeated;
        }
    }
    if (!found)
        return ProfileResult::NotFound;
    for (DialProfile& p : profiles)
        if (nameBytes(p) == loadedName)
            p = edited;
    if (const ProfileResult written = writeProfiles(path(ProfilesFile), profiles);
        written != ProfileResult::Ok)
        return written;
    if (nameBytes(default_) == loadedName)
        return writeDefaultProfile(edited);
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::deleteProfile(const QString& name)
{
    QList<DialProfile> profiles;
    if (const ProfileResult read = readProfiles(&profiles); read != ProfileResult::Ok)
        return read;
    const QByteArray wanted = name.toUtf8();
    qsizetype last = -1;
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (nameBytes(profiles[i]) == wanted)
            last = i;
    if (last < 0)
        return ProfileResult::Ok;
    if (last == 0)
        return ProfileResult::FactoryProfile;
    // The dial-up connection always uses the default: it must stay in the list.
    if (isDefault(name))
        return ProfileResult::IsDefault;
    profiles.removeAt(last);
    // The shorter list is made whole in the scratch file first and only then
    // takes the place of "config.ran": the profiles are never held only in
    // memory, as they would be if "config.ran" were emptied and refilled.
    const QString scratch = path(ScratchFile);
    if (const ProfileResult written = writeProfiles(scratch, profiles); written != ProfileResult::Ok)
        return written;
    if (::rename(QFile::encodeName(scratch).constData(),
                 QFile::encodeName(path(ProfilesFile)).constData()) != 0) {
        ::unlink(QFile::encodeName(scratch).constData());
        return ProfileResult::CannotOpen;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::writeDefaultProfile(const DialProfile& profile)
{
    if (!RecordFile::write(path(DefaultFile), &profile, sizeof profile, RecordFile::Access::OwnerOnly))
        return ProfileResult::CannotOpen;
    default_ = profile;
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::setDefaultProfile(const QString& name)
{
    QList<DialProfile> profiles;
    // The whole records of a damaged file can still be chosen: a factory
    // reset needs only record 0.
    if (const ProfileResult read = readProfiles(&profiles); read == ProfileResult::CannotOpen)
        return read;
    const QByteArray wanted = name.toUtf8();
    // The first of equal names, as findProfile gives it: the built-in record
    // wins over a copy of its name.
    const DialProfile* chosen = nullptr;
    for (const DialProfile& p : profiles) {
        if (nameBytes(p) == wanted) {
            chosen = &p;
            break;
        }
    }
    // Nothing is changed for a name that is not there, and the caller learns
    // that the default is not the one it asked for.
    if (!chosen)
        return ProfileResult::NotFound;
    if (const ProfileResult written = writeDefaultProfile(*chosen); written != ProfileResult::Ok)
        return written;

    // A dial-up default means no NDIS profile is the default.
    NdisProfile ndis{};
    const QString ndisFile = path(NdisDefaultFile);
    switch (readRecordFile(ndisFile, &ndis, sizeof ndis)) {
    case ProfileResult::Ok:
        setNdisDefaultMark(ndis, 0);
        if (!RecordFile::write(ndisFile, &ndis, sizeof ndis))
            return ProfileResult::CannotOpen;
        defaultNdis_ = ndis;
        break;
    default:
        // No NDIS default to unmark (a damaged one was kept aside above):
        // none is written, rather than an empty file that reads as damaged.
        defaultNdis_ = NdisProfile{};
        break;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::resetToFactoryDefault()
{
    const QString name = profileText(factory_.Name);
    if (name.isEmpty())
        return ProfileResult::NotFound;
    return setDefaultProfile(name);
}

ProfileResult ProfileStore::readDefaultFile(DialProfile* profile) const
{
    *profile = DialProfile{};
    switch (RecordFile::read(path(DefaultFile), profile, sizeof *profile)) {
    case RecordFile::ReadResult::Ok:
        return ProfileResult::Ok;
    case RecordFile::ReadResult::CannotOpen:
        return ProfileResult::CannotOpen;
    case RecordFile::ReadResult::Damaged:
        break;
    }
    return ProfileResult::Damaged;
}

ProfileResult ProfileStore::readModemParameters(ModemParameters* parameters, const char** problemKey) const
{
    DialProfile p{};
    if (const ProfileResult read = readDefaultFile(&p); read != ProfileResult::Ok)
        return read;
    const std::optional<ModemParameters> read = modemParametersOf(p, problemKey);
    if (!read) {
        qWarning("%s: the default profile's PDP type, APN or address is not understood",
                 qPrintable(path(DefaultFile)));
        return ProfileResult::Damaged;
    }
    *parameters = *read;
    return ProfileResult::Ok;
}

ProfileResult ProfileStore::saveDefaultCredentials(const DialProfile& profile)
{
    QList<DialProfile> profiles;
    if (const ProfileResult read = readProfiles(&profiles); read != ProfileResult::Ok)
        return read;
    const QByteArray name = nameBytes(profile);
    bool named = false;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (nameBytes(profiles[i]) != name)
            continue;
        named = true;
        if (i > 0)
            profiles[i] = profile;
    }
    if (!named) {
        if (profiles.size() >= MaxProfiles)
            return ProfileResult::Full;
        profiles.append(profile);
    }
    if (const ProfileResult written = writeProfiles(path(ProfilesFile), profiles); written != ProfileResult::Ok)
        return written;
    return writeDefaultProfile(profile);
}
