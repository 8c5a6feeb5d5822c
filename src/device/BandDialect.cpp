#include "device/BandDialect.h"

#include "device/at/AtFields.h"
#include "device/at/ParseGeneral.h"
#include "device/at/ParseNetwork.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/Query.h"

#include <string>

namespace {

struct Maker {
    const char* name;  // the start of its +CGMI answer
    BandDialect dialect;
};

// ^SYSCFG: its <roam> field is the band setting: 0 the home network only,
// 1 roaming networks too.
constexpr Maker kMakers[] = {
    {"ROZIR", BandDialect::SyscfgRoaming},
};

MecCode dialectOfCard(DeviceLibrary& library, BandDialect& dialect)
{
    std::string maker;
    if (const MecCode code = queryAnswer(library, {.text = "AT+CGMI", .prefixes = {"+CGMI:"}, .bareLines = true},
                                         [&](const at::AtResult& result) {
                                             return at::parseIdentification(result.lines, "+CGMI:", maker);
                                         }))
        return code;
    dialect = bandDialectOf(maker);
    if (dialect == BandDialect::None) {
        logDeviceEvent("the band setting of cards made by \"" + maker + "\" is not known");
        return mec::NotSupported;
    }
    return mec::Ok;
}

}  // namespace

BandDialect bandDialectOf(std::string_view manufacturer)
{
    for (const Maker& maker : kMakers) {
        const std::string_view name = maker.name;
        if (manufacturer.size() >= name.size() && at::equalsNoCase(manufacturer.substr(0, name.size()), name))
            return maker.dialect;
    }
    return BandDialect::None;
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
