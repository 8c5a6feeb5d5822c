#pragma once

#include <QStringList>

// The names of the program's record files in the working folder: the
// general settings and volumes, and the dial-up profiles.
const QStringList& RecordFileNames();
