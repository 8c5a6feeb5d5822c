// What the load benchmarks on a card at a given port share: the library
// started on that port from a card.ini of its own, the card's count of
// command lines from its control socket, and the timing arithmetic.

#pragma once

#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

namespace cardbench {

using Clock = std::chrono::steady_clock;

// The library started on the port and the card brought up to where its
// SIM can be read (echo off, the PIN given when one is asked for); the
// folder holds the card.ini and is made the working folder.
bool startLibrary(const std::string& port, const QTemporaryDir& folder);

// The virtual card's count of command lines, from its control socket's
// state summary; -1 when there is no card to ask or it does not answer
// within two seconds.
long long cardCommandLines(const std::string& path);

double ms(Clock::duration d);
double median(std::vector<double> values);

}  // namespace cardbench
