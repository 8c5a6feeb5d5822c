// The phonebook window with a big PC phonebook and a full SIM: opening the
// window (the PC folder listed and sorted, then drawn) and searching as the
// user types, one letter and then a second one (which first lists the
// folder again), offscreen.
//
//     build/bench/pb_window_bench [--contacts N] [--sim N] [--runs N]
//
// The contact store works over a phonebook kept in memory behind the
// library's operations, so that the window thread's own work is what is
// timed: N PC contacts (10,000) with Latin and Chinese names and one to
// three numbers, and a SIM of 250 entries read when the card is ready.
// Prints the medians and the slowest, each as a share of the 100 ms a
// window may take to answer.

#include "BudgetReport.h"
#include "PbFakeLibrary.h"
#include "app/Ui_messagebox.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"
#include "phonebook/PbPaste.h"
#include "phonebook/Ui_pbmain.h"

#include <QApplication>
#include <QLineEdit>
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
using namespace pbstorage;

struct QuietHost : PbScreensHost {
    QWidget window;
    QString title;
    QWidget* mainWindow() override { return &window; }
    QString caption() const override { return title; }
    void setCaption(const QString& caption) override { title = caption; }
    void showPage(QWidget*) override {}
    void writeMessage(const QString&) override {}
    void setBulkWork(bool) override {}
    int cardState() const override { return 12; }
};

const char* const kFamily[] = {"Zhang", "Li", "Wang", "Smith", "Jones", "Garcia", "Müller", "Dubois"};
const char* const kChinese[] = {"张伟", "李娜", "王芳", "刘洋", "陈静", "杨磊"};

void fill(FakePhonebook& book, int contacts, int simEntries)
{
    for (int i = 0; i < contacts; ++i) {
        std::string name = i % 4 == 0 ? std::string(kChinese[i % 6]) + std::to_string(i)
                                      : std::string(kFamily[(i / 3) % 8]) + " " + std::to_string(i);
        const std::string mobile = "139" + std::to_string(10000000 + (i * 7919) % 90000000);
        const std::string home = "010" + std::to_string(60000000 + i);
        const std::string office = "+86755" + std::to_string(20000000 + i);
        MEC_CONTACT_RECORD r = pbContact(name.c_str(), {mobile.c_str()});
        if (i % 2)
            std::strcpy(r.numbers[1].number, home.c_str());
        if (i % 3 == 0)
            std::strcpy(r.numbers[2].number, office.c_str());
        book.add(r);
    }
    for (int i = 0; i < simEntries; ++i) {
        const std::string name = "SIM " + std::to_string(i);
        const std::string number = "138" + std::to_string(20000000 + i);
        book.add(pbContact(name.c_str(), {number.c_str()}, Sim));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int contacts = 10000;
    int simEntries = 250;
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--contacts") == 0)
            contacts = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--sim") == 0)
            simEntries = std::max(0, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    setMessageBoxRecorder([](TMessageBoxForm&) { return 1; });
    TBLSet limits([&](MEC_FIELD_SIZES* s) {
        s->nameBits = 1024, s->nameFlags = 0x02;
        s->numberBits = 320, s->numberFlags = 0x02;
        s->emailBits = 1040, s->emailFlags = 0x02;
        s->capacity = s->storage == Pc ? static_cast<std::uint32_t>(contacts) : s->storage == Sim ? 250 : 0;
        s->numberSlots = s->storage == Pc ? 5 : 1;
        return MecCode{0};
    });
    limits.ReadFieldSizes();
    FakePhonebook book;
    fill(book, contacts, simEntries);
    TBL_pb store(limits, book.library());
    QuietHost host;
    TFrmContacts window(store, limits, host);
    window.resize(TFrmContacts::Width, TFrmContacts::Height);
    window.CardStateChanged(12);
    // The SIM is read through the card client: its answers come as events.
    while (window.simLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!window.simLoaded() || store.ContactCount(Sim) != simEntries) {
        std::fprintf(stderr, "the SIM was not read (%d of %d entries)\n", store.ContactCount(Sim), simEntries);
        return 1;
    }

    std::vector<double> open, firstLetter, secondLetter;
    const auto draw = [&] { window.LvContacts->viewport()->grab(); };
    for (int run = 0; run < runs; ++run) {
        window.hide();
        auto start = Clock::now();
        window.show();
        window.SelectFolder(PbPaste::PcRootTag);
        draw();
        open.push_back(millisecondsOf(Clock::now() - start));
        if (window.model().rowCount() != contacts) {
            std::fprintf(stderr, "listed %d of %d contacts\n", window.model().rowCount(), contacts);
            return 1;
        }

        // A letter typed, then the search: Return in the search field.
        start = Clock::now();
        window.EdSearchText->setText(QStringLiteral("Z"));
        emit window.EdSearchText->textEdited(window.EdSearchText->text());
        emit window.EdSearchText->returnPressed();
        draw();
        firstLetter.push_back(millisecondsOf(Clock::now() - start));
        // A second letter ends that search (the folder is listed again)
        // before the next one.
        start = Clock::now();
        window.EdSearchText->setText(QStringLiteral("Zh"));
        emit window.EdSearchText->textEdited(window.EdSearchText->text());
        emit window.EdSearchText->returnPressed();
        draw();
        secondLetter.push_back(millisecondsOf(Clock::now() - start));
        if (window.model().rowCount() == 0 || window.model().rowCount() >= contacts) {
            std::fprintf(stderr, "the search found %d contacts\n", window.model().rowCount());
            return 1;
        }
        window.EdSearchText->clear();
    }
    std::printf("%d PC contacts and %d on the SIM, %d runs:\n", contacts, simEntries, runs);
    reportAgainstBudget("open the window on the PC folder", open, 100);
    reportAgainstBudget("type a letter and search", firstLetter, 100);
    reportAgainstBudget("type a second letter and search", secondLetter, 100);
    setMessageBoxRecorder(nullptr);
    return 0;
}
