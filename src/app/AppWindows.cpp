#include "app/AppWindows.h"

#include "app/Ui_mainfrm.h"
#include "app/Ui_messagebox.h"

AppWindows::AppWindows() = default;

AppWindows::~AppWindows()
{
    // The same order as destroyLongLivedWindows.
    Mainform.reset();
    MessageBoxForm.reset();
}

AppWindows& Windows()
{
    static AppWindows windows;
    return windows;
}

void createLongLivedWindows()
{
    AppWindows& w = Windows();
    w.Mainform = std::make_unique<TMainform>();
    // The instance start-up makes is never shown: every box is made on demand.
    w.MessageBoxForm = std::make_unique<TMessageBoxForm>(nullptr);
}

void destroyLongLivedWindows()
{
    AppWindows& w = Windows();
    // The main window goes first: its destruction shuts the card down and
    // saves the settings while the other windows still exist.
    w.Mainform.reset();
    w.MessageBoxForm.reset();
}
