#pragma once

#include "app/Ui_mainfrm.h"
#include "services/SatMenuHost.h"
#include "services/Ui_affixationfrm.h"

// The main window as the SIM toolkit page's host: its caption, the USSD/STK
// page, and the window held still while the toolkit sends a message.
class SatMenuLink final : public SatMenuHost {
public:
    explicit SatMenuLink(TMainform& main) : main_(main) {}

    void setMainCaption(const QString& caption) override { main_.setCaption(caption); }
    void showUssdPage() override
    {
        if (!main_.Affixationfrm)
            return;
        main_.showPage(main_.Affixationfrm);
        main_.Affixationfrm->ussdBTNClick();
    }
    void setMainWindowEnabled(bool enabled) override { main_.setEnabled(enabled); }
    void setContainerButtonsEnabled(bool enabled) override
    {
        if (main_.Affixationfrm)
            main_.Affixationfrm->setButtonsEnabled(enabled);
    }

private:
    TMainform& main_;
};
