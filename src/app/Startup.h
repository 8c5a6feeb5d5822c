#pragma once

// The program's entry: guard, windows, message loop, orderly exit. Returns
// the process exit code.
int RunDatacard(int argc, char** argv);

// The name of the one-copy-per-session guard.
extern const char* const SingleInstanceName;
