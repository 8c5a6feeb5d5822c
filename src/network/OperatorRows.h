#pragma once

// The operator list of the manual network selection as rows of text: what
// the card reported, how each entry is shown, and what a chosen row asks
// the card to register with. No widgets here.

#include "device/MecApi.h"

#include <QString>
#include <QStringList>

#include <vector>

struct OperatorRow {
    int state = 0;        // as the card reported it; also the row's picture
    QString stateText;    // empty for a state the list has no text for
    QString name;
    QString numeric;
    QString technology;   // "2G", "3G" or empty
};

// The state texts in the order of the states 0 unknown, 1 available,
// 2 current, 3 forbidden.
QStringList operatorStateTexts();
QString operatorStateText(int state, const QStringList& stateTexts);
// "2G" for "0" or "2G", "3G" for "2" or "3G", else empty.
QString operatorTechnologyColumn(const QString& technology);

// The rows of the first `count` entries, in the card's order. The entries'
// texts are read within their fields, terminated or not.
std::vector<OperatorRow> operatorRows(const MEC_OPERATOR_ENTRY* entries, std::uint32_t count,
                                      const QStringList& stateTexts);

// Why a row cannot be chosen, or Ok.
enum class OperatorSelectCheck { Ok, NoRow, Unknown, Forbidden };
// The row is judged by its state text, as the list shows it.
OperatorSelectCheck checkOperatorSelect(bool rowSelected, const QString& rowStateText,
                                        const QStringList& stateTexts);
// The language key of the warning for a refused choice; null for Ok.
const char* operatorSelectWarningKey(OperatorSelectCheck check);

// A manual registration by numeric identifier; the technology column gives
// 2 for "3G" and 0 for anything else.
MEC_OPERATOR_CHOICE operatorChoice(const QString& numeric, const QString& technologyColumn);
