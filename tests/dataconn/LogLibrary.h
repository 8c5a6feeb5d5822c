#pragma once

#include "business/TBL_Cr.h"
#include "device/MecApi.h"
#include "TempFolder.h"

#include <QDateTime>

#include <cstring>

// The device library started in a temporary run folder: no card is there,
// but its PC store, where the connection log lives, is (a file of SQLite).
struct LogLibrary {
    LogLibrary() { MEC_Startup(0, 400, 0); }
    ~LogLibrary() { MEC_Shutdown(); }

    // A record of the log saved around the page, as an older run left it.
    std::uint32_t save(const QDateTime& start, std::uint32_t seconds, double sent, double received,
                       const char* user = "user")
    {
        MEC_CALL_ENTRY r{};
        r.recordSize = sizeof r;
        r.kind = mecCall::ConnectionLog;
        r.storage = mecsms::Pc;
        std::strncpy(r.text, user, sizeof r.text - 1);
        r.duration = seconds;
        r.bytesSent = sent;
        r.bytesReceived = received;
        const int parts[6] = {start.date().year(), start.date().month(), start.date().day(),
                              start.time().hour(), start.time().minute(), start.time().second()};
        for (int i = 0; i < 6; ++i)
            r.dateTime[i] = static_cast<std::uint16_t>(parts[i]);
        return calls.SaveCallEntry(&r) == 0 ? r.entryId : 0;
    }

    std::uint32_t count()
    {
        std::uint32_t n = 0;
        calls.GetCallEntryCount(mecCall::ConnectionLog, mecsms::Pc, &n);
        return n;
    }

    TempFolder dir;
    TBL_Cr calls;
};
