#pragma once

// The one door to the card for the windows and their timers: the device
// library's operations wait for the card, sometimes for a minute, so no
// window calls them itself. A window hands the client the work, and the
// client hands the result back as a completion on the window thread.
//
//     cardClient().request(this,
//         [] { int level = 0; const MecCode code = MEC_GetCsq(&level); return std::pair{code, level}; },
//         [this](std::pair<MecCode, int> r) { showSignal(r); });
//
// Threads: request(), cancel(), abandon() and stop() are called on the
// window thread (the thread the client was made on). Work runs on the card
// thread, one request at a time, in the order they were made; a request
// made inside a completion goes behind those already queued. Completions
// run on the window thread, from its event loop, in the order the work ran.
//
// A completion is delivered at most once, and never
// - after cancel() of its ticket, or abandon(), or stop();
// - when its receiver is gone: a window that closes loses its completions,
//   and its requests not yet begun are not run.
// Work that has begun always runs to its end (an operation cannot be cut
// between two AT commands from outside); its result is then dropped.
//
// Nothing here waits for the card but drain() and stop(), which the program
// calls at its end (and when the business layer goes), each with a limit.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

class QThread;

class CardClient : public QObject {
    Q_OBJECT
public:
    using Ticket = std::uint64_t;

    explicit CardClient(QObject* parent = nullptr);
    ~CardClient() override;
    CardClient(const CardClient&) = delete;
    CardClient& operator=(const CardClient&) = delete;

    // Queues `work` for the card thread; `done` gets its result on the
    // window thread while `receiver` exists. Returns the request's ticket.
    template <class Work, class Done>
    Ticket request(QObject* receiver, Work work, Done done)
    {
        using Result = std::decay_t<std::invoke_result_t<Work&>>;
        auto result = std::make_shared<std::optional<Result>>();
        return post(
            receiver, [work = std::move(work), result]() mutable { result->emplace(work()); },
            [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }
    // Work without a result; `done` (optional) says it ran.
    Ticket run(QObject* receiver, std::function<void()> work, std::function<void()> done = {});

    // The request's work is not begun any more and its completion is
    // dropped. False when it completed already or was cancelled before.
    bool cancel(Ticket ticket);
    // Every request of the receiver, as cancel() does.
    void cancelFor(const QObject* receiver);
    // Every request made so far, as cancel() does: the program is ending.
    void abandon();

    // Requests not yet completed (queued, running, or waiting to be
    // delivered).
    std::size_t pending() const { return deliveries_.size(); }
    // Whether the ticket's completion is still to come.
    bool isPending(Ticket ticket) const { return deliveries_.count(ticket) != 0; }

    // Drops every request, as abandon() does, and waits at most `limit` for
    // the work under way to end: for whoever frees what the work uses (the
    // business layer). True when no work runs any more.
    bool drain(std::chrono::milliseconds limit);

    // Ends the card thread: nothing queued runs any more, the work that
    // runs is waited for at most `limit`. True when the thread ended; false
    // when it is still inside an operation (close the library's port, which
    // ends it, and call stop() again). No request is taken afterwards.
    bool stop(std::chrono::milliseconds limit);

    // The number of work items the card thread has run (for tests and
    // benchmarks: what a window asked of the card).
    std::uint64_t workRun() const { return workRun_.load(); }

private:
    struct Link;
    struct Delivery {
        QPointer<QObject> receiver;
        const QObject* receiverKey = nullptr;
        std::function<void()> finish;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    Ticket post(QObject* receiver, std::function<void()> work, std::function<void()> finish);
    void deliver(Ticket ticket);
    void watch(QObject* receiver);

    std::shared_ptr<Link> link_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;  // lives on the card thread
    bool stopped_ = false;
    Ticket nextTicket_ = 1;
    // Window thread only.
    std::unordered_map<Ticket, Delivery> deliveries_;
    std::unordered_map<const QObject*, QMetaObject::Connection> watched_;
    std::atomic<std::uint64_t> workRun_{0};
};

// The program's card client, made on first use on the window thread; it
// ends with the application object, or earlier through
// endCardClient().
CardClient& cardClient();
// Stops the program's card client (see CardClient::stop()); true when its
// thread ended. Later requests get a new client.
bool endCardClient(std::chrono::milliseconds limit);
// CardClient::drain() of the program's client, if there is one.
bool drainCardClient(std::chrono::milliseconds limit);
