#include "dataconn/ProfileInput.h"

namespace {

const QString kNoAddress = QStringLiteral("0.0.0.0");

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

bool isApnCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
           || u == '.' || u == '"';
}

QString storedAddress(const QString& text, ProfileDialog dialog)
{
    if (dialog == ProfileDialog::Edit && text == kNoAddress)
        return {};
    return text.left(15);
}

} // namespace

bool isIpv4Text(const QString& text)
{
    if (text.size() > 15)
        return false;
    const QStringList octets = text.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return false;
    for (const QString& octet : octets) {
        if (octet.isEmpty() || octet.size() > 3)
            return false;
        for (QChar c : octet)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (octet.toInt() > 255)
            return false;
    }
    return true;
}

bool isApnText(const QString& apn)
{
    const QString text = withoutTrailingBlanks(apn);
    // Double quotes only around the whole name, as an AT command quotes it:
    // one inside would end the quoted APN on the card's command line.
    const bool quoted = text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
    const QString name = quoted ? text.mid(1, text.size() - 2) : text;
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!isApnCharacter(c) || c == QLatin1Char('"'))
            return false;
    return true;
}

bool isCredentialFieldText(const QString& text)
{
    for (QChar c : text)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool profileNamesClash(const QString& a, const QString& b)
{
    return a.trimmed() == b.trimmed();
}

ProfileInputCheck checkProfileInput(const ProfileInput& input, const QStringList& otherNames)
{
    if (input.manualApn && input.apn.isEmpty())
        return ProfileInputCheck::NoApn;
    if (input.manualDns && input.mainDns == kNoAddress && input.altDns == kNoAddress)
        return ProfileInputCheck::NoDns;
    if (input.manualPdp && input.pdpAddress == kNoAddress)
        return ProfileInputCheck::NoPdpAddress;
    // Our address control can be given any text; the card must get an address.
    if ((input.manualDns && (!isIpv4Text(input.mainDns) || !isIpv4Text(input.altDns)))
        || (input.manualPdp && !isIpv4Text(input.pdpAddress)))
        return ProfileInputCheck::BadAddress;
    if (input.name.trimmed().isEmpty())
        return ProfileInputCheck::EmptyName;
    for (const QString& other : otherNames)
        if (profileNamesClash(other, input.name))
            return ProfileInputCheck::NameRepeated;
    if (input.manualApn && !isApnText(input.apn))
        return ProfileInputCheck::BadApn;
    // Refused here rather than at the dial, where only "cannot be written"
    // could be said.
    if (!isCredentialFieldText(input.userName) || !isCredentialFieldText(input.password))
        return ProfileInputCheck::BadCredentials;
    return ProfileInputCheck::Ok;
}

DialProfile makeDialProfile(const ProfileInput& input, ProfileDialog dialog)
{
    DialProfile p{};
    setProfileText(p.Name, input.name);
    // The dialog clears both when they are not to be kept; a password the
    // user did not ask to keep is never written.
    if (input.saveUserAndPass) {
        setProfileText(p.UserName, input.userName);
        setProfileText(p.UserPass, input.password);
    }
    setProfileText(p.DialNum, input.dialNumber);
    setProfileFlag(p.IsAutoGetAPN, !input.manualApn);
    if (input.manualApn)
        setProfileText(p.APN, withoutTrailingBlanks(input.apn));
    setProfileFlag(p.IsAutoGetDNS, !input.manualDns);
    if (input.manualDns) {
        setProfileText(p.MainDNSaddr, storedAddress(input.mainDns, dialog));
        setProfileText(p.AltDNSAddr, storedAddress(input.altDns, dialog));
    }
    setProfileFlag(p.IsAutoGetPDP, !input.manualPdp);
    if (input.manualPdp)
        setProfileText(p.pdpAddr, storedAddress(input.pdpAddress, dialog));
    setProfileText(p.pdpType, input.pdpTypeIp ? QStringLiteral("IP") : QStringLiteral("PPP"));
    setProfileText(p.AuthType, input.authPap ? QStringLiteral("PAP") : QStringLiteral("CHAP"));
    setProfileFlag(p.askUserAndPass, input.askUserAndPass);
    setProfileFlag(p.SaveuserAndPass, input.saveUserAndPass);
    return p;
}
