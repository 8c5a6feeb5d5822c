#pragma once

// The voice tests' card: the default scenario with the PIN off and far ends
// played through the control socket, a client on its pty, and what the
// tests read of it (unsolicited lines, the call list, the state).

#include "CardTestSupport.h"

#include <QJsonDocument>

#include <functional>
#include <string>
#include <vector>

namespace cardtest {

using Lines = std::vector<std::string>;
using Edit = std::function<void(QJsonObject&)>;

inline void setKey(QJsonObject& root, const char* group, const char* key, const QJsonValue& value)
{
    QJsonObject o = root[group].toObject();
    o[key] = value;
    root[group] = o;
}

// The default scenario with the PIN off, so that the card registers as it
// starts; far ends that wait for the control socket, a far end that rings
// at once, and a ring that repeats only when a test asks for it.
inline std::string scenario(const Edit& edit = {})
{
    return scenarioWith([&](QJsonObject& root) {
        setKey(root, "sim", "pinEnabled", false);
        root["voice"] = QJsonObject{{"dialPlan", "manual"}, {"alertingMs", 20}, {"ringMs", 600000}};
        if (edit)
            edit(root);
    });
}

inline Edit quirk(const char* name, const QJsonValue& value = true)
{
    return [name, value](QJsonObject& root) { setKey(root, "quirks", name, value); };
}

inline std::string clcc(int index, int dir, int stat, int mpty, const std::string& number = {}, int type = 129)
{
    std::string line = "+CLCC: " + std::to_string(index) + "," + std::to_string(dir) + "," + std::to_string(stat)
        + ",0," + std::to_string(mpty);
    if (!number.empty())
        line += ",\"" + number + "\"," + std::to_string(type);
    return line;
}

class Voice : public CardTest {
protected:
    void start(const Edit& edit = {})
    {
        startCard(scenario(edit));
        ASSERT_EQ(at("AT+CMEE=1"), Lines{"OK"});
    }
    // Unsolicited lines: read until n have come, within a bounded wait.
    Lines unsolicited(std::size_t n = 1)
    {
        return lines(port.readUntil([n](const std::string& s) { return s.ends_with("\r\n") && lines(s).size() >= n; }));
    }
    // A command whose answer is followed at once by unsolicited lines: all
    // of them, total lines in all.
    Lines atAnd(const std::string& cmd, std::size_t total)
    {
        port.send(cmd + "\r");
        return unsolicited(total);
    }
    Lines calls()
    {
        Lines got = at("AT+CLCC");
        if (got.empty() || got.back() != "OK")
            return {"(no OK)"};
        got.pop_back();
        return got;
    }
    // The card moves its calls on its own clock: ask until the list is the
    // expected one or the bounded wait is over.
    Lines callsBecome(const Lines& expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        Lines got = calls();
        while (got != expected && std::chrono::steady_clock::now() < deadline)
            got = calls();
        return got;
    }
    QJsonObject state()
    {
        const std::string reply = control("state");
        return reply.starts_with("OK ") ? QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object()
                                        : QJsonObject();
    }
    // A call that comes in and is taken; its RING is read.
    void takeCall(const std::string& number, int index)
    {
        ASSERT_EQ(control("call in " + number), "OK " + std::to_string(index));
        ASSERT_EQ(unsolicited(), Lines{"RING"});
        ASSERT_EQ(at("ATA"), Lines{"OK"});
    }
};

}  // namespace cardtest
