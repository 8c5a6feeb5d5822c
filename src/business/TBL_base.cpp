#include "business/TBL_base.h"

#include "business/CardClient.h"
#include "business/DeviceCallbacks.h"
#include "device/MecApi.h"

#include <QLoggingCategory>

#include <chrono>
#include <cstring>

Q_LOGGING_CATEGORY(rootLog, "datacard.business")

namespace {
// What the shut-down waits for the card thread's work under way, before and
// again after the port is closed.
constexpr std::chrono::milliseconds kDrainLimit{1000};

std::unique_ptr<TBL_base>& root()
{
    static std::unique_ptr<TBL_base> r;
    return r;
}
// The card's message limits; where the library could not tell one (0),
// the message store's own.
TBL_sms::Limits messageLimits(const TBLSet& settings, std::uint8_t storage, int kind)
{
    const FieldLimits l = settings.FieldLimitsFor(storage, kind);
    const TBL_sms::Limits fallback = TBL_sms::defaultLimits(storage, kind);
    auto either = [](std::int32_t known, int otherwise) { return known > 0 ? known : otherwise; };
    return {either(l.entry[pblimit::MessageSingle], fallback.single),
            either(l.entry[pblimit::MessagePart], fallback.perPart),
            either(l.entry[pblimit::MessageCapacity], fallback.capacity)};
}

} // namespace

std::string contactNameOf(const TBL_pb& pb, const std::string& number)
{
    for (std::uint8_t storage : {pbstorage::Pc, pbstorage::Card, pbstorage::Sim}) {
        MEC_CONTACT_RECORD found{};
        found.storage = storage;
        if (pb.FindContactByNumber(number, &found) == pbresult::Ok)
            return std::string(found.name, strnlen(found.name, sizeof found.name));
    }
    return {};
}

// Created in the order field limits, messages, phonebook, call records,
// USSD, files, toolkit, engineering; destroyed messages, phonebook, call
// records, USSD, field limits, files, toolkit, engineering.
TBL_base::TBL_base()
    : context_(std::make_unique<QObject>()), settings_(std::make_unique<TBLSet>(&MEC_GetFieldSizes)),
      sms_(std::make_unique<TBL_sms>([this] { return appWindow(); })),
      pb_(std::make_unique<TBL_pb>(*settings_, mecPbLibrary())), cr_(std::make_unique<TBL_Cr>()),
      ussd_(std::make_unique<TBL_Ussd>([this] { return appWindow(); })), file_(std::make_unique<TBL_File>()),
      stk_(std::make_unique<TBL_Stk>()), engineering_(std::make_unique<TBL_NorvEng>())
{
    TBLSet* settings = settings_.get();
    // The SIM's and the card's field sizes wait for the card: asked on its
    // thread, taken in when they answer.
    cardClient().request(
        context_.get(),
        [query = settings->query(), asked = settings->stamp()] {
            TBLSet::Sizes read = TBLSet::readSizes(query, std::array<std::uint8_t, 2>{pbstorage::Sim, pbstorage::Card});
            read.asked = asked;
            return read;
        },
        [settings](const TBLSet::Sizes& read) { settings->takeSizes(read); });
    TBL_pb* pb = pb_.get();
    sms_->setLimits([settings](std::uint8_t storage, int kind) { return messageLimits(*settings, storage, kind); });
    sms_->setContactLookup([pb](const std::string& number) { return contactNameOf(*pb, number); });
    char characters[32];
    if (settings_->NumberCharacters(characters) > 0)
        sms_->setNumberCharacters(characters);
}

TBL_base::~TBL_base()
{
    sms_.reset();
    pb_.reset();
    cr_.reset();
    ussd_.reset();
    settings_.reset();
    file_.reset();
    stk_.reset();
    engineering_.reset();
}

TBL_base* businessRoot()
{
    return root().get();
}

std::uint32_t StartupBusinessLayer(std::uint8_t a, std::uint16_t b, std::uint16_t c)
{
    const std::uint32_t started = MEC_Startup(a, b, c);
    if (root())
        return bl::AlreadyStarted;
    root() = std::make_unique<TBL_base>();
    if (!root())
        return bl::RootNotCreated;
    // The PC's messages are listed before any new one can be announced.
    root()->sms().LoadStorage(mecsms::Pc);
    MEC_SetCallBackSmsArriveNew(onSmsArriveNew, 0);
    MEC_SetCallBackSmsSendReportArrive(onSmsSendReportArrive, 0);
    MEC_SetCallBackCallCallComing(onCallCallComing, 0);
    MEC_SetCallBackZpasNotify(onZpasNotify, 0);
    MEC_SetCallBackSmsArriveClass0(onSmsArriveClass0, 0);
    return started;
}

std::uint16_t RegisterAppWindow(QObject* window, int flag)
{
    if (root())
        root()->setAppWindow(flag == 0 ? window : nullptr);
    return MEC_RegisterAppHandle(window, flag);
}

std::uint16_t ShutdownBusinessLayer()
{
    // The card thread's work uses the business objects: none may run when
    // they go. A card stuck in a command is cut off by the shutdown (the
    // port closes), and its work ends then.
    const bool drained = drainCardClient(kDrainLimit);
    const std::uint16_t result = MEC_Shutdown();
    if (!drained && !drainCardClient(kDrainLimit)) {
        qCWarning(rootLog) << "the card thread is still at work; the business objects stay until the program ends";
        root().release();
        return result;
    }
    if (result == 0)
        root().reset();
    return result;
}
