#pragma once

// The one way the operations read an answer: run the command, turn a
// failure into the library's code, parse the answer, and when it cannot be
// parsed log what the card said and fail with mec::Failed.
//
//     at::Csq csq;
//     if (const MecCode code = queryLine(lib(), {.text = "AT+CSQ", .prefixes = {"+CSQ:"}}, csq, at::parseCsq))
//         return code;

#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecCodes.h"

#include <string>
#include <vector>

// A command whose answer is only its final result: Ok, or the failure's code.
inline MecCode queryOk(DeviceLibrary& library, const at::AtCommand& command)
{
    const at::AtResult result = library.run(command);
    return result.ok() ? mec::Ok : library.failureCode(command, result);
}

// parse(const at::AtResult&) -> bool.
template <class Parse>
MecCode queryAnswer(DeviceLibrary& library, const at::AtCommand& command, Parse parse)
{
    const at::AtResult result = library.run(command);
    if (!result.ok())
        return library.failureCode(command, result);
    if (parse(result))
        return mec::Ok;
    logUnreadableAnswer(command, result);
    return mec::Failed;
}

// The first line that starts with the command's first prefix, parsed by
// parse(std::string_view line, T& out) -> bool.
template <class T, class Parse>
MecCode queryLine(DeviceLibrary& library, const at::AtCommand& command, T& out, Parse parse)
{
    return queryAnswer(library, command, [&](const at::AtResult& result) {
        const std::string* line = command.prefixes.empty() ? nullptr : result.line(command.prefixes.front());
        return line && parse(*line, out);
    });
}

// All answer lines, parsed by parse(const std::vector<std::string>& lines, T& out) -> bool.
template <class T, class Parse>
MecCode queryLines(DeviceLibrary& library, const at::AtCommand& command, T& out, Parse parse)
{
    return queryAnswer(library, command, [&](const at::AtResult& result) { return parse(result.lines, out); });
}
