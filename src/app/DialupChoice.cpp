/*
 * Picks the dial-up service by card kind. A virtual card gets a VirtualDialer on its modem port
 * and control path; a real card gets a PppdDialer on its AT port, with the optional PppPeers name
 * read from card.ini.
 */
#include "app/DialupChoice.h"

#include "platform/ProfileReader.h"
#include "platform/dialup/PppdDialer.h"
#include "platform/dialup/VirtualDialer.h"

std::string dataPortKey(const MecDataPort& port)
{
    return std::string(port.virtualCard ? "virtual:" : "serial:") + port.atPort + "|" + port.modemPort;
}

std::unique_ptr<dialup::DialupService> makeDialupService(const MecDataPort& port, const QString& cardIni)
{
    if (port.virtualCard)
        return std::make_unique<dialup::VirtualDialer>(port.modemPort, port.controlPath);
    dialup::PppdSettings settings;
    settings.atPort = port.atPort;
    ProfileReader ini(cardIni);
    settings.privilegedPeers =
        ini.readString(QStringLiteral("Card"), QStringLiteral("PppPeers"), QString(), 256).toStdString();
    return std::make_unique<dialup::PppdDialer>(settings);
}
