#pragma once

#include "dataconn/ProfileDialog.h"

// The edit dialog: shows a profile and saves the changes in place. For the
// built-in profile (entry 0) it is view-only: every input is disabled and
// OK closes it without a save.
class TSet_netpopeditform : public ProfileDialogBase {
    Q_OBJECT
public:
    explicit TSet_netpopeditform(TSet_netsub& page, QWidget* parent = nullptr);

    // Fills the controls from the record, which the dialog keeps as the
    // loaded record until it is closed.
    void loadProfile(const DialProfile& profile);
    const DialProfile& loadedProfile() const { return loaded_; }
    void setViewOnly(bool viewOnly);
    bool isViewOnly() const { return viewOnly_; }

    QLabel* Label_CFGFile;  // the title, as this dialog names it

    void OkButtonClick() override;

private:
    DialProfile loaded_{};
    bool viewOnly_ = false;
};
