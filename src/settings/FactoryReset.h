#pragma once

// The factory reset of the settings menu (and of the tray menu's item):
// the card's own settings that have factory values, then the general
// settings record. Pages that keep a card setting of their own add a step;
// a step that fails is named in the report, and the rest still run.
//
// The steps ask the card and answer later: each step begins when the one
// before answered, in the order they were added, and the record is written
// after the last.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class AllConfigFile;

class FactoryReset {
public:
    // A step's completion: false when the card refused.
    using StepDone = std::function<void(bool)>;
    // Runs with the card in service and calls `done` once.
    using Step = std::function<void(StepDone done)>;

    explicit FactoryReset(AllConfigFile& settings);

    // A step named by the language key of its failure text (null: a step
    // whose failure is not reported). A step of a key already there
    // replaces it, so a page may take over its own part.
    void setCardStep(const char* failureKey, Step step);
    // The network selection and the message storage as the device-control
    // library resets them, and the default connection profile (given by
    // the caller, who owns the profiles).
    void addDeviceSteps(Step profileStep);

    struct Outcome {
        bool written = false;
        QString text; // the message to show
    };
    // cardInService: the card steps run (states Online, NetworkCheck,
    // Ready). `done` gets the outcome; false (and nothing done) while a
    // reset still runs.
    bool run(bool cardInService, std::function<void(const Outcome&)> done);
    bool running() const { return running_; }

private:
    struct Entry {
        const char* failureKey;
        Step step;
    };
    void runStep(std::size_t index);
    void finish();

    AllConfigFile& settings_;
    std::vector<Entry> steps_;
    // The running reset's failures and completion.
    bool running_ = false;
    QString failures_;
    std::function<void(const Outcome&)> done_;
    QObject context_;  // the device steps' receiver: gone with the reset
};
