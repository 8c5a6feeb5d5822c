// The emergency numbers: the SIM's EF_ECC read through restricted SIM
// access (+CRSM), as the other SIM files are, with 112 and 911 always.

#include "device/at/ParseSim.h"
#include "device/DeviceLibrary.h"
#include "device/EmergencyNumbers.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"
#include "device/SimFileHeader.h"
#include "device/SimText.h"
#include "platform/RecordText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

const std::string kEccFile = "28599";  // 6FB7
// A SIM's file holds up to five numbers: read when its header cannot be.
constexpr int kSimFileBytes = 15;
// More than the program's list takes is not read.
constexpr int kMostBytes = static_cast<int>(emergency::kMaxNumbers) * 3;

struct SimAnswer {
    int sw1 = 0;
    int sw2 = 0;
    std::vector<std::uint8_t> data;
};

std::optional<SimAnswer> simAccess(const std::string& arguments)
{
    at::Crsm crsm;
    if (queryLine(lib(), {.text = "AT+CRSM=" + arguments, .prefixes = {"+CRSM:"}, .timeout = at::kSimTimeout}, crsm,
                  at::parseCrsm)
        != mec::Ok)
        return std::nullopt;
    return SimAnswer{crsm.sw1, crsm.sw2, hexBytes(crsm.response)};
}

bool normal(const std::optional<SimAnswer>& answer)
{
    return answer && simNormalEnding(answer->sw1, answer->sw2);
}

std::vector<std::string> readRecords(const SimFileHeader& header)
{
    std::vector<std::string> numbers;
    const int count = std::min(header.records, static_cast<int>(emergency::kMaxNumbers));
    for (int record = 1; record <= count; ++record) {
        const std::optional<SimAnswer> answer = simAccess("178," + kEccFile + "," + std::to_string(record) + ",4,"
                                                          + std::to_string(header.recordLength));
        if (!normal(answer))
            break;
        if (std::string number = emergency::fromRecord(answer->data); !number.empty())
            numbers.push_back(std::move(number));
    }
    return numbers;
}

std::vector<std::string> readTransparent(int size)
{
    const auto read = [](int bytes) { return simAccess("176," + kEccFile + ",0,0," + std::to_string(bytes)); };
    std::optional<SimAnswer> answer = read(size);
    // 67 xx (SIM) and 6C xx (USIM): wrong length, xx is the right one.
    if (answer && (answer->sw1 == 0x67 || answer->sw1 == 0x6C) && answer->sw2 > 0 && answer->sw2 != size)
        answer = read(std::min(answer->sw2, kMostBytes));
    if (!normal(answer))
        return {};
    return emergency::fromSimFile(answer->data);
}

// The SIM's numbers; none when it has none or they cannot be read.
std::vector<std::string> simNumbers()
{
    std::optional<SimFileHeader> header;
    if (const std::optional<SimAnswer> answer = simAccess("192," + kEccFile); normal(answer))
        header = parseSimFileHeader(answer->data);
    if (header && header->structure == SimFileHeader::Structure::LinearFixed && header->recordLength >= 3)
        return readRecords(*header);
    const bool sized = header && header->structure == SimFileHeader::Structure::Transparent && header->size > 0;
    return readTransparent(sized ? std::min(header->size, kMostBytes) : kSimFileBytes);
}
} // namespace

MecCode MEC_GetEmergencyCall(char* list)
{
    if (!list)
        return mec::BadArgument;
    std::memset(list, 0, MecEmergencyListSize);
    const std::vector<std::string> numbers = emergency::programList(simNumbers());
    for (std::size_t i = 0; i < numbers.size() && i < MecEmergencyEntries; ++i)
        copyRecordText(list + i * MecEmergencyEntrySize, MecEmergencyEntrySize, numbers[i]);
    return mec::Ok;
}
