#pragma once

// Makes SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl-C in a
// terminal) end the application's event loop normally, so the windows are
// destroyed in order: the card is shut down and the settings are saved.
// Call once, after the application object exists.
void quitOnSignal();
