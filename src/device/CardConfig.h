#pragma once

#include <string>
#include <vector>

// Where the card is: read from "card.ini" in the user's settings folder
// (DataPaths: the run folder when run from the build).
struct CardConfig {
    enum class Kind { Virtual, Auto, Path };
    Kind kind = Kind::Virtual;
    std::string path;      // Kind::Path
    std::string scenario;  // Kind::Virtual

    // A missing file or an empty Port means the virtual card.
    static CardConfig load(const std::string& iniPath);
    // The user's "card.ini"; a relative Scenario is one of the shipped files.
    static CardConfig load();
};

// The USB serial ports that may be a card's AT port, in a stable order.
std::vector<std::string> candidateSerialPorts(const std::string& devFolder = "/dev");
