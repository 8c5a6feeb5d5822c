#pragma once

#include <QString>

namespace RunFolder {

// The folder that holds the running executable.
QString executableFolder();

// Makes the executable's folder the working folder, so the program's
// relative paths ("./language", "./allconfig.ran") hold wherever it was
// started from. False when the folder cannot be entered.
bool enter();

} // namespace RunFolder
