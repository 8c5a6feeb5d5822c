/*
 * Adapts the main window to the phonebook windows' host: each override forwards to one main-window
 * member. The main window is kept by reference, so it must live as long as this link.
 */
#pragma once

#include "app/Ui_mainfrm.h"
#include "phonebook/PbScreensHost.h"

#include <QLabel>

// The main window as the phonebook windows' host.
class PbScreensLink final : public PbScreensHost {
public:
    explicit PbScreensLink(TMainform& main) : main_(main) {}

    QWidget* mainWindow() override { return &main_; }
    QString caption() const override { return main_.Label_Caption->text(); }
    void setCaption(const QString& caption) override { main_.setCaption(caption); }
    void showPage(QWidget* page) override { main_.showPage(page); }
    void writeMessage(const QString& numbers) override { main_.writeMessageFromPhonebook(numbers); }
    // Raises the main window after bulk work only when it is visible and enabled, so a window in
    // the tray or held disabled is left as it is.
    void setBulkWork(bool running) override
    {
        main_.setMultiDeleteBusy(running);
        if (!running && main_.isVisible() && main_.isEnabled())
            main_.activateWindow();
    }
    int cardState() const override { return static_cast<int>(main_.cardState()); }
    void contactSaved() override { main_.refreshContactNames(); }

private:
    TMainform& main_;
};
