// Typing in the message editor with a long text: one character added at
// the end of a 700-character text, and the editor's handler of the change
// (the count of characters and parts, the five-part cut, the counter
// label), offscreen, for a text of the default alphabet, one with
// extension characters (each counted twice) and a Chinese one (UCS-2,
// beyond five parts: each character typed is cut again).
//
//     build/bench/sms_edit_count_bench [--runs N]
//
// Prints the median and the slowest, each as a share of the 5 ms a
// keystroke's count may take.

#include "BudgetReport.h"
#include "SmsStandIns.h"
#include "app/Ui_messagebox.h"
#include "business/TBL_sms.h"
#include "sms/Ui_sms_edit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QString repeatTo(const QString& piece, int length)
{
    QString text;
    while (text.size() < length)
        text += piece;
    return text.left(length);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 200;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    setMessageBoxRecorder([](TMessageBoxForm&) { return 1; });
    TBL_sms store;
    RecordingSmsHost host;
    EditorList list;
    TFrmSmsEdit editor(store, host, list);
    editor.show();

    const struct {
        const char* what;
        QString text;
    } texts[] = {
        {"default alphabet, 700", repeatTo(QStringLiteral("Meet at the station at 9:40, platform 3. "), 700)},
        {"extension characters, 700", repeatTo(QStringLiteral("Price [EUR] {10} ~ 12|15 ^ "), 700)},
        {"Chinese (UCS-2), 700", repeatTo(QStringLiteral("明天上午九点在火车站见面，三号站台。"), 700)},
    };
    std::printf("one character typed at the end, %d runs each:\n", runs);
    for (const auto& t : texts) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            editor.MeContent->setPlainText(t.text);
            QTextCursor cursor = editor.MeContent->textCursor();
            cursor.movePosition(QTextCursor::End);
            editor.MeContent->setTextCursor(cursor);
            const auto start = Clock::now();
            editor.MeContent->insertPlainText(QStringLiteral("a"));  // its change handler runs here
            times.push_back(millisecondsOf(Clock::now() - start));
        }
        reportAgainstBudget(t.what, times, 5);
    }
    setMessageBoxRecorder(nullptr);
    return 0;
}
