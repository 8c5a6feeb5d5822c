#pragma once

// What the phonebook's windows (the phonebook, the contact editor and
// viewer, the picker and the copy progress) need of the main window and of
// each other. The main window gives them one host; tests give a recording
// one.

#include <QString>

#include <cstdint>

class QWidget;

class PbScreensHost {
public:
    virtual ~PbScreensHost() = default;

    // The window message boxes and the progress window belong to.
    virtual QWidget* mainWindow() = 0;
    // The main window's title label.
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Shows a page of the main panel; the other pages hide.
    virtual void showPage(QWidget* page) = 0;
    // The message editor opens with these recipients (";" between them).
    virtual void writeMessage(const QString& numbers) = 0;
    // A bulk copy or delete starts (true) or ends (false): the main window
    // marks it (MultiDeleteBusy) and keeps out of the way meanwhile.
    virtual void setBulkWork(bool running) = 0;
    virtual int cardState() const = 0;
    // A contact was saved: the windows that show names for numbers (the
    // message list and reader, the call records) read them again.
    virtual void contactSaved() {}
};

// The phonebook's list as the contact editor sees it: where a new contact
// goes, and what is read again after a save.
class PbListControl {
public:
    virtual ~PbListControl() = default;
    // The storage shown (0 SIM, 2 PC) and the folder's tag (100 the PC's
    // root, 300 the SIM's, a group's id for a group).
    virtual std::uint8_t shownStorage() const = 0;
    virtual std::uint32_t shownFolderTag() const = 0;
    // Reads the shown folder again.
    virtual void RefreshFolder() = 0;
};
