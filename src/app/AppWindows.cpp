#include "AppWindows.h"

#include "Ui_mainfrm.h"
#include "Ui_messagebox.h"

AppWindows& Windows()
{
    static AppWindows windows;
    return windows;
}

void CreateLongLivedWindows()
{
    AppWindows& w = Windows();
    w.Mainform = new TMainform();
    // The instance start-up makes is never shown: every box is made on demand.
    w.MessageBoxForm = new TMessageBoxForm(nullptr);
}

void DestroyLongLivedWindows()
{
    AppWindows& w = Windows();
    // The main window goes first: its destruction shuts the card down and
    // saves the settings while the other windows still exist.
    delete w.Mainform;
    w.Mainform = nullptr;
    delete w.MessageBoxForm;
    w.MessageBoxForm = nullptr;
}
