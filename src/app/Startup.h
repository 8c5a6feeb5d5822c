#pragma once

// The program's entry: guard, windows, message loop, orderly exit. Returns
// the process exit code.
int runDatacard(int argc, char** argv);

class QApplication;
class QWidget;

// The application's names and how it ends: only through the program's own
// exit, never because its last visible window closed.
void setUpApplication(QApplication& app);
class TStartForm;

// Tells the user in one box of the damaged settings files kept aside since
// the last report (RecordFile::takeKeptAside); nothing when there are none.
void reportDamagedRecordFiles(QWidget* owner);

// Makes the start-up skin manager and, when the other-windows sheet loads,
// shows the start screen; null without a skin.
TStartForm* startSkinAndStartScreen();

// The name of the one-copy-per-session guard.
extern const char* const SingleInstanceName;
