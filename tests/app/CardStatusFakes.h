/*
 * Card and host for driving the card-state machine in tests. ScriptedDevice implements every
 * CardDevice operation through call(), which logs the operation and picks its result code;
 * HeldAnswers then delivers that code with the operation's preset outputs, either at once or when
 * released. RecordingHost implements CardStatusHost by storing the states posted and told, the
 * dialogs and popups asked for, and the messages. It returns the connection state, call state and
 * default profile that the test sets. Tests set the public fields before driving the monitor and
 * read the vectors afterwards.
 */
#pragma once

// A card and a main window for the card-state machine, played by the test:
// the card answers each operation as scripted and records the calls; the
// window records what it was asked.

#include "HeldAnswers.h"
#include "app/CardDevice.h"
#include "app/CardStatusHost.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ScriptedDevice : CardDevice, HeldAnswers {
    // Result codes by operation name ("echo", "getPinState", ...); 0 when
    // not given. Outputs below.
    std::map<std::string, MecCode> codes;
    std::uint8_t netLockSupported = 0;
    // The machine tests read 5 as online and 6 as offline.
    std::uint8_t mode = 5;
    std::uint8_t pinState = 0;
    std::uint8_t lockStatus = 1;
    std::uint8_t unlockStatus = 1;
    std::uint8_t pinEnabled = 1;
    int csq = 20;
    // 255 reads as a full battery in the battery tests.
    int power = 255;
    NetworkParameters network{"UMTS", 2};
    OperatorParameters op{"China Unicom", "ROAM_OFF"};
    std::string spn;
    std::vector<std::string> calls;
    // Answers at once unless held (HeldAnswers).
    MecCode call(const std::string& name, const std::string& argument = {});
    // T... is deduced from both the callback and the outputs, so each output must have exactly the
    // callback's type (hence EmergencyList{} below).
    template <class... T>
    void answer(const std::string& name, const std::string& argument, CardDone<T...>& done, T... outputs)
    {
        // call() runs before the answer is handed on, so the operation is logged and its code
        // fixed even when the answer is held.
        HeldAnswers::answer(done, call(name, argument), outputs...);
    }

    void echo(CardDone<> done) override { answer("echo", {}, done); }
    void clearEcho(CardDone<> done) override { answer("clearEcho", {}, done); }
    void isNetSupportLock(CardDone<std::uint8_t> done) override
    {
        answer("isNetSupportLock", {}, done, netLockSupported);
    }
    void getOperationMode(CardDone<std::uint8_t> done) override { answer("getOperationMode", {}, done, mode); }
    void setOperationMode(std::uint8_t m, CardDone<> done) override
    {
        // The mode number becomes the argument, logged for example as "setOperationMode(5)".
        answer("setOperationMode", std::to_string(m), done);
    }
    void getPinState(CardDone<std::uint8_t> done) override { answer("getPinState", {}, done, pinState); }
    void setPin(const std::string& code, const std::string& newPin, CardDone<> done) override
    {
        // A PIN alone, or "PUK,new PIN" when a new PIN is given, as in "setPin(12345678,4321)".
        answer("setPin", newPin.empty() ? code : code + "," + newPin, done);
    }
    void netcardStart(CardDone<> done) override { answer("netcardStart", {}, done); }
    void netcardStop(CardDone<> done) override { answer("netcardStop", {}, done); }
    void getNetworkPara(CardDone<NetworkParameters> done) override { answer("getNetworkPara", {}, done, network); }
    void getZdonPara(CardDone<OperatorParameters> done) override { answer("getZdonPara", {}, done, op); }
    void getCsq(CardDone<int> done) override { answer("getCsq", {}, done, csq); }
    void getCspower(CardDone<int> done) override { answer("getCspower", {}, done, power); }
    void ifPinEnable(CardDone<std::uint8_t> done) override { answer("ifPinEnable", {}, done, pinEnabled); }
    void testSimState(CardDone<> done) override { answer("testSimState", {}, done); }
    void getNetLockStatus(CardDone<std::uint8_t> done) override
    {
        answer("getNetLockStatus", {}, done, lockStatus);
    }
    void unlockNet(const std::string& code, CardDone<std::uint8_t> done) override
    {
        answer("unlockNet", code, done, unlockStatus);
    }
    void readServiceProviderName(CardDone<std::string> done) override
    {
        answer("readServiceProviderName", {}, done, spn);
    }
    void poweroff(CardDone<> done) override { answer("poweroff", {}, done); }
    void setCheckCard(bool enabled, CardDone<> done) override { answer("setCheckCard", enabled ? "1" : "0", done); }
    void readFieldSizes(CardDone<> done) override { answer("readFieldSizes", {}, done); }
    void readEmergencyNumbers(CardDone<EmergencyList> done) override
    {
        answer("readEmergencyNumbers", {}, done, EmergencyList{});
    }
    void setModemPara(const ModemParameters& p, CardDone<> done) override
    {
        // The three fields are joined by commas even when empty, so an empty PDP address leaves a
        // trailing comma: "setModemPara(IP,internet,)". Credentials append the protocol number and
        // the user name.
        std::string args = (p.pdpType + QLatin1Char(',') + p.apn + QLatin1Char(',') + p.pdpAddress).toStdString();
        if (p.hasCredentials)
            args += "," + std::to_string(p.authProtocol) + "," + p.userName.toStdString();
        answer("setModemPara", args, done);
    }
};

struct RecordingHost : CardStatusHost {
    std::vector<CardState> posted;
    std::vector<CardState> told;
    std::vector<std::string> actions;  // dialogs, messages, popups, tray
    std::vector<QString> messages;
    int dataState = 0;
    bool busyCall = false;
    bool windowEnabled = true;
    int trayIcon = -1;
    bool pinEnabledSaved = false;

    // The machine's own next states. Tests read them as a queue and hand them back (see settle) or
    // just compare them.
    void postCardState(CardState state) override { posted.push_back(state); }
    void closeStartScreen() override { actions.push_back("closeStartScreen"); }
    void tellWindows(CardState state) override { told.push_back(state); }
    // Counts redraw requests, so tests can see that late card answers are drawn.
    void displayChanged() override { ++redraws; }
    int redraws = 0;
    void clearEventIndications() override {}
    void showInternetOff() override {}
    void setTrayIcon(int index) override { trayIcon = index; }
    void showSignalInTray(bool) override {}
    void trayOnService(bool) override {}
    void stopSound() override {}
    void showDialUpPanel() override {}
    void setMainWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    void openPinDialog() override { actions.push_back("pinDialog"); }
    void openPukDialogs() override { actions.push_back("pukDialogs"); }
    void askForNewPin() override { actions.push_back("newPinDialog"); }
    void openUnlockDialog() override { actions.push_back("unlockDialog"); }
    void closeCodeDialogs() override { actions.push_back("closeCodeDialogs"); }
    // The second argument is not recorded.
    void showMessage(const QString& text, int) override { messages.push_back(text); }
    void showBatteryPopup(int kind, const QString&) override { actions.push_back("batteryPopup" + std::to_string(kind)); }
    int dataConnectionState() const override { return dataState; }
    bool callBusy() const override { return busyCall; }
    void savePinEnabled(bool enabled) override { pinEnabledSaved = enabled; }
    // When unreadable, the file name is written into *problem and no profile is returned; the
    // monitor tests expect the user's message to end with that name.
    std::optional<ModemParameters> defaultModemParameters(QString* problem) override
    {
        if (!modemParametersReadable) {
            *problem = QStringLiteral("defaultcfg.ran");
            return std::nullopt;
        }
        ModemParameters p;
        p.pdpType = QStringLiteral("IP");
        p.apn = QString::fromStdString(modemApn);
        // Only the PDP type and APN are set, so the monitor's call is logged with an empty
        // address.
        return p;
    }
    std::string modemApn = "internet";
    bool modemParametersReadable = true;
};
