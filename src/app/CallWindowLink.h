#pragma once

#include "app/Ui_mainfrm.h"
#include "calls/CallWindowHost.h"
#include "calls/Ui_call_managerform.h"
#include "network/Ui_setnetfrm.h"

// The main window as the call window's host. A separate object, since the
// host's cardState() and dataState() answer in plain numbers.
class CallWindowLink final : public CallWindowHost {
public:
    explicit CallWindowLink(TMainform& main) : main_(main) {}

    void showCallsPage() override { main_.showCallsPage(); }
    void showIncomingCall(const QString& text, bool repeated) override { main_.ShowIncomingCall(text, repeated); }
    void stopRinging() override { main_.StopRinging(); }
    void showMissedCall() override { main_.ShowMissedCall(); }
    void openCallRecords() override
    {
        if (main_.CrForm)
            main_.showPage(main_.CrForm);
    }
    int cardState() const override { return static_cast<int>(main_.cardState()); }
    int dataState() const override { return main_.currentDataState(); }
    QList<QObject*> callStateListeners() const override { return {&main_, main_.Set_netform}; }

private:
    TMainform& main_;
};
