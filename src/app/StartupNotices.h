#pragma once

// The texts the start tells the user once, each in a box of its own
// (TMainform::showStartupNotices); empty when there is nothing to tell.

#include <QString>

// The damaged settings files kept aside since the last call
// (RecordFile::takeKeptAside).
QString damagedSettingsNotice();
// A PC store the library refused and kept as it was (damaged, of a newer
// program, not ours): its path and what the user can do. Without it the
// PC's folders are simply empty and nobody knows why.
QString pcStoreNotice();
