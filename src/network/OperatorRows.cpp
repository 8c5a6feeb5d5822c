/*
 * Turns the card's operator list into display rows, and a chosen row back into a registration
 * record. operatorRows reads each library entry within its fixed-size fields. It maps the entry's
 * state to one of the texts from operatorStateTexts and its technology code to a "2G"/"3G" column.
 * checkOperatorSelect then judges a selected row by the state text it shows. operatorChoice builds
 * a zeroed registration record from the row's numeric and technology columns.
 */
#include "network/OperatorRows.h"

#include "config/ResStringManager.h"

#include <algorithm>
#include <cstring>

namespace {
// A field of the library's record, NUL or not.
QString fieldText(const char* field, std::size_t size)
{
    // strnlen stops at the first NUL or at the field's end, so a full field without a terminator
    // still yields all its bytes and nothing beyond them.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}
} // namespace

QStringList operatorStateTexts()
{
    return {langText("SET_CAP_STR_STATEUNKNOWN"), langText("SET_CAP_STR_STATEAVAILABLE"),
            langText("SET_CAP_STR_STATECURRENT"), langText("SET_CAP_STR_STATEFORBIDDEN")};
}

QString operatorStateText(int state, const QStringList& stateTexts)
{
    // Both bounds are checked, so a state outside 0..3 from the card, or a list shorter than four
    // texts, gives an empty text rather than an index out of range; for example, state 7 shows as
    // empty.
    return state >= 0 && state < stateTexts.size() && state <= 3 ? stateTexts[state] : QString();
}

QString operatorTechnologyColumn(const QString& technology)
{
    // Accepting "2G" and "3G" as well as the library's codes means a column text this function
    // produced maps to itself.
    if (technology == QLatin1String("0") || technology == QLatin1String("2G"))
        return QStringLiteral("2G");
    if (technology == QLatin1String("2") || technology == QLatin1String("3G"))
        return QStringLiteral("3G");
    return {};
}

std::vector<OperatorRow> operatorRows(const MEC_OPERATOR_ENTRY* entries, std::uint32_t count,
                                      const QStringList& stateTexts)
{
    std::vector<OperatorRow> rows;
    if (!entries)
        return rows;
    // The library never fills more than its buffer; a larger count is not
    // believed.
    count = std::min(count, MecOperatorListSize);
    rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const MEC_OPERATOR_ENTRY& entry = entries[i];
        OperatorRow row;
        row.state = entry.state;
        row.stateText = operatorStateText(entry.state, stateTexts);
        row.name = fieldText(entry.name, sizeof entry.name);
        row.numeric = fieldText(entry.numeric, sizeof entry.numeric);
        row.technology = operatorTechnologyColumn(fieldText(entry.technology, sizeof entry.technology));
        rows.push_back(row);
    }
    return rows;
}

OperatorSelectCheck checkOperatorSelect(bool rowSelected, const QString& rowStateText, const QStringList& stateTexts)
{
    if (!rowSelected)
        return OperatorSelectCheck::NoRow;
    // The row's state is recovered only through its text, so column 0 as filled by operatorRows
    // decides. A state whose text matches neither 0 nor 3 passes as Ok.
    if (rowStateText == operatorStateText(0, stateTexts))
        return OperatorSelectCheck::Unknown;
    if (rowStateText == operatorStateText(3, stateTexts))
        return OperatorSelectCheck::Forbidden;
    return OperatorSelectCheck::Ok;
}

const char* operatorSelectWarningKey(OperatorSelectCheck check)
{
    switch (check) {
    case OperatorSelectCheck::NoRow:
        return "SET_MSG_STR_SELECTNOITEM";
    case OperatorSelectCheck::Unknown:
        return "SET_MSG_STR_SELECTUNKNOWN";
    case OperatorSelectCheck::Forbidden:
        return "SET_MSG_STR_SELECTFORBIDDEN";
    case OperatorSelectCheck::Ok:
        break;
    }
    return nullptr;
}

MEC_OPERATOR_CHOICE operatorChoice(const QString& numeric, const QString& technologyColumn)
{
    MEC_OPERATOR_CHOICE choice;
    // Zeroing the whole record leaves every byte past the copied digits NUL, including the last
    // byte of numeric.
    std::memset(&choice, 0, sizeof choice);
    choice.mode = 1;
    choice.format = 2;
    // At most size - 1 bytes are kept, so the numeric field always ends in a zero byte; a longer
    // identifier loses its trailing bytes.
    const QByteArray digits = numeric.toUtf8().left(sizeof choice.numeric - 1);
    std::memcpy(choice.numeric, digits.constData(), static_cast<std::size_t>(digits.size()));
    // This mirrors operatorTechnologyColumn: a "3G" column gives 2, while "2G" or an empty column
    // gives 0.
    choice.technology = technologyColumn == QLatin1String("3G") ? 2 : 0;
    choice.reserved = 0;
    return choice;
}
