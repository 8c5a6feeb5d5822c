#pragma once

// The message settings without their page: the four values kept in the
// general settings record, how the page's controls show them, and what
// Apply and a ready SIM do with the card and the library.
//
// The card answers later: each step goes on in the completion of the one
// before. A reading can be dropped (dropReadings()) when the page's card
// state changes or it is shown again; what Apply sent is always taken in.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

class AllConfigFile;

// The card operations of the message settings, each answering once through
// its completion on the window thread; and the library's configuration,
// which sends nothing and is set at once.
class SmsSettingsDevice {
public:
    virtual ~SmsSettingsDevice() = default;
    // The centre as the card's field holds it (at most mecsms::CenterSize
    // bytes).
    virtual void getCentre(CardDone<std::string> done) = 0;
    virtual void setCentre(const std::string& number, CardDone<> done) = 0;
    virtual void getLocation(CardDone<std::uint32_t> done) = 0;
    virtual void setLocation(std::uint8_t location, CardDone<> done) = 0;
    virtual void setConfig(MecSmsConfig config) = 0;
};

// The device-control library through the card client. Completions of an
// adapter that is gone (with its page) are dropped.
class MecSmsSettingsDevice final : public SmsSettingsDevice {
public:
    void getCentre(CardDone<std::string> done) override;
    void setCentre(const std::string& number, CardDone<> done) override;
    void getLocation(CardDone<std::uint32_t> done) override;
    void setLocation(std::uint8_t location, CardDone<> done) override;
    void setConfig(MecSmsConfig config) override;

private:
    QObject context_;  // the completions' receiver
};

// The values as the page's controls hold them.
struct SmsSettingsChoice {
    QString centre;
    int validity = 3; // item of the validity box: 12 hours, a day, a week, the longest
    int report = 1;   // 0 delivery reports on, 1 off
    int location = 0; // 0 the card's choice, 1 SIM, 2 PC
};

class SmsSettings {
public:
    // What the centre field takes.
    static constexpr const char* CentreCharacters = "+0123456789";
    static constexpr int CentreMaxLength = 32;

    SmsSettings(AllConfigFile& settings, SmsSettingsDevice& device);

    // The stored values as the controls show them. A damaged record shows
    // what the library makes of it: a validity that does not start with
    // "0" to "2" is the longest, a report text that does not read as a
    // number other than 0 asks for reports, a location that does not
    // start with "1" or "2" is the card's choice.
    SmsSettingsChoice stored() const;
    QString storedCentre() const;

    // The SIM is ready: the card's centre (empty when it cannot be read)
    // and save location become the stored ones, and the library gets them;
    // then `read`.
    void readFromCard(std::function<void()> read = {});
    // The card's centre becomes the stored one (empty when it cannot be
    // read); `read` gets it.
    void refreshCentre(std::function<void(const QString&)> read = {});
    // The readings asked so far are not taken in when they come.
    void dropReadings() { ++readEpoch_; }

    // Stores validity and report; with a ready card also sets the centre
    // and the save location in it, each kept as stored only when the card
    // took it; then hands the stored values to the library. `done` gets
    // the language keys of the boxes to show, in order. One apply at a
    // time: false (nothing done) while one runs.
    bool apply(const SmsSettingsChoice& choice, bool cardReady, std::function<void(const QStringList&)> done);
    bool applying() const { return applying_; }

    // Hands the stored values to the library (MEC_SetSmsConfig).
    void pushConfig();

    // A centre number that may go to the card: a '+' only in front, then
    // one or more ASCII digits, at most CentreMaxLength characters in all.
    static bool isCentreNumber(const QString& number);

private:
    // Each answers whether the card took the value (false at once for a
    // value that may not reach it).
    void setCentre(const QString& number, std::function<void(bool)> done);
    void setLocation(int location, std::function<void(bool)> done);

    AllConfigFile& settings_;
    SmsSettingsDevice& device_;
    std::uint64_t readEpoch_ = 0;
    bool applying_ = false;
};
