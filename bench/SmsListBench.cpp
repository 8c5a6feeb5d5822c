// Opening and scrolling a big message box: the message list's Reload (the
// store's walk with its copies, the rows, the sort by time) and drawing the
// list at the top, in the middle and at the end, with N PC messages in the
// inbox (10,000), offscreen.
//
//     build/bench/sms_list_bench [--messages N] [--runs N]
//
// The store's PC list is filled directly, as the library would list it;
// the screen's own work is what is timed. Prints the medians and the
// slowest, each as a share of the 100 ms a window may take to answer.

#include "BudgetReport.h"
#include "app/Ui_messagebox.h"
#include "business/TBL_sms.h"
#include "device/MecApi.h"
#include "sms/SmsListModel.h"
#include "sms/SmsScreensHost.h"
#include "sms/Ui_sms_list.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct QuietHost : SmsScreensHost {
    QWidget window;
    QString title;
    QWidget* mainWindow() override { return &window; }
    QString caption() const override { return title; }
    void setCaption(const QString& caption) override { title = caption; }
    void showPage(QWidget*) override {}
    void setBulkWork(bool) override {}
    void clearNewMessage() override {}
    void newContactWithNumber(const QString&) override {}
    void pickRecipients(std::function<void(const QString&)>) override {}
    void callNumber(const QString&) override {}
    int cardState() const override { return 12; }
};

void fill(TBL_sms& store, int messages)
{
    for (int i = 0; i < messages; ++i) {
        MEC_SMS_RECORD m{};
        m.index = static_cast<std::uint16_t>(i + 1);
        const std::string number = "+86139" + std::to_string(10000000 + (i * 7919) % 90000000);
        std::memcpy(m.originator, number.data(), number.size());
        const std::string text = "Message " + std::to_string(i) + ": the meeting moves to room " +
                                 std::to_string(i % 40) + ", bring the notes.";
        std::memcpy(m.text, text.data(), text.size());
        m.textLength = static_cast<std::uint8_t>(text.size());
        // Times spread over two years, out of order.
        const int day = (i * 37) % 730;
        const std::uint16_t time[6] = {static_cast<std::uint16_t>(2025 + day / 365),
                                       static_cast<std::uint16_t>(1 + (day % 365) / 31),
                                       static_cast<std::uint16_t>(1 + (day % 365) % 28),
                                       static_cast<std::uint16_t>(i % 24), static_cast<std::uint16_t>(i % 60),
                                       static_cast<std::uint16_t>((i * 13) % 60)};
        std::memcpy(m.receivedTime, time, sizeof time);
        m.status = i % 5 == 0 ? mecsms::StatusUnread : mecsms::StatusRead;
        m.storage = mecsms::Pc;
        store.StoreFromDevice(m);
    }
    store.MergeLongMessages(mecsms::Pc);
    store.Recount(mecsms::Pc);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int messages = 10000;
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--messages") == 0)
            messages = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    setMessageBoxRecorder([](TMessageBoxForm&) { return 1; });
    TBL_sms store;
    fill(store, messages);
    QuietHost host;
    TFrmSmsList list(store, host);
    list.CardStateChanged(12);
    list.show();
    list.SelectFolder(smsfolder::Inbox);
    if (list.model().rowCount() != messages) {
        std::fprintf(stderr, "listed %d of %d messages\n", list.model().rowCount(), messages);
        return 1;
    }

    std::vector<double> reload, drawTop, drawMiddle, drawEnd;
    QScrollBar* bar = list.ListViewSms->verticalScrollBar();
    const auto drawAt = [&](int value) {
        bar->setValue(value);
        const auto start = Clock::now();
        list.ListViewSms->viewport()->grab();
        return millisecondsOf(Clock::now() - start);
    };
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        list.Reload();
        reload.push_back(millisecondsOf(Clock::now() - start));
        drawTop.push_back(drawAt(0));
        drawMiddle.push_back(drawAt(bar->maximum() / 2));
        drawEnd.push_back(drawAt(bar->maximum()));
    }
    std::printf("%d messages in the inbox, %d runs:\n", messages, runs);
    reportAgainstBudget("open the box (Reload)", reload, 100);
    reportAgainstBudget("draw at the top", drawTop, 100);
    reportAgainstBudget("draw in the middle", drawMiddle, 100);
    reportAgainstBudget("draw at the end", drawEnd, 100);
    setMessageBoxRecorder(nullptr);
    return 0;
}
