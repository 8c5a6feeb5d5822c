#include "dataconn/ModemParameters.h"

#include "dataconn/ProfileInput.h"

namespace {

// The add dialog takes an APN in double quotes, as an AT command would
// quote it; the quotes are not part of the name the network knows.
std::optional<QString> bareApn(const QString& apn)
{
    QString text = apn;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    if (text.contains(QLatin1Char('"')))
        return std::nullopt;
    return text;
}

// The card takes a user name or password as a quoted string: nothing that
// would end it or the command line.
bool isCredentialText(const QString& text)
{
    for (QChar c : text)
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace

std::optional<ModemParameters> modemParametersOf(const DialProfile& profile, const char** problemKey)
{
    // The language key of what the card cannot be sent, for the user.
    const auto refused = [problemKey](const char* key) -> std::optional<ModemParameters> {
        if (problemKey)
            *problemKey = key;
        return std::nullopt;
    };
    ModemParameters out;
    out.pdpType = profileText(profile.pdpType);
    if (out.pdpType != QLatin1String("IP") && out.pdpType != QLatin1String("PPP"))
        return refused("SET_MSG_STR_OPENCONFIGERROR");
    if (!profileFlag(profile.IsAutoGetAPN)) {
        const QString apn = profileText(profile.APN);
        const std::optional<QString> bare = bareApn(apn);
        if ((!apn.isEmpty() && !isApnText(apn)) || !bare)
            return refused("SET_APN_FAILED_STR");
        out.apn = *bare;
    }
    if (!profileFlag(profile.IsAutoGetPDP)) {
        out.pdpAddress = profileText(profile.pdpAddr);
        if (!out.pdpAddress.isEmpty() && !isIpv4Text(out.pdpAddress))
            return refused("SET_MSG_STR_INPUT_PDP_ADDR");
    }
    out.authProtocol = profileText(profile.AuthType) == QLatin1String("CHAP") ? 2 : 1;
    const QString user = profileText(profile.UserName);
    if (profileFlag(profile.SaveuserAndPass) && !profileFlag(profile.askUserAndPass) && !user.isEmpty()) {
        const QString password = profileText(profile.UserPass);
        // Credentials the card cannot take do not stop the packet context:
        // the dial-up connection still offers them to the network itself.
        if (isCredentialText(user) && isCredentialText(password)) {
            out.hasCredentials = true;
            out.userName = user;
            out.password = password;
        } else {
            qWarning("the profile's user name or password cannot be given to the card");
        }
    }
    return out;
}
