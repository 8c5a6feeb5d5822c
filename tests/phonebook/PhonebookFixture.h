/*
 * A gtest fixture that starts the business layer on the virtual card in a temporary folder, builds
 * the contacts window over the real contact store, and hands the window a host that records what
 * it is asked to do. SetUp has a fixed order: language, virtual card with the scenario changes,
 * business layer start, card bring-up, field sizes, and the window last. TearDown undoes this in
 * reverse. The helpers read back three things: the rows the window's model shows, the store's
 * contacts for one storage, and the texts of recorded message boxes. Subclasses reshape the SIM by
 * overriding scenarioChanges, which SetUp reads before the card starts.
 */
#pragma once

// The phonebook's windows over the real contact store, the business layer
// started on the virtual card in a temporary run folder; the main window is
// a recording stand-in. What the windows ask of the card comes back through
// the card client: a test lets the events run (settleCard) before it looks.

#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "PbSettled.h"
#include "business/CardState.h"
#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_base.h"
#include "business/TBL_pb.h"
#include "phonebook/PbPaste.h"
#include "phonebook/Ui_pbmain.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace pbstorage;

// The host keeps the caption, the last page shown and a log of requests as strings, such as
// "message:<numbers>" or "busy"/"idle", so tests can compare them in order. It reports the card
// state from card, which starts at Ready, and tests may change it.
struct RecordingPbHost : PbScreensHost {
    QWidget window;
    QString title;
    QWidget* shown = nullptr;
    std::vector<std::string> actions;
    int card = Ready;

    QWidget* mainWindow() override { return &window; }
    QString caption() const override { return title; }
    void setCaption(const QString& caption) override { title = caption; }
    void showPage(QWidget* page) override { shown = page; }
    void writeMessage(const QString& numbers) override { actions.push_back("message:" + numbers.toStdString()); }
    void setBulkWork(bool running) override { actions.push_back(running ? "busy" : "idle"); }
    int cardState() const override { return card; }
};

// Builds a zeroed record. Copying at most size-1 bytes leaves the last byte zero, so a long name
// is cut short but stays terminated. Only the first five numbers are copied and any others are
// dropped. Storage defaults to Pc.
inline MEC_CONTACT_RECORD contact(const std::string& name, std::vector<std::string> numbers, std::uint8_t storage = Pc)
{
    MEC_CONTACT_RECORD r{};
    std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
    for (std::size_t i = 0; i < numbers.size() && i < 5; ++i)
        std::strncpy(r.numbers[i].number, numbers[i].c_str(), sizeof r.numbers[i].number - 1);
    r.storage = storage;
    return r;
}

class Phonebook : public ::testing::Test {
protected:
    // The SIM's phonebook: capacity, and its entries.
    virtual QJsonObject scenarioChanges() const { return {}; }

    // The virtual card is set up before StartupBusinessLayer. The window is made only after the
    // card is brought up and field sizes are read. If businessRoot is null, the ASSERT returns
    // from SetUp early and window stays null.
    void SetUp() override
    {
        useShippedLanguage();
        useVirtualCard(dir, scenarioChanges());
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        bringUpCard();
        businessRoot()->settings().ReadFieldSizes();
        window = std::make_unique<TFrmContacts>(store(), businessRoot()->settings(), host);
    }
    // The window, built over the store and settings taken from businessRoot, is destroyed before
    // the business layer shuts down.
    void TearDown() override
    {
        window.reset();
        ShutdownBusinessLayer();
    }
    static TBL_pb& store() { return businessRoot()->pb(); }
    static std::string control(const std::string& line) { return cardControl(line); }

    // Puts a PC contact straight into the store, bypassing the window. The test fails unless
    // AddContact returns 0.
    void addPc(const std::string& name, std::vector<std::string> numbers)
    {
        MEC_CONTACT_RECORD r = contact(name, std::move(numbers));
        ASSERT_EQ(store().AddContact(&r), 0);
    }
    // The card ready, the SIM read.
    void goReady()
    {
        // Reports the card as ready, then lets the card client's events run so the SIM read can
        // finish before simLoaded is checked.
        window->CardStateChanged(Ready);
        ASSERT_TRUE(settleCard());
        ASSERT_TRUE(window->simLoaded());
    }
    void selectAll() { window->LvContacts->selectAll(); }
    // Names in the window model's row order, which can differ from the store's order.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int row = 0; row < window->model().rowCount(); ++row)
            out.emplace_back(window->model().contact(row).name);
        return out;
    }
    // Walks the store's FirstContact/NextContact sequence for one storage until it returns null.
    std::vector<std::string> storedNames(std::uint8_t storage)
    {
        std::vector<std::string> out;
        for (const MEC_CONTACT_RECORD* c = store().FirstContact(storage); c; c = store().NextContact(storage))
            out.emplace_back(c->name);
        return out;
    }
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }

    TempFolder dir;
    MessageBoxRecording boxes;
    RecordingPbHost host;
    std::unique_ptr<TFrmContacts> window;
};

// The SIM holds one phonebook, SM, with room for 20 entries, numbers of up to 20 characters and
// names of up to 14 bytes. It starts empty.
class PhonebookSmallSim : public Phonebook {
protected:
    QJsonObject scenarioChanges() const override
    {
        return {{"phonebooks", QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 20}, {"numberLength", 20},
                                                      {"nameBytes", 14}, {"entries", QJsonArray{}}}}}};
    }
};
