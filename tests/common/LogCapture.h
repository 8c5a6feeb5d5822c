#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <utility>

// Collects the program's log lines (qWarning and friends, with their
// category) for the life of the object, so a test can check that a refusal
// was logged and what it named.
class LogCapture {
public:
    LogCapture()
    {
        clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line's message, or those of one category.
    static QStringList lines(const QString& category = QString())
    {
        const QMutexLocker lock(&mutex());
        QStringList out;
        for (const auto& [lineCategory, message] : store())
            if (category.isNull() || lineCategory == category)
                out << message;
        return out;
    }
    static bool contains(const QString& text) { return count(QString(), text) > 0; }
    static int count(const QString& category, const QString& text)
    {
        int n = 0;
        for (const QString& line : lines(category))
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    static void clear()
    {
        const QMutexLocker lock(&mutex());
        store().clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        const QMutexLocker lock(&mutex());
        store().append({QString::fromUtf8(context.category ? context.category : ""), message});
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QVector<std::pair<QString, QString>>& store()
    {
        static QVector<std::pair<QString, QString>> s;
        return s;
    }

    QtMessageHandler previous_ = nullptr;
};
