/*
 * Keeps the running totals, rates and connected time of one connection from the counter samples
 * the page passes in, and at the end hands a ConnectionRecord to the log. start must come before
 * sample and finish. A finish without start returns a record of 0 seconds with no end, and the log
 * does not store it. The free functions format these numbers with language texts for the page and
 * the tray hint.
 */
#include "dataconn/ConnectionStatistics.h"

#include "config/ResStringManager.h"

ConnectionStatistics::ConnectionStatistics(int timerIntervalMs)
    : timerIntervalMs_(timerIntervalMs)
{
    // 128 bytes are one kbit: with the one-second timer the rates come out
    // in kbit/s. A timer under a second would give a scale of 0.
    rateScale_ = std::max(1, timerIntervalMs / 1000) * 128.0;
}

// Rebuilding through the constructor keeps the timer interval and its rate scale. It clears every
// total, the ring and the started flag.
void ConnectionStatistics::reset()
{
    *this = ConnectionStatistics(timerIntervalMs_);
}

void ConnectionStatistics::start(std::uint32_t nowMs, const QString& userName)
{
    started_ = true;
    startTick_ = nowMs;
    lastTick_ = nowMs;
    userName_ = userName;
}

bool ConnectionStatistics::sample(std::uint64_t currentSent, std::uint64_t currentReceived, std::uint32_t nowMs)
{
    // Unsigned subtraction keeps the interval right when the 32-bit millisecond tick wraps between
    // two samples.
    const std::uint32_t intervalMs = nowMs - lastTick_;
    lastTick_ = nowMs;

    // After a clearing the service counts from zero again, so each total adds the base saved at
    // that clearing.
    totalSent_ = countersCleared_ ? baseSent_ + currentSent : currentSent;
    totalReceived_ = countersCleared_ ? baseReceived_ + currentReceived : currentReceived;
    bool clearNow = false;
    // Example: a sent counter of 4295000000 is above the threshold. The totals become the new
    // bases, and true tells the page to clear the service's counters, whose next samples start
    // near 0.
    if (currentSent > ClearThreshold || currentReceived > ClearThreshold) {
        baseSent_ = totalSent_;
        baseReceived_ = totalReceived_;
        countersCleared_ = true;
        clearNow = true;
    }

    // The index wraps to 0 just before the sixth write, which marks that all five slots now hold
    // real intervals.
    if (ringPosition_ == RingSize) {
        ringPosition_ = 0;
        ringFull_ = true;
    }
    // A total that fell below the previous one counts as 0 for this interval instead of wrapping
    // to a huge number.
    const std::uint64_t sentNow = totalSent_ > previousSent_ ? totalSent_ - previousSent_ : 0;
    const std::uint64_t receivedNow = totalReceived_ > previousReceived_ ? totalReceived_ - previousReceived_ : 0;
    ring_[static_cast<std::size_t>(ringPosition_++)] = {sentNow, receivedNow, intervalMs};

    std::uint64_t windowMs = 0;
    std::uint64_t windowSent = 0;
    std::uint64_t windowReceived = 0;
    for (const Interval& interval : ring_) {
        windowMs += interval.lengthMs;
        windowSent += interval.sent;
        windowReceived += interval.received;
    }
    const std::uint64_t windowSeconds = windowMs / 1000;
    if (ringFull_ && windowSeconds > 0) {
        // Example: five 1000 ms intervals with 64000 bytes sent in all give 64000 / (5 * 128) =
        // 100 kbit/s.
        sendRate_ = static_cast<double>(windowSent) / (static_cast<double>(windowSeconds) * rateScale_);
        receiveRate_ = static_cast<double>(windowReceived) / (static_cast<double>(windowSeconds) * rateScale_);
    } else {
        // Before five intervals (or when they add up to under a second):
        // the last interval alone.
        sendRate_ = static_cast<double>(sentNow) / rateScale_;
        receiveRate_ = static_cast<double>(receivedNow) / rateScale_;
    }

    // Whole seconds are truncated: 2999 ms after start gives 2.
    connectedSeconds_ = (nowMs - startTick_) / 1000;
    previousSent_ = totalSent_;
    previousReceived_ = totalReceived_;
    return clearNow;
}

ConnectionRecord ConnectionStatistics::finish(std::uint32_t nowMs, const QDateTime& endTime)
{
    ConnectionRecord record;
    if (!started_)
        return record;
    record.end = endTime;
    record.seconds = (nowMs - startTick_) / 1000;
    record.userName = userName_;
    record.bytesSent = totalSent_;
    record.bytesReceived = totalReceived_;
    return record;
}

namespace {

QString twoDigits(std::uint32_t n)
{
    // Only pads to two digits; 125 hours stay "125".
    return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}

QString fixed2(double value)
{
    return QString::asprintf("%3.2f", value);
}

} // namespace

QString formatDuration(std::uint32_t seconds)
{
    return twoDigits(seconds / 3600) + langText("DATA_LAB_STR_HOUR") + twoDigits(seconds % 3600 / 60)
        + langText("DATA_LAB_STR_MINUTE") + twoDigits(seconds % 60) + langText("DATA_LAB_STR_SECOND");
}

QString amountText(double kb, const QString& mbUnit)
{
    if (kb < 1024)
        return fixed2(kb) + QStringLiteral("KB");
    if (kb < 1048576)
        return fixed2(kb / 1024) + mbUnit;
    return fixed2(kb / 1048576) + QStringLiteral("GB");
}

QString rateText(double kbitPerSecond)
{
    if (kbitPerSecond < 1024)
        return fixed2(kbitPerSecond) + langText("DATA_LAB_STR_KBPSh");
    // Example: 2048 kbit/s gives "2.00" followed by the Mbit/s text.
    return fixed2(kbitPerSecond / 1024) + langText("DATA_LAB_STR_KBPS");
}

QString connectionSummary(const ConnectionStatistics& statistics)
{
    const QString kb = langText("DATA_LAB_STR_KB");
    // The three lines are joined by CR LF; only the last one, the connected time, uses the
    // language's hour, minute and second units.
    return langText("MAIN_LAB_STR_DATATRANSPORTED") + fixed2(statistics.sentKb()) + kb + QStringLiteral("\r\n")
        + langText("MAIN_LAB_STR_DATARECEIVED") + fixed2(statistics.receivedKb()) + kb + QStringLiteral("\r\n")
        + langText("MAIN_LAB_STR_CONNECTEDTIME") + formatDuration(statistics.connectedSeconds());
}
