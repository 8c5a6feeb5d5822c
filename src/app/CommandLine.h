#pragma once

// The options the program answers on the terminal before any window, and
// without a display: --help and --version. Qt's own options (-platform,
// -style, ...) are left to Qt; anything else is a mistake.

#include <cstdio>
#include <optional>

// nullopt: start the program. Otherwise the process's exit code, the answer
// written to out (help, version: 0) or the usage to err (an unknown option
// or an argument: 2).
std::optional<int> handleCommandLine(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

// The program's own version, from the build ("0.1"); not the card's.
const char* programVersion();
