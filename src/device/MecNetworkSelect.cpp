// Network selection: automatic or manual (+COPS), the radio systems of the
// automatic one (+WS46), the operator list, and the maker's band setting.

#include "device/at/ParseNetwork.h"
#include "device/BandDialect.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"
#include "platform/RecordText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

// +WS46 values of TS 27.007: GSM only, UTRAN only, both.
constexpr int kWs46Gsm = 12;
constexpr int kWs46Utran = 22;
constexpr int kWs46Both = 25;

// The first line of an answer whose lines may come without a prefix.
template <class T, class Parse>
MecCode queryBareOrPrefixed(const char* text, const char* prefix, T& out, Parse parse)
{
    return queryAnswer(lib(), {.text = text, .prefixes = {prefix}, .bareLines = true},
                       [&](const at::AtResult& result) { return !result.lines.empty() && parse(result.lines.front(), out); });
}

// The radio systems the card offers, empty when it has no +WS46.
std::vector<int> ws46Choices()
{
    std::vector<int> values;
    if (queryBareOrPrefixed("AT+WS46=?", "+WS46:", values, at::parseWs46Test) != mec::Ok)
        values.clear();
    return values;
}

// The access technology as the list shows it.
const char* technologyText(int act)
{
    switch (act) {
    case 0:  // GSM
    case 1:  // GSM compact
    case 3:  // GSM with EGPRS
        return "2G";
    case 2:  // UTRAN
    case 4:  // with HSDPA
    case 5:  // with HSUPA
    case 6:  // with both
        return "3G";
    case 7:  // E-UTRAN
        return "4G";
    default: return "";
    }
}

bool isOperatorNumeric(const char* numeric, std::size_t size)
{
    const std::size_t length = strnlen(numeric, size);
    return (length == 5 || length == 6) && std::all_of(numeric, numeric + length, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

MecCode MEC_GetNetworkSelectMode(std::uint8_t* mode)
{
    at::Cops cops;
    if (const MecCode code = queryLine(lib(), {.text = "AT+COPS?", .prefixes = {"+COPS:"}}, cops, at::parseCopsQuery))
        return code;
    // 1 manual, 4 manual with fallback: both were chosen by hand.
    if (cops.mode == 1 || cops.mode == 4) {
        *mode = 0;
        return mec::Ok;
    }
    int ws46 = kWs46Both;
    if (queryBareOrPrefixed("AT+WS46?", "+WS46:", ws46, at::parseWs46) != mec::Ok)
        ws46 = kWs46Both;  // a card without +WS46 uses what it has
    *mode = ws46 == kWs46Gsm ? 1 : ws46 == kWs46Utran ? 2 : 5;
    return mec::Ok;
}

MecCode MEC_SetNetworkSelectMode(std::uint8_t mode)
{
    if (mode == 4)
        return mec::Ok;  // +COPS=? lists the operators in any mode
    if (mode != 1 && mode != 2 && mode != 5)
        return mec::BadArgument;
    const int wanted = mode == 1 ? kWs46Gsm : mode == 2 ? kWs46Utran : kWs46Both;
    const std::vector<int> choices = ws46Choices();
    if (std::find(choices.begin(), choices.end(), wanted) != choices.end()) {
        if (const MecCode code = queryOk(lib(), {.text = "AT+WS46=" + std::to_string(wanted), .timeout = at::kNetworkTimeout}))
            return code;
    } else if (mode != 5) {
        logDeviceEvent("the card offers no +WS46=" + std::to_string(wanted) + ": one radio system cannot be chosen");
        return mec::NotSupported;
    }
    return queryOk(lib(), {.text = "AT+COPS=0", .timeout = at::kNetworkTimeout});
}

MecCode MEC_SetNetworkSelectMode_Vadoror(std::uint8_t band)
{
    return writeBand(lib(), band);
}

MecCode MEC_GetBandSelectMode(std::uint8_t* band)
{
    std::uint8_t value = 0;
    if (const MecCode code = readBand(lib(), value))
        return code;
    *band = value;
    return mec::Ok;
}

MecCode MEC_GetOperaterList(MEC_OPERATOR_ENTRY** list, std::uint32_t* count)
{
    if (!list || !*list || !count)
        return mec::BadArgument;
    std::vector<at::CopsEntry> entries;
    if (const MecCode code = queryLine(lib(), {.text = "AT+COPS=?", .prefixes = {"+COPS:"}, .timeout = at::kNetworkScanTimeout},
                                       entries, at::parseCopsTest))
        return code;
    const std::size_t n = std::min<std::size_t>(entries.size(), MecOperatorListSize);
    for (std::size_t i = 0; i < n; ++i) {
        const at::CopsEntry& e = entries[i];
        MEC_OPERATOR_ENTRY& out = (*list)[i];
        std::memset(&out, 0, sizeof out);
        out.state = e.stat;
        copyRecordText(out.longName, sizeof out.longName, e.longName);
        copyRecordText(out.name, sizeof out.name, e.shortName.empty() ? e.longName : e.shortName);
        copyRecordText(out.numeric, sizeof out.numeric, e.numeric);
        copyRecordText(out.technology, sizeof out.technology, technologyText(e.act));
    }
    *count = static_cast<std::uint32_t>(n);
    return mec::Ok;
}

MecCode MEC_SetOperator(MEC_OPERATOR_CHOICE choice)
{
    if (choice.mode != 1 || choice.format != 2 || !isOperatorNumeric(choice.numeric, sizeof choice.numeric)
        || choice.technology < 0 || choice.technology > 7) {
        logDeviceEvent("the operator choice was not sent: it is not a manual choice by MCC and MNC digits");
        return mec::BadArgument;
    }
    const std::string numeric(choice.numeric, strnlen(choice.numeric, sizeof choice.numeric));
    const MecCode code = queryOk(lib(), {.text = "AT+COPS=1,2,\"" + numeric + "\"," + std::to_string(choice.technology),
                                         .timeout = at::kNetworkTimeout});
    // The choice by digits left the card naming operators by digits: long
    // names again for the reports (best effort; they ask again if not).
    queryOk(lib(), {.text = "AT+COPS=3,0"});
    return code;
}
