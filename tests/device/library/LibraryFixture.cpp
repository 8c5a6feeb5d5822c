/*
 * Shared support for the library tests. It writes a virtual-card scenario from the shipped default
 * plus each test's changes, then starts the library on it with callbacks that record into one
 * process-wide CallbackLog. The scenario and card.ini must be written before MEC_Startup reads
 * them. Each callback handler appends under the log's mutex, which tests take when they read.
 * Helpers poll for conditions, talk to the virtual card's control channel, bring the card up to a
 * registered state, and walk stored messages.
 */
#include "LibraryFixture.h"

#include "device/virtualcard/VirtualCard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

// Every list is emptied under the lock. SetUp calls this before registering callbacks, so entries
// from earlier tests do not show.
void CallbackLog::clear()
{
    std::lock_guard guard(lock);
    meStates.clear();
    networkTypes.clear();
    operators.clear();
    roaming.clear();
    arrivals.clear();
    flashes.clear();
    reports.clear();
}

// The log is a function-local static built on first use, so one log is shared by every test in the
// process.
CallbackLog& CallbackLog::instance()
{
    static CallbackLog log;
    return log;
}

// The condition is checked at least once, even when ms is 0, and then every 5 ms until it holds or
// the deadline passes. With ms of 2000 that is about 400 checks.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

namespace {
void onMeState(std::uint8_t type)
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    log.meStates.push_back(type);
}
void onZpas(const char* type)
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    log.networkTypes.emplace_back(type);
}
void onZdon(const void* record)
{
    const auto* zdon = static_cast<const ZdonRecord*>(record);
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    // strnlen bounds each copy by the field size, so a field filled to its end without a
    // terminator stops at the end of the field.
    log.operators.emplace_back(zdon->operatorName, strnlen(zdon->operatorName, sizeof zdon->operatorName));
    log.roaming.emplace_back(zdon->roaming, strnlen(zdon->roaming, sizeof zdon->roaming));
}
void onArrival(std::uint8_t storage, std::uint32_t index)
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    log.arrivals.emplace_back(storage, static_cast<int>(index));
}
void onFlash(const char* number, const char* text)
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    log.flashes.emplace_back(number, text);
}
void onReport(std::uint8_t result, const char* number, const char* time)
{
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    log.reports.push_back({result, number, time});
}
} // namespace

// Changes are applied section by section. A section that is an object has its members overwritten
// one by one and keeps the rest; any other value replaces the section whole. For example,
// {"sim":{"pin":"9731"}} changes only the sim's pin. card.ini then points the library at the
// virtual card with this scenario.
void useVirtualCard(const TempFolder& dir, const QJsonObject& changes)
{
    QFile shipped(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(shipped.readAll()).object();
    for (auto section = changes.begin(); section != changes.end(); ++section) {
        if (!section.value().isObject()) {
            // A list (the phonebooks) is replaced whole.
            scenario.insert(section.key(), section.value());
            continue;
        }
        QJsonObject part = scenario.value(section.key()).toObject();
        const QJsonObject members = section.value().toObject();
        for (auto m = members.begin(); m != members.end(); ++m)
            part.insert(m.key(), m.value());
        scenario.insert(section.key(), part);
    }
    dir.write("scenario.json", QJsonDocument(scenario).toJson());
    dir.write("card.ini", "[Card]\nPort=virtual\nScenario=" + dir.file("scenario.json").toUtf8() + "\n");
}

// The scenario and callbacks are in place before the start. The start result is kept in startCode
// instead of asserted, so each test can check it.
void LibraryTest::SetUp()
{
    useVirtualCard(dir, scenarioChanges());

    CallbackLog::instance().clear();
    MEC_SetCallBackMeStateChanged(onMeState, 0);
    MEC_SetCallBackZpasNotify(onZpas, 0);
    MEC_SetCallBackZdonNotify(onZdon, 0);
    MEC_SetCallBackSmsArriveNew(onArrival, 0);
    MEC_SetCallBackSmsArriveClass0(onFlash, 0);
    MEC_SetCallBackSmsSendReportArrive(onReport, 0);
    startCode = MEC_Startup(0, 400, 0);
}

// EXPECT rather than ASSERT lets the callback clearing still run when shutdown fails.
void LibraryTest::TearDown()
{
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
    MEC_SetCallBackMeStateChanged(nullptr, 0);
    MEC_SetCallBackZpasNotify(nullptr, 0);
    MEC_SetCallBackZdonNotify(nullptr, 0);
}

// When the library has no virtual card, the reply is "ERROR no card" instead of a crash.
std::string cardControl(const std::string& line)
{
    auto* card = DeviceLibrary::instance().virtualCard();
    return card ? card->control(line) : std::string("ERROR no card");
}

// The reply must begin with "OK " followed by a JSON array. Without that prefix the result is -1;
// otherwise it is the number of lines that start with prefix.
long cardLinesStartingWith(const std::string& prefix)
{
    const std::string reply = cardControl("lines");
    if (reply.rfind("OK ", 0) != 0)
        return -1;
    long count = 0;
    for (const QJsonValue line : QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).array())
        if (line.toString().toStdString().rfind(prefix, 0) == 0)
            ++count;
    return count;
}

std::string LibraryTest::control(const std::string& line)
{
    return cardControl(line);
}

// The order is echo, clear echo, PIN check, then network start. When the state reads 1, the PIN
// 1234 is entered before the network starts. pin starts at 9, so a call that leaves it unset does
// not read as 1.
void bringUpCard()
{
    ASSERT_EQ(MEC_Echo(), mec::Ok);
    ASSERT_EQ(MEC_ClearEcho(), mec::Ok);
    std::uint8_t pin = 9;
    ASSERT_EQ(MEC_GetPinState(&pin), mec::Ok);
    if (pin == 1) {
        ASSERT_EQ(MEC_SetPin("1234", nullptr), mec::Ok);
    }
    ASSERT_EQ(MEC_NetcardStart(), mec::Ok);
}

// NoRecord is accepted as a load of an empty storage. The walk resets the record to only its
// storage between reads, like Contacts::walk.
std::vector<MEC_SMS_RECORD> loadMessages(std::uint8_t storage)
{
    std::vector<MEC_SMS_RECORD> all;
    const MecCode loaded = MEC_LoadMessages(storage);
    EXPECT_TRUE(loaded == mec::Ok || loaded == mec::NoRecord) << loaded;
    MEC_SMS_RECORD r{};
    r.storage = storage;
    for (MecCode code = MEC_GetFirstMessage(0, &r); code == mec::Ok; code = MEC_GetNextMessage(&r)) {
        all.push_back(r);
        r = MEC_SMS_RECORD{};
        r.storage = storage;
    }
    return all;
}

void LibraryTest::bringUp()
{
    bringUpCard();
}

// This is the engine's running count of commands; tests take its difference before and after an
// action.
std::size_t LibraryTest::commandsSent() const
{
    return DeviceLibrary::instance().engine().stats().commands;
}
