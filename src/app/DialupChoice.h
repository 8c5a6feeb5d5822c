#pragma once

// The dial-up service for the card in use: the virtual card's own modem port,
// or pppd on a real card's modem port.

#include "device/MecApi.h"
#include "platform/dialup/DialupService.h"

#include <QString>

#include <memory>
#include <string>

// What tells two cards' data ports apart: a new service is made only when
// this changes.
std::string dataPortKey(const MecDataPort& port);

// card.ini's optional [Card] PppPeers: the name of a file in /etc/ppp/peers
// that lets pppd take `noauth` from a user (see the README).
std::unique_ptr<dialup::DialupService> makeDialupService(const MecDataPort& port, const QString& cardIni);
