// The card-state machine's readings: signal, battery, network type,
// operator, roaming, domain and the SIM's service provider name.

#include "app/CardStatusMonitor.h"

#include "business/DeviceCallbacks.h"
#include "config/ResStringManager.h"

#include <cstring>
#include <numeric>

namespace {

// Operator names the language file has a text of its own for.
QString operatorText(const std::string& name)
{
    if (name == "China Mobile")
        return langText("Main_Operator_ChinaMobile_STR");
    if (name == "China Unicom")
        return langText("Main_Operator_ChinaUnicom_STR");
    return QString::fromStdString(name);
}

// The text of a record field that may lack its NUL.
template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    // strnlen stops at the first NUL or after N bytes, so a char[4] field holding ABCD with no
    // terminator gives the four letters and nothing past the array.
    return std::string(field, strnlen(field, N));
}

} // namespace

// Sets every network reading back to its no-service look. The signal timer is stopped and set to
// the fast interval with the tick count at zero, so the readings that follow start with the quick
// ones again.
void CardStatusMonitor::clearNetworkDisplay()
{
    stopTimer(MonitorTimer::Rssi);
    setTimerInterval(MonitorTimer::Rssi, RssiFastMs);
    SignalTickCount = 0;
    display_.signalPicture = 0;
    SignalPresent = false;
    host_.clearEventIndications();
    display_.domain.clear();
    display_.domainHint.clear();
    display_.networkType = langText("Main_NServer_STR");
    ServicePresent = false;
    display_.operatorName = langText("Main_NFind_STR");
    display_.roam.clear();
    display_.roamHint.clear();
}

void CardStatusMonitor::readSignal()
{
    // The timer's tick and the state entries share one reading at a time.
    if (polling(MonitorTimer::Rssi))
        return;
    // A failed reading is passed on as -1, which lies outside 3..31 and so clears the bars. The
    // tick count goes 0, 1, 2, 3 over the first three replies, and the fourth reply sets the slow
    // interval.
    device_.getCsq(poll<int>(MonitorTimer::Rssi, [this](MecCode code, int level) {
        showSignal(code == 0 ? level : -1);
        // Three quick readings after each reset, then every ten seconds.
        if (SignalTickCount > 2)
            setTimerInterval(MonitorTimer::Rssi, RssiSlowMs);
        else
            ++SignalTickCount;
    }));
}

void CardStatusMonitor::showSignal(int level)
{
    int picture = 0;
    // Levels 3-6 give one bar, 7-9 two, 10-12 three, 13-15 four and 16-31 five, so 11 gives three.
    // Levels 2, 32 and -1 give none.
    if (ServicePresent && level >= 3 && level <= 31)
        picture = level <= 6 ? 1 : level <= 9 ? 2 : level <= 12 ? 3 : level <= 15 ? 4 : 5;
    display_.signalPicture = picture;
    SignalPresent = picture != 0;
    host_.showSignalInTray(SignalPresent);
}

void CardStatusMonitor::showNetworkType(const std::string& type, bool synchronous)
{
    // showSignal checks the ServicePresent set here, so the type must be shown before the signal
    // it gates.
    if (type == "No Service") {
        display_.networkType = langText("Main_NServer_STR");
        ServicePresent = false;
    } else if (type == "Limited Service") {
        display_.networkType = langText("Main_LServer_STR");
        // Emergency calls only: the synchronous read shows the bars, a
        // report does not.
        ServicePresent = synchronous;
    } else {
        display_.networkType = QString::fromStdString(type);
        ServicePresent = true;
    }
}

void CardStatusMonitor::showDomain(const QString& letters)
{
    display_.domain = letters;
    display_.domainHint = letters.isEmpty() ? QString() : langText("Main_ServiceType_STR");
}

void CardStatusMonitor::showOperator(std::string name)
{
    display_.operatorName = name == "Not Found" ? langText("Main_NFind_STR") : operatorText(name);
}

void CardStatusMonitor::showRoaming(const std::string& roaming)
{
    // Any other value changes nothing, so the last roaming letter and hint stay up.
    if (roaming == "ROAM_ON") {
        display_.roam = QStringLiteral("R");
        display_.roamHint = langText("Main_ROAM_STR");
    } else if (roaming == "ROAM_OFF" || roaming.empty()) {
        display_.roam.clear();
        display_.roamHint.clear();
    }
}

void CardStatusMonitor::readNetwork()
{
    // A reply with a nonzero code leaves its part of the display as it was.
    device_.getNetworkPara(whileCard<NetworkParameters>([this](MecCode code, const NetworkParameters& network) {
        if (code == 0)
            showNetwork(network);
    }));
    device_.getZdonPara(whileCard<OperatorParameters>([this](MecCode code, const OperatorParameters& op) {
        if (code == 0)
            showOperatorParameters(op);
    }));
}

void CardStatusMonitor::showNetwork(const NetworkParameters& network)
{
    showNetworkType(network.type, true);
    // Service was just marked absent, so this reading ends with no bars unless a report sets
    // ServicePresent again before the reply.
    if (network.type == "No Service")
        device_.getCsq(whileCard<int>([this](MecCode code, int level) {
            if (code == 0)
                showSignal(level);
        }));
    // Domains 0, 1 and 2 give C, P and P C. Any other number clears the letters and the hint.
    switch (network.domain) {
    case 0:
        showDomain(QStringLiteral("C"));
        break;
    case 1:
        showDomain(QStringLiteral("P"));
        break;
    case 2:
        showDomain(QStringLiteral("P C"));
        break;
    default:
        showDomain({});
        break;
    }
}

void CardStatusMonitor::showOperatorParameters(const OperatorParameters& op)
{
    showRoaming(op.roaming);
    // With ROAM_OFF or an empty value, a stored SPN replaces a real name: name X with SPN Y shows
    // Y. An empty or Not Found name is kept. Any other value leaves Roaming unchanged, and that
    // old value is still passed to SetRoaming.
    std::string name = op.name;
    if (op.roaming == "ROAM_ON") {
        Roaming = true;
    } else if (op.roaming == "ROAM_OFF" || op.roaming.empty()) {
        Roaming = false;
        const std::string spn = SpnText();
        if (!name.empty() && name != "Not Found" && !spn.empty())
            name = spn;
    }
    SetRoaming(Roaming);
    showOperator(name);
}

// ---------------------------------------------------------------- reports

void CardStatusMonitor::onNetType(const QString& type)
{
    showNetworkType(type.toStdString(), false);
    // The radio the machine gave up on came up by itself (rfkill lifted):
    // the card is brought up again.
    if (radioGaveUp_ && cardState_ == Offline && type != QLatin1String("No Service")) {
        forgetRadioTries();
        host_.postCardState(ModeCheck);
    }
}

void CardStatusMonitor::onNetInfo(const ZdonRecord& record)
{
    showOperator(fieldText(record.operatorName));
    showRoaming(fieldText(record.roaming));
    const std::string domain = fieldText(record.domain);
    if (domain == "CS_ONLY")
        showDomain(QStringLiteral("C"));
    else if (domain == "PS_ONLY")
        showDomain(QStringLiteral("P"));
    else if (domain == "CS_PS")
        showDomain(QStringLiteral("P C"));
    else
        showDomain({});
}

void CardStatusMonitor::onSimReady(std::intptr_t wParam)
{
    if (host_.callBusy())
        return;
    // Only wParam 2 in NetworkCheck moves on, and Ready is posted whatever code the SIM test
    // returns.
    if (cardState_ == NetworkCheck && wParam == 2) {
        stopTimer(MonitorTimer::Cpms);
        // The library learns that the SIM is ready before the state moves on.
        device_.testSimState(inState([this](MecCode) { host_.postCardState(Ready); }));
    }
}

// ---------------------------------------------------------------- battery

void CardStatusMonitor::evaluateBattery(int value)
{
    // Five values rotate through BatteryRing with batteryWrite_ in 0..4. During warm-up only the
    // values written so far are averaged: one on the first call and five on the fifth, which ends
    // warm-up.
    BatteryRing[static_cast<std::size_t>(batteryWrite_)] = value;
    int count = 5;
    if (BatteryWarmUp) {
        count = batteryWrite_ + 1;
        if (batteryWrite_ == 4)
            BatteryWarmUp = false;
    }
    batteryWrite_ = (batteryWrite_ + 1) % 5;
    // Division truncates. During warm-up, 176 and 175 give 351 / 2 = 175, which already takes the
    // not-enough branch.
    const long long sum = std::accumulate(BatteryRing.begin(), BatteryRing.begin() + count, 0LL);
    const long long average = sum / count;

    // A single zero reading goes offline even when the average is above zero. Only this case also
    // takes WaitPin offline.
    if (average == 0 || value == 0) {
        takeOfflineForBattery(true, "Main_Battery_NO_STR");
        return;
    }
    if (average <= 175) {
        display_.batteryPicture = 0;
        takeOfflineForBattery(false, "Main_Battery_NoEnough_STR");
        return;
    }
    if (average <= 183) {
        display_.batteryPicture = 1;
        display_.batteryShown = true;
        // The counter runs 0..14, so an unbroken run of low averages shows the popup on the 1st,
        // 16th and 31st readings.
        if (LowBatteryCounter == 0)
            host_.showBatteryPopup(10, langText("Main_Battery_LOW_STR"));
        LowBatteryCounter = (LowBatteryCounter + 1) % 15;
        return;
    }
    LowBatteryCounter = 0;
    display_.batteryShown = average <= 255;
    if (average <= 187)
        display_.batteryPicture = 2;
    else if (average <= 195)
        display_.batteryPicture = 3;
    else if (average <= 255)
        display_.batteryPicture = 4;
}

// An empty battery takes the card offline; the states that were on their
// way up go to Offline (or, already offline, check the mode again).
void CardStatusMonitor::takeOfflineForBattery(bool includeWaitPin, const char* textKey)
{
    // On a successful reply an Offline card checks its mode again and the listed states go to
    // Offline. The popup shows even when the request fails. textKey is held as a pointer until the
    // reply, so callers pass string literals.
    LowBatteryCounter = 0;
    display_.batteryShown = false;
    stopTimer(MonitorTimer::Power);
    device_.netcardStop({});
    device_.setOperationMode(6, inState([this, includeWaitPin, textKey](MecCode code) {
        if (code == 0) {
            if (cardState_ == Offline)
                host_.postCardState(ModeCheck);
            else if (cardState_ == NoSim || cardState_ == Online || (includeWaitPin && cardState_ == WaitPin)
                     || cardState_ == NetworkCheck || cardState_ == Ready)
                host_.postCardState(Offline);
        }
        host_.showBatteryPopup(11, langText(textKey));
    }));
}

// ---------------------------------------------------------------- service provider name

void CardStatusMonitor::readServiceProviderName()
{
    // first is captured at the request, so a failed first read leaves SpnFirstRead set. Only
    // replies to later reads set SpnLaterMs, even when those reads fail.
    const bool first = SpnFirstRead;
    device_.readServiceProviderName(poll<std::string>(MonitorTimer::Spn, [this, first](MecCode code,
                                                                                        const std::string& spn) {
        if (code == 0) {
            SetSpnText(spn);
            if (first)
                SpnFirstRead = false;
            const QString shown = display_.operatorName.toLower();
            // The comparison is lower-case, so Not Found in English or in the language text both
            // count as no real name.
            if (!shown.isEmpty() && shown != QStringLiteral("not found")
                && shown != langText("Main_NFind_STR").toLower() && !spn.empty() && !Roaming)
                display_.operatorName = QString::fromStdString(spn);
        }
        if (!first)
            setTimerInterval(MonitorTimer::Spn, SpnLaterMs);
    }));
}
