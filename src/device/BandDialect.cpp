#include "device/BandDialect.h"

#include "device/at/ParseNetwork.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/Query.h"

#include <string>

namespace {

// ^SYSCFG: its <roam> field is the band setting: 0 the home network only,
// 1 roaming networks too.
constexpr BandDialectProbe kProbes[] = {
    {BandDialect::SyscfgRoaming, "AT^SYSCFG=?", "^SYSCFG:"},
};

// The card's words for the log, cut short.
std::string answerText(const at::AtResult& answer)
{
    std::string text;
    for (const std::string& line : answer.lines)
        text += (text.empty() ? "" : " | ") + line;
    if (text.size() > 80)
        text = text.substr(0, 80) + "...";
    return text.empty() ? at::outcomeName(answer.outcome) : text + ", " + at::outcomeName(answer.outcome);
}

// Asks the card each dialect's test command, the first time a band
// operation needs it on this card. A card that does not answer at all
// (a timeout, the port gone) is asked again next time.
MecCode dialectOfCard(DeviceLibrary& library, BandDialect& dialect)
{
    if (const std::optional<BandDialect> known = library.bandDialect().chosen()) {
        dialect = *known;
        return dialect == BandDialect::None ? mec::NotSupported : mec::Ok;
    }
    std::string refusals;
    for (const BandDialectProbe& probe : kProbes) {
        const at::AtCommand command{.text = probe.test, .prefixes = {probe.prefix}};
        const at::AtResult answer = library.run(command);
        if (!answer.answered())
            return library.failureCode(command, answer);
        if (speaksDialect(probe, answer)) {
            logDeviceEvent(std::string("band setting: the card speaks ") + probe.prefix + " (its answer to "
                           + probe.test + ": " + answerText(answer) + ")");
            library.bandDialect().choose(probe.dialect);
            dialect = probe.dialect;
            return mec::Ok;
        }
        refusals += std::string(refusals.empty() ? "" : "; ") + probe.test + ": " + answerText(answer);
    }
    logDeviceEvent("band setting: not supported, the card knows none of its dialects (" + refusals + ")");
    library.bandDialect().choose(BandDialect::None);
    dialect = BandDialect::None;
    return mec::NotSupported;
}

}  // namespace

bool speaksDialect(const BandDialectProbe& probe, const at::AtResult& answer)
{
    if (!answer.ok())
        return false;
    // A card that names the command in its answer speaks it; one that
    // answers a bare OK knows the command too.
    return answer.lines.empty() || answer.line(probe.prefix) != nullptr;
}

std::optional<BandDialect> BandDialectMemory::chosen() const
{
    std::lock_guard guard(lock_);
    return chosen_;
}

void BandDialectMemory::choose(BandDialect dialect)
{
    std::lock_guard guard(lock_);
    chosen_ = dialect;
}

void BandDialectMemory::forget()
{
    std::lock_guard guard(lock_);
    chosen_.reset();
}

MecCode readBand(DeviceLibrary& library, std::uint8_t& band)
{
    BandDialect dialect = BandDialect::None;
    if (const MecCode code = dialectOfCard(library, dialect))
        return code;
    at::Syscfg config;
    if (const MecCode code = queryLine(library, {.text = "AT^SYSCFG?", .prefixes = {"^SYSCFG:"}}, config,
                                       at::parseSyscfg))
        return code;
    band = static_cast<std::uint8_t>(config.roam);
    return mec::Ok;
}

MecCode writeBand(DeviceLibrary& library, std::uint8_t band)
{
    if (band > 1)
        return mec::BadArgument;
    BandDialect dialect = BandDialect::None;
    if (const MecCode code = dialectOfCard(library, dialect))
        return code;
    // 16, 3, 40000000 and 4 leave the mode, the order, the bands and the
    // service domain as they are. The card re-registers: a network command.
    return queryOk(library, {.text = "AT^SYSCFG=16,3,40000000," + std::to_string(band) + ",4",
                             .timeout = at::kNetworkTimeout});
}
