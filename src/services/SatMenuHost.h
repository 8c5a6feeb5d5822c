#pragma once

#include <QString>

// What the SIM toolkit page asks of the window around it, so that it works
// without the main window: the caption, the USSD page, and the main window
// held still while the toolkit sends a message.
class SatMenuHost {
public:
    virtual ~SatMenuHost() = default;
    virtual void setMainCaption(const QString& caption) = 0;
    // The page's USSD button: the USSD page in the USSD/STK container.
    virtual void showUssdPage() = 0;
    virtual void setMainWindowEnabled(bool enabled) = 0;
    // The container page's STK and USSD buttons follow the page's own.
    virtual void setContainerButtonsEnabled(bool enabled) = 0;
};
