#pragma once

// What the operator dialog asks of the main window while it searches and
// registers: the card commands of the tray menu are blocked, so that the
// card is not taken offline, powered off or reset in the middle.
class ManualSetHost {
public:
    virtual ~ManualSetHost() = default;
    // Work started: going online, powering off, going offline and exit
    // are refused.
    virtual void blockCardCommands() = 0;
    // Online, offline, exit and the factory reset come back; powering off
    // stays off.
    virtual void unblockCardCommands() = 0;
    virtual void setOfflineCommandEnabled(bool enabled) = 0;
    virtual void setFactoryResetEnabled(bool enabled) = 0;
};
