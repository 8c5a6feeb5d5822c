#pragma once

// The library on a card the test plays on a pseudo-terminal, for the voice
// operations and the call events: the test sets what the card answers to
// each command and what its call list says, sends its unsolicited lines,
// and reads the messages posted to the registered window and the numbers
// given to CallCallComing.

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "platform/WindowMessage.h"
#include "ScriptedCard.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What the card answers: set per command, the call list apart; anything
// else as a healthy card.
class CardAnswers {
public:
    void set(const std::string& command, std::string answer)
    {
        std::lock_guard guard(lock_);
        answers_[command] = std::move(answer);
    }
    // The +CLCC lines of the calls there are now, without the final OK.
    void setCalls(std::string lines)
    {
        std::lock_guard guard(lock_);
        calls_ = std::move(lines);
    }
    std::optional<std::string> answer(const std::string& command)
    {
        std::lock_guard guard(lock_);
        if (const auto it = answers_.find(command); it != answers_.end())
            return it->second;
        if (command == "AT+CLCC")
            return calls_ + "\r\nOK\r\n";
        return ScriptedCard::healthy(command);
    }

private:
    std::mutex lock_;
    std::map<std::string, std::string> answers_;
    std::string calls_;
};

// The registered window: keeps every library message, number and wParam.
class PostedMessages : public QObject {
public:
    using Message = std::pair<unsigned, std::intptr_t>;
    std::vector<Message> take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(caught_, {});
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (auto* m = WindowMessage::from(event))
            caught_.emplace_back(m->message(), m->wParam());
    }

private:
    std::vector<Message> caught_;
};

class VoiceCard : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The commands the card received from the given mark on, the list
    // reads (AT+CLCC) left out: they come whenever a call exists.
    std::vector<std::string> sentSince(std::size_t mark) const;
    std::size_t mark() const { return card->commands().size(); }
    std::size_t listReads() const { return card->count("AT+CLCC"); }
    // The numbers CallCallComing was given so far.
    static std::vector<std::string> rings();
    // Messages posted since the last look.
    std::vector<PostedMessages::Message> posted() { return window.take(); }
    // Waits until the messages posted since the last look are `count`.
    std::vector<PostedMessages::Message> awaitPosted(std::size_t count);
    bool pollNow() { return DeviceLibrary::instance().calls().pollNow(); }

    CardAnswers answers;
    TempFolder dir;
    std::unique_ptr<ScriptedCard> card;
    PostedMessages window;
};
