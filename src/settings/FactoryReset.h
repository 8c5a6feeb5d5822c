#pragma once

// The factory reset of the settings menu (and of the tray menu's item):
// the card's own settings that have factory values, then the general
// settings record. Pages that keep a card setting of their own add a step;
// a step that fails is named in the report, and the rest still run.

#include <QString>

#include <functional>
#include <vector>

class AllConfigFile;

class FactoryReset {
public:
    // Runs with the card in service; false when the card refused.
    using Step = std::function<bool()>;

    explicit FactoryReset(AllConfigFile& settings);

    // A step named by the language key of its failure text (null: a step
    // whose failure is not reported). A step of a key already there
    // replaces it, so a page may take over its own part.
    void setCardStep(const char* failureKey, Step step);
    // The network selection, the message storage and the default
    // connection profile as the device-control library resets them; the
    // profile step is given by the caller (it owns the profiles).
    void addDeviceSteps(Step profileStep);

    struct Outcome {
        bool written = false;
        QString text; // the message to show
    };
    // cardInService: the card steps run (states Online, NetworkCheck, Ready).
    Outcome run(bool cardInService);

private:
    struct Entry {
        const char* failureKey;
        Step step;
    };
    AllConfigFile& settings_;
    std::vector<Entry> steps_;
};
