// The flood fault: a card that sends one kind of report without end, as a
// broken card or a hostile one does, so that the client's bounds are tested.

#include "device/virtualcard/Modem.h"

#include <algorithm>

namespace virtualcard {

namespace {

// As much as the pty takes before the flood waits for the client to read.
constexpr std::size_t kMaxBacklog = 64 * 1024;
// Lines a step sends when the flood runs as fast as it can.
constexpr std::uint64_t kLinesPerStep = 64;
constexpr int kStepMs = 10;
constexpr std::size_t kUssdTextLength = 4000;

std::string callerNumber(std::uint64_t n)
{
    return std::to_string(13900000000ULL + n % 100000000ULL);
}

} // namespace

std::string floodLine(FloodKind kind, std::uint64_t n)
{
    switch (kind) {
    case FloodKind::Ring:
        return "RING";
    case FloodKind::Clip:
        return "+CLIP: \"" + callerNumber(n) + "\",129";
    case FloodKind::Ccwa:
        return "+CCWA: \"" + callerNumber(n) + "\",129,1";
    case FloodKind::Cusd: {
        std::string text = "flood " + std::to_string(n) + " ";
        text.resize(kUssdTextLength, '.');
        return "+CUSD: 0,\"" + text + "\",15";
    }
    case FloodKind::Cusatp:
        return "+CUSATP: \"ZZ" + std::to_string(n) + "\"";
    }
    return {};
}

void Modem::clearFaults()
{
    const unsigned generation = faults_.flood.generation;
    faults_ = Faults{};
    faults_.flood.generation = generation + 1;
}

void Modem::startFlood(FloodKind kind, std::uint64_t count, int perSecond)
{
    Flood& flood = faults_.flood;
    flood.kind = kind;
    flood.left = count;
    flood.sent = 0;
    flood.perSecond = perSecond;
    const unsigned generation = ++flood.generation;
    schedule(0, [this, generation] { floodStep(generation); });
}

void Modem::floodStep(unsigned generation)
{
    Flood& flood = faults_.flood;
    if (flood.generation != generation || flood.left == 0)
        return;
    if (backlog && backlog() > kMaxBacklog) {
        schedule(1, [this, generation] { floodStep(generation); });
        return;
    }
    // Lines go straight onto the line between whole answers, never held
    // back behind a command as the card's own reports are.
    const std::uint64_t lines = flood.perSecond > 0
        ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(flood.perSecond) * kStepMs / 1000)
        : kLinesPerStep;
    std::string bytes;
    for (std::uint64_t i = 0; i < lines && flood.left > 0; ++i, --flood.left)
        bytes += "\r\n" + floodLine(flood.kind, flood.sent++) + "\r\n";
    emit(bytes);
    if (flood.left > 0)
        schedule(flood.perSecond > 0 ? kStepMs : 0, [this, generation] { floodStep(generation); });
}

}  // namespace virtualcard
