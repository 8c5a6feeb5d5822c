#include "dataconn/DialEntryBuilder.h"

bool readDottedAddress(const QString& text, dialup::Ipv4* address)
{
    *address = {};
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        if (i >= parts.size())
            return false;
        const QString& part = parts[i];
        bool number = !part.isEmpty() && part.size() <= 3;
        for (const QChar c : part)
            number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int value = number ? part.toInt() : -1;
        if (value < 0 || value > 255)
            return false;
        (*address)[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return parts.size() == 4;
}

dialup::DialEntry dialEntryOf(const DialProfile& profile, const QString& user, const QString& password,
                              QStringList* warnings)
{
    dialup::DialEntry entry;
    entry.name = profileText(profile.Name).toStdString();
    entry.number = profileText(profile.DialNum).toStdString();
    entry.user = user.toStdString();
    entry.password = password.toStdString();
    entry.chap = profileText(profile.AuthType) == QLatin1String("CHAP");
    entry.specificAddress = !profileFlag(profile.IsAutoGetPDP);
    entry.specificDns = profileText(profile.IsAutoGetDNS) == QLatin1String("0");
    if (entry.specificDns) {
        if (!readDottedAddress(profileText(profile.MainDNSaddr), &entry.dns))
            warnings->append(QStringLiteral("DATA_MSG_STR_INVALID_MAINDNSADDR"));
        // The editor saves an alternate left at 0.0.0.0 as empty: no
        // alternate server, nothing to warn of.
        const QString alternate = profileText(profile.AltDNSAddr);
        if (!alternate.isEmpty() && !readDottedAddress(alternate, &entry.altDns))
            warnings->append(QStringLiteral("DATA_MSG_STR_INVALID_ALTDNSADDR"));
    }
    return entry;
}
