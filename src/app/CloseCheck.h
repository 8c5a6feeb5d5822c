#pragma once

// What may keep the program from closing (or going offline), checked in this
// order; only the first that holds is reported.
struct BusySources {
    bool callActive = false;
    bool dataNotIdle = false;
    bool ussdBusy = false;
    bool multiDeleteBusy = false;
};

// The language key of the refusal, or null when nothing is busy.
const char* closeRefusalKey(const BusySources& busy);

// Whether the computer may not sleep now: the user said so in the settings,
// or anything that would keep the program from closing is busy.
bool refusesStandby(const BusySources& busy, bool noStandbySetting);
