#pragma once

// The modem side of the AT layer: one handler per command and form
// (execute, read "?", test "=?", set "="), registered by the service files.
// A handler writes its information lines into the Context and returns the
// final result; a slow or two-step command (+COPS=?, +CMGS) schedules its
// own completion through the Context.

#include "device/virtualcard/AtCommand.h"
#include "device/virtualcard/AtResult.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace virtualcard {

class Modem;
class Context;

using Handler = std::function<Final(Context&)>;
using Continuation = std::function<Final(Context&)>;
// text: what the client typed after "> "; cancelled: it ended with Esc.
using PromptHandler = std::function<Final(Context&, std::string_view text, bool cancelled)>;

class Context {
public:
    Context(Modem& modem, const AtCommand& command);

    Modem& modem;
    const AtCommand& command;

    // Parameters of a Set form; nullopt when they do not parse.
    const std::optional<std::vector<Arg>>& args() const { return args_; }

    void info(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }

    // Finish later: return Final::deferred() after calling this.
    void defer(int ms, Continuation then);
    // Show "> " and wait for text up to Ctrl-Z or Esc: return Final::prompt().
    void prompt(PromptHandler then);
    // Finish when Modem::finishHeld says, or with what abandon gives when
    // the client sends anything first: return Final::deferred().
    void hold(Continuation abandon);

private:
    std::optional<std::vector<Arg>> args_;
    std::vector<std::string> lines_;
};

class Dispatcher {
public:
    void on(const std::string& name, Form form, Handler handler);
    const Handler* find(const std::string& name, Form form) const;
    bool knows(const std::string& name) const;

private:
    std::map<std::pair<std::string, int>, Handler> handlers_;
};

// The service files; each adds its commands.
void registerGeneral(Dispatcher& dispatcher);
void registerSim(Dispatcher& dispatcher);
void registerNetwork(Dispatcher& dispatcher);
void registerUssd(Dispatcher& dispatcher);
void registerStk(Dispatcher& dispatcher);
void registerMessages(Dispatcher& dispatcher);
void registerSending(Dispatcher& dispatcher);
void registerPhonebook(Dispatcher& dispatcher);
void registerVoice(Dispatcher& dispatcher);
// After registerSim: it takes the barring facilities of +CLCK and +CPWD.
void registerSupplementary(Dispatcher& dispatcher);

}  // namespace virtualcard
