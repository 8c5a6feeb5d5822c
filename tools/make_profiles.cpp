// Makes the shipped profile files from their text description, with the
// record code and the checks of the profile dialogs. Usage:
//   make_profiles <description> <output folder>
// Writes "config.ran" (the built-in profile as record 0) and
// "defaultcfg.ran" (the same record) into the folder.

#include "dataconn/ProfileInput.h"
#include "dataconn/ProfileStore.h"
#include "platform/RecordFile.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cstdio>

namespace {

// Returns 1 so that main can end with "return fail(...)".
int fail(const QString& why)
{
    std::fprintf(stderr, "make_profiles: %s\n", qPrintable(why));
    return 1;
}

// Every key must appear exactly once in the description, and any other key is an error.
const QStringList kKeys{"Name",    "DialNum",  "UserName", "Password",       "APN",
                        "MainDNS", "AltDNS",   "PdpAddr",  "PdpType",        "AuthType",
                        "AskUserAndPass",      "SaveUserAndPass"};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail(QStringLiteral("usage: make_profiles <description> <output folder>"));
    QFile description(QFile::decodeName(argv[1]));
    if (!description.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + description.fileName());
    QHash<QString, QString> values;
    int lineNumber = 0;
    while (!description.atEnd()) {
        // Blank and "#" lines are skipped but still counted, so error messages name the file's
        // real line.
        const QString line = QString::fromUtf8(description.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A line with no "=" gives -1 here. The check below rejects it along with unknown and
        // repeated keys.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || !kKeys.contains(key) || values.contains(key))
            return fail(QStringLiteral("line %1: not a key of its own: %2").arg(lineNumber).arg(line));
        // The value is everything after the first "=", trimmed; it may be empty or contain further
        // "=".
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    for (const QString& key : kKeys)
        if (!values.contains(key))
            return fail(QStringLiteral("no ") + key);

    // A flag is set only by exactly "1"; any other text, including "true", clears it.
    const auto flag = [&](const QString& key) { return values[key] == QLatin1String("1"); };
    ProfileInput in;
    in.name = values["Name"];
    in.dialNumber = values["DialNum"];
    in.userName = values["UserName"];
    in.password = values["Password"];
    // An empty APN, DNS or PDP address selects the automatic setting. A manual DNS needs only one
    // of the two addresses, and the missing one becomes 0.0.0.0.
    in.manualApn = !values["APN"].isEmpty();
    in.apn = values["APN"];
    in.manualDns = !values["MainDNS"].isEmpty() || !values["AltDNS"].isEmpty();
    in.mainDns = values["MainDNS"].isEmpty() ? QStringLiteral("0.0.0.0") : values["MainDNS"];
    in.altDns = values["AltDNS"].isEmpty() ? QStringLiteral("0.0.0.0") : values["AltDNS"];
    in.manualPdp = !values["PdpAddr"].isEmpty();
    in.pdpAddress = in.manualPdp ? values["PdpAddr"] : QStringLiteral("0.0.0.0");
    // Both booleans are derived first, and the next two checks reject any text other than their
    // two allowed values.
    in.pdpTypeIp = values["PdpType"] == QLatin1String("IP");
    in.authPap = values["AuthType"] == QLatin1String("PAP");
    in.askUserAndPass = flag("AskUserAndPass");
    in.saveUserAndPass = flag("SaveUserAndPass");
    if (!in.pdpTypeIp && values["PdpType"] != QLatin1String("PPP"))
        return fail(QStringLiteral("PdpType is IP or PPP"));
    if (!in.authPap && values["AuthType"] != QLatin1String("CHAP"))
        return fail(QStringLiteral("AuthType is PAP or CHAP"));
    // The profile is refused unless the shared input check reports Ok.
    if (checkProfileInput(in, {}) != ProfileInputCheck::Ok)
        return fail(QStringLiteral("the profile would not pass the add dialog's checks"));
    // What the dialog would store, with the automatic addresses empty.
    const DialProfile profile = makeDialProfile(in, ProfileDialog::Edit);

    const QDir out(QFile::decodeName(argv[2]));
    // mkpath creates every missing parent folder and also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path()))
        return fail(QStringLiteral("cannot make ") + out.path());
    // The same raw record, sizeof profile bytes, goes into both files.
    for (const char* name : {ProfileStore::ProfilesFile, ProfileStore::DefaultFile})
        if (!RecordFile::write(out.filePath(QString::fromLatin1(name)), &profile, sizeof profile))
            return fail(QStringLiteral("cannot write ") + out.filePath(QString::fromLatin1(name)));
    return 0;
}
