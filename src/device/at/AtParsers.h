#pragma once

// Every answer parser of the AT engine, by service.

#include "device/at/AtFields.h"
#include "device/at/ParseCalls.h"
#include "device/at/ParseGeneral.h"
#include "device/at/ParseMessages.h"
#include "device/at/ParseNetwork.h"
#include "device/at/ParsePhonebook.h"
#include "device/at/ParseServices.h"
#include "device/at/ParseSim.h"
