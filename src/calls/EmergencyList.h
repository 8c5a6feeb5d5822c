#pragma once

// The emergency numbers the SIM (or the library's fallback) names: 16
// NUL-terminated entries of 36 bytes, all empty until the card goes online.

#include "device/MecApi.h"

#include <QString>

#include <array>

class EmergencyList {
public:
    // Takes the library's 576 bytes; an entry without its NUL is cut to fit.
    void fill(const char* list);
    // The first 32 characters of the number equal one entry. An empty text
    // is never an emergency number, though unused entries are empty too.
    bool contains(const QString& number) const;
    QString entry(int index) const;

private:
    std::array<char, MecEmergencyListSize> list_{};
};
