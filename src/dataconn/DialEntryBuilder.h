#pragma once

// The dial-up entry made from the default connection profile.

#include "dataconn/DialProfile.h"
#include "platform/dialup/DialupService.h"

#include <QStringList>

// A dotted IPv4 text read part by part: four decimal numbers 0..255. False
// when a part is missing or out of range; the parts read before it stay in
// `address` and the rest are 0.
bool readDottedAddress(const QString& text, dialup::Ipv4* address);

// The entry for the profile, dialled as `user` with `password`. A manual DNS
// address that cannot be read adds its warning key to `warnings` and is
// used as far as it could be read: the dial goes on.
dialup::DialEntry dialEntryOf(const DialProfile& profile, const QString& user, const QString& password,
                              QStringList* warnings);
