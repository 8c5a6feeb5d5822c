#pragma once

#include <memory>

class TMainform;
class TMessageBoxForm;

// The long-lived windows, one of each, created at start-up in a fixed order
// (main window first) and destroyed when the program ends. A window that is
// not built (yet) stays null, and every user skips it then.
struct AppWindows {
    AppWindows();
    // Frees what destroyLongLivedWindows did not, in the same order. Start-up
    // destroys the windows itself while the application object exists.
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    std::unique_ptr<TMainform> Mainform;
    std::unique_ptr<TMessageBoxForm> MessageBoxForm;
};

AppWindows& Windows();

// Creates the long-lived windows in their order; the main window owns none
// of them, they are freed by destroyLongLivedWindows.
void createLongLivedWindows();
// Frees them: the main window first, then the others.
void destroyLongLivedWindows();
