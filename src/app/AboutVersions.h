#pragma once

#include "business/CardState.h"

#include <QString>

// Whether the about box may ask the card for its versions: the card is there
// and neither a call is being dialled nor a data connection set up or ended,
// when the card's port has no time for questions. The numbers are the call
// manager's situation and the Internet page's connection state.
bool mayReadCardVersions(CardState cardState, int callSituation, int connectionState);

// The card's internal version as the about box shows it: cards before
// V1.0.1B11 report a bare "1".
QString shownInternalVersion(const QString& internalVersion);
