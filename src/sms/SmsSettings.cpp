/*
 * Keeps the message settings in the configuration record in step with the card.
 * MecSmsSettingsDevice wraps the library's calls for the centre, the save location and the config;
 * reads and writes go through askCard and report to a completion. SmsSettings shows the stored
 * choice, refreshes the centre and the location from the card, and pushes the record to the
 * library as config. apply writes validity and report to the record, then sets the centre and
 * after it the location on the card. A completion whose captured readEpoch_ no longer matches is
 * dropped, and applying_ refuses a second apply while one is under way.
 */
#include "sms/SmsSettings.h"

#include "business/MessageSettings.h"
#include "config/AllConfigFile.h"
#include "device/MecCodes.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(smsSettingsLog, "datacard.smssettings")

namespace {

// Validity choices run from 0 to 3, and 3 also stands for any stored validity outside '0' to '2'.
constexpr int kLongestValidity = 3;
constexpr int kReportOff = 1;
// The save locations taken are 0 to 2.
constexpr int kLastLocation = 2;

QString locationDigit(int location)
{
    // Only a single digit comes out of this; callers pass 0 to 2, which gives "0" to "2".
    return QString(QChar(u'0' + location));
}

} // namespace

void MecSmsSettingsDevice::getCentre(CardDone<std::string> done)
{
    askCard(&context_, [] {
        // The zeroed buffer is one longer than CenterSize, and strnlen also caps the length at
        // CenterSize.
        char number[mecsms::CenterSize + 1] = {};
        const MecCode code = MEC_GetSmsCenter(number);
        return std::tuple{code, std::string(number, strnlen(number, mecsms::CenterSize))};
    }, std::move(done));
}

void MecSmsSettingsDevice::setCentre(const std::string& number, CardDone<> done)
{
    askCard(&context_, [number] { return MEC_SetSmsCenter(number.c_str()); }, std::move(done));
}

void MecSmsSettingsDevice::getLocation(CardDone<std::uint32_t> done)
{
    // The location stays 0 when the call fails, and the code is passed along with it.
    askCard(&context_, [] { std::uint32_t location = 0; return std::tuple{MEC_GetSmsSaveLocation(&location), location}; },
            std::move(done));
}

void MecSmsSettingsDevice::setLocation(std::uint8_t location, CardDone<> done)
{
    askCard(&context_, [location] { return MEC_SetSmsSaveLocation(location); }, std::move(done));
}

void MecSmsSettingsDevice::setConfig(MecSmsConfig config)
{
    // Unlike the other calls, this one goes straight to the library, not through askCard, and
    // reports nothing.
    MEC_SetSmsConfig(config);
}

SmsSettings::SmsSettings(AllConfigFile& settings, SmsSettingsDevice& device)
    : settings_(settings), device_(device)
{
}

SmsSettingsChoice SmsSettings::stored() const
{
    // Read as the library reads the record, so the page shows what is used.
    const SmsConfigRecord used = settings_.smsConfig();
    SmsSettingsChoice choice;
    choice.centre = storedCentre();
    // A stored validity of '1' shows as 1, while '7' or a zero byte shows as 3. Only a stored
    // report of 1 shows as choice 0; anything else shows as off. A storage of '1' or '2' shows as
    // 1 or 2; anything else shows as 0.
    choice.validity = used.validity >= '0' && used.validity <= '2' ? used.validity - '0' : kLongestValidity;
    choice.report = used.report == 1 ? 0 : kReportOff;
    choice.location = used.storage == '1' || used.storage == '2' ? used.storage - '0' : 0;
    return choice;
}

QString SmsSettings::storedCentre() const
{
    return allConfigText(settings_.record().smsCenter);
}

void SmsSettings::refreshCentre(std::function<void(const QString&)> read)
{
    // The epoch is captured when the read is asked for, so a read that completes after readEpoch_
    // has changed leaves the record alone.
    device_.getCentre([this, epoch = readEpoch_, read = std::move(read)](MecCode code, const std::string& number) {
        if (epoch != readEpoch_)
            return;
        // A failed read clears the stored centre rather than keeping the old number.
        const QString centre = code == mec::Ok ? allConfigText(number.c_str(), number.size()) : QString();
        setAllConfigText(settings_.record().smsCenter, centre);
        if (read)
            read(storedCentre());
    });
}

void SmsSettings::readFromCard(std::function<void()> read)
{
    // The centre refresh has no callback of its own. read is tied only to the location's
    // completion.
    refreshCentre();
    device_.getLocation([this, epoch = readEpoch_, read = std::move(read)](MecCode code, std::uint32_t location) {
        if (epoch != readEpoch_)
            return;
        if (code == mec::Ok) {
            // A location above 2 from the card is logged, and the stored one is kept.
            if (location <= kLastLocation)
                setAllConfigText(settings_.record().smsStorage, locationDigit(static_cast<int>(location)));
            else
                qCWarning(smsSettingsLog) << "save location" << location << "is none of 0, 1, 2; kept"
                                          << allConfigText(settings_.record().smsStorage);
        }
        // The config is pushed even when the location read failed, so the library gets the record
        // as it now stands.
        pushConfig();
        if (read)
            read();
    });
}

bool SmsSettings::isCentreNumber(const QString& number)
{
    // "+491234" passes, but "+" alone, "12a", an empty text and anything longer than
    // CentreMaxLength fail.
    if (number.isEmpty() || number.size() > CentreMaxLength)
        return false;
    const QStringView digits = QStringView(number).mid(number.front() == u'+' ? 1 : 0);
    return !digits.isEmpty()
           && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void SmsSettings::setCentre(const QString& number, std::function<void(bool)> done)
{
    // The number goes into an AT command line: nothing else than a plain
    // number is handed on, whatever the field let through.
    if (!isCentreNumber(number)) {
        qCWarning(smsSettingsLog) << "centre number refused before the card:" << number;
        done(false);
        return;
    }
    // The record's centre changes only after the card has taken the number.
    device_.setCentre(number.toStdString(), [this, number, done = std::move(done)](MecCode code) {
        if (code != mec::Ok) {
            qCWarning(smsSettingsLog) << "the card did not take the centre number" << number << "code" << code;
            done(false);
            return;
        }
        setAllConfigText(settings_.record().smsCenter, number);
        done(true);
    });
}

void SmsSettings::setLocation(int location, std::function<void(bool)> done)
{
    // A location out of range is reported as failed without asking the card.
    if (location < 0 || location > kLastLocation) {
        done(false);
        return;
    }
    device_.setLocation(static_cast<std::uint8_t>(location), [this, location, done = std::move(done)](MecCode code) {
        if (code != mec::Ok) {
            qCWarning(smsSettingsLog) << "the card did not take the save location" << location << "code" << code;
            done(false);
            return;
        }
        setAllConfigText(settings_.record().smsStorage, locationDigit(location));
        done(true);
    });
}

bool SmsSettings::apply(const SmsSettingsChoice& choice, bool cardReady, std::function<void(const QStringList&)> done)
{
    // A second apply while one is waiting for the card returns false and writes nothing.
    if (applying_)
        return false;
    AllConfig& record = settings_.record();
    // Validity and report go into the record at once, whatever the card later does. A validity of
    // 5 is stored as "3".
    setAllConfigText(record.validity, QString::number(std::clamp(choice.validity, 0, kLongestValidity)));
    setAllConfigText(record.deliveryReport, choice.report == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    // finish clears applying_ and pushes the config before calling done, so done may start another
    // apply.
    const auto finish = [this, done = std::move(done)](const QStringList& keys) {
        applying_ = false;
        pushConfig();
        if (done)
            done(keys);
    };
    // Without a ready card, only validity and report are saved and success is reported; the centre
    // and the location are left as they were.
    if (!cardReady) {
        finish({QStringLiteral("SET_MSG_STR_SETINGSUCCESS")});
        return true;
    }
    applying_ = true;
    // The location is set only after the centre completes, even when the centre failed. For
    // example, a failed centre with a location that was taken gives just SET_CSCA_FAIL.
    setCentre(choice.centre, [this, location = choice.location, finish](bool centreSet) {
        setLocation(location, [centreSet, finish](bool locationSet) {
            QStringList keys;
            if (!centreSet)
                keys << QStringLiteral("SET_CSCA_FAIL");
            if (!locationSet)
                keys << QStringLiteral("SET_SMSLOC_FAIL");
            if (centreSet && locationSet)
                keys << QStringLiteral("SET_MSG_STR_SETINGSUCCESS");
            finish(keys);
        });
    });
    return true;
}

void SmsSettings::pushConfig()
{
    device_.setConfig(mecSmsConfig(settings_.smsConfig()));
}
