#pragma once

// The program's entry: guard, windows, message loop, orderly exit. Returns
// the process exit code.
int RunDatacard(int argc, char** argv);

class QWidget;
class TStartForm;

// Tells the user in one box of the damaged settings files kept aside since
// the last report (RecordFile::takeKeptAside); nothing when there are none.
void ReportDamagedRecordFiles(QWidget* owner);

// Makes the start-up skin manager and, when the other-windows sheet loads,
// shows the start screen; null without a skin.
TStartForm* StartSkinAndStartScreen();

// The name of the one-copy-per-session guard.
extern const char* const SingleInstanceName;
