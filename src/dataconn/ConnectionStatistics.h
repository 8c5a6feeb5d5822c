#pragma once

// The traffic of the current connection, sampled once per tick of the
// Internet page's statistics timer: 64-bit totals that carry on across a
// clearing of the service's counters, the rates of the last five intervals
// and the connected time. Plain data and arithmetic; the page feeds it the
// counters and a millisecond tick.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

// What a finished connection leaves in the connection log.
struct ConnectionRecord {
    QDateTime end;              // local time
    std::uint32_t seconds = 0;  // connected
    QString userName;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

class ConnectionStatistics {
public:
    // Counters above this are cleared before they could wrap at 2^32: some
    // services keep them in 32 bits.
    static constexpr std::uint64_t ClearThreshold = 4290000000ULL;
    static constexpr int RingSize = 5;

    explicit ConnectionStatistics(int timerIntervalMs = 1000);

    // Everything back to zero.
    void reset();
    // The connection came up at this tick.
    void start(std::uint32_t nowMs, const QString& userName);
    bool started() const { return started_; }

    // One sample of the service's counters (since they were last cleared).
    // True when the caller must clear the service's counters now.
    bool sample(std::uint64_t currentSent, std::uint64_t currentReceived, std::uint32_t nowMs);

    // The connection ended at this tick and time.
    ConnectionRecord finish(std::uint32_t nowMs, const QDateTime& endTime);

    std::uint64_t totalSent() const { return totalSent_; }
    std::uint64_t totalReceived() const { return totalReceived_; }
    double sentKb() const { return static_cast<double>(totalSent_) / 1024.0; }
    double receivedKb() const { return static_cast<double>(totalReceived_) / 1024.0; }
    double sendRate() const { return sendRate_; }       // kbit/s
    double receiveRate() const { return receiveRate_; } // kbit/s
    std::uint32_t connectedSeconds() const { return connectedSeconds_; }

private:
    struct Interval {
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        std::uint32_t lengthMs = 0;
    };

    int timerIntervalMs_;
    double rateScale_ = 128;
    std::uint64_t baseSent_ = 0;
    std::uint64_t baseReceived_ = 0;
    bool countersCleared_ = false;
    std::uint64_t totalSent_ = 0;
    std::uint64_t totalReceived_ = 0;
    std::uint64_t previousSent_ = 0;
    std::uint64_t previousReceived_ = 0;
    double sendRate_ = 0;
    double receiveRate_ = 0;
    std::uint32_t connectedSeconds_ = 0;
    bool started_ = false;
    std::uint32_t startTick_ = 0;
    std::uint32_t lastTick_ = 0;
    std::array<Interval, RingSize> ring_{};
    int ringPosition_ = 0;
    bool ringFull_ = false;
    QString userName_;
};

// "05h03min09s" with the language's unit texts; hours are never cut.
QString formatDuration(std::uint32_t seconds);
// An amount in KB as "%3.2f" and a unit: KB below 1024 KB, MB below
// 1 048 576 KB, GB above. The MB unit is given (a language text on the
// received label, "MB" elsewhere).
QString amountText(double kb, const QString& mbUnit = QStringLiteral("MB"));
// A rate in kbit/s: "%3.2f" and the kbit/s text below 1024, else in Mbit/s.
QString rateText(double kbitPerSecond);
// The tray hint's lines while connected.
QString connectionSummary(const ConnectionStatistics& statistics);
