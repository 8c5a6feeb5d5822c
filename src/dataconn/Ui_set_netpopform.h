#pragma once

#include "dataconn/ProfileDialog.h"

// The add dialog: a new profile from empty controls, appended to
// "config.ran" and to the list page's list.
class TSet_netpopform : public ProfileDialogBase {
    Q_OBJECT
public:
    explicit TSet_netpopform(TSet_netsub& page, QWidget* parent = nullptr);

    void OkButtonClick() override;

protected:
    void showEvent(QShowEvent* event) override;
};
