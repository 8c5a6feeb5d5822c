#pragma once

#include "app/Ui_messagebox.h"

#include <QLabel>
#include "widgets/TImButton.h"
#include <QString>
#include <QTextEdit>

#include <deque>
#include <vector>

// Installs a message-box recorder for the life of the object: each modal run
// is noted with what the box showed, and answered from a script (1 when the
// script is empty).
struct RecordedBox {
    QString text;
    int icon;
    MsgButtonMode mode;
    bool inLabel;
    QString first;
    QString second;
};

class MessageBoxRecording {
public:
    MessageBoxRecording()
    {
        setMessageBoxRecorder([this](TMessageBoxForm& box) {
            boxes.push_back({box.text(), box.icon(), box.mode(), !box.MessageStrLabel->isHidden(),
                             box.OkImButton->text(), box.CancleImButton->text()});
            if (answers.empty())
                return 1;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~MessageBoxRecording() { setMessageBoxRecorder(nullptr); }

    std::vector<RecordedBox> boxes;
    std::deque<int> answers;
};

#include "config/ResStringManager.h"

#include <QDir>

// Makes the process-wide language manager read the shipped language file,
// whatever folder a test works in afterwards.
inline void useShippedLanguage()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(DATACARD_SOURCE_DIR "/resources"));
    resStrings();
    QDir::setCurrent(previous);
}
