#include "business/CardClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

#include <future>
#include <mutex>

Q_LOGGING_CATEGORY(cardClientLog, "datacard.client")

// What the card thread posts its results through. The client forgets
// itself here before it goes, so a thread that outlives it (stuck in an
// operation at the program's end) posts into nothing.
struct CardClient::Link {
    std::mutex lock;
    CardClient* client = nullptr;
};

CardClient::CardClient(QObject* parent) : QObject(parent), link_(std::make_shared<Link>())
{
    link_->client = this;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("card"));
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

CardClient::~CardClient()
{
    {
        std::lock_guard guard(link_->lock);
        link_->client = nullptr;
    }
    if (!stop(std::chrono::milliseconds(500))) {
        // Still inside an operation the card does not end: left to the
        // process's end rather than destroyed while it runs.
        qCWarning(cardClientLog) << "the card thread is still inside an operation; left to end with the process";
        thread_ = nullptr;
    }
    delete thread_;
}

CardClient::Ticket CardClient::run(QObject* receiver, std::function<void()> work, std::function<void()> done)
{
    return post(receiver, std::move(work), [done = std::move(done)] {
        if (done)
            done();
    });
}

CardClient::Ticket CardClient::post(QObject* receiver, std::function<void()> work, std::function<void()> finish)
{
    const Ticket ticket = nextTicket_++;
    if (stopped_)
        return ticket;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    deliveries_.emplace(ticket, Delivery{receiver, receiver, std::move(finish), cancelled});
    if (receiver)
        watch(receiver);
    QMetaObject::invokeMethod(
        worker_,
        [link = link_, ticket, work = std::move(work), cancelled = std::move(cancelled)]() mutable {
            if (cancelled->load())
                return;
            work();
            // The work's captures go here, on the thread that used them.
            work = nullptr;
            std::lock_guard guard(link->lock);
            if (CardClient* client = link->client) {
                client->workRun_.fetch_add(1);
                QMetaObject::invokeMethod(
                    client, [client, ticket] { client->deliver(ticket); }, Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
    return ticket;
}

void CardClient::deliver(Ticket ticket)
{
    const auto it = deliveries_.find(ticket);
    if (it == deliveries_.end())
        return;
    Delivery delivery = std::move(it->second);
    deliveries_.erase(it);
    if (delivery.receiverKey && !delivery.receiver)
        return;
    delivery.finish();
}

bool CardClient::cancel(Ticket ticket)
{
    const auto it = deliveries_.find(ticket);
    if (it == deliveries_.end())
        return false;
    it->second.cancelled->store(true);
    deliveries_.erase(it);
    return true;
}

void CardClient::cancelFor(const QObject* receiver)
{
    for (auto it = deliveries_.begin(); it != deliveries_.end();) {
        if (it->second.receiverKey == receiver) {
            it->second.cancelled->store(true);
            it = deliveries_.erase(it);
        } else {
            ++it;
        }
    }
}

void CardClient::abandon()
{
    for (auto& entry : deliveries_)
        entry.second.cancelled->store(true);
    deliveries_.clear();
}

void CardClient::watch(QObject* receiver)
{
    if (watched_.count(receiver))
        return;
    watched_[receiver] = connect(receiver, &QObject::destroyed, this, [this, receiver] {
        cancelFor(receiver);
        watched_.erase(receiver);
    });
}

bool CardClient::drain(std::chrono::milliseconds limit)
{
    abandon();
    if (stopped_ || !thread_)
        return !thread_ || thread_->isFinished();
    // A marker behind everything: it runs once the work under way ended,
    // the abandoned requests skipping by.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    QMetaObject::invokeMethod(worker_, [reached] { reached->set_value(); }, Qt::QueuedConnection);
    return done.wait_for(limit) == std::future_status::ready;
}

bool CardClient::stop(std::chrono::milliseconds limit)
{
    stopped_ = true;
    abandon();
    if (!thread_)
        return true;
    thread_->quit();
    return thread_->wait(QDeadlineTimer(limit.count()));
}

// ---------------------------------------------------------------- the program's client

namespace {

CardClient* programClient = nullptr;

void endWithApplication()
{
    endCardClient(std::chrono::milliseconds(500));
}

}  // namespace

CardClient& cardClient()
{
    if (!programClient) {
        programClient = new CardClient;
        static bool routineAdded = false;
        if (!routineAdded) {
            qAddPostRoutine(endWithApplication);
            routineAdded = true;
        }
    }
    return *programClient;
}

bool endCardClient(std::chrono::milliseconds limit)
{
    if (!programClient)
        return true;
    const bool ended = programClient->stop(limit);
    delete programClient;
    programClient = nullptr;
    return ended;
}

bool drainCardClient(std::chrono::milliseconds limit)
{
    return !programClient || programClient->drain(limit);
}
