#include "device/virtualcard/Dispatcher.h"

#include "device/virtualcard/Modem.h"

namespace virtualcard {

Context::Context(Modem& modem_, const AtCommand& command_)
    : modem(modem_), command(command_)
{
    if (command.form == Form::Set)
        args_ = parseArguments(command.params);
}

void Context::defer(int ms, Continuation then)
{
    modem.deferCommand(ms, std::move(then));
}

void Context::prompt(PromptHandler then)
{
    modem.promptCommand(std::move(then));
}

void Context::hold(Continuation abandon)
{
    modem.holdCommand(std::move(abandon));
}

void Dispatcher::on(const std::string& name, Form form, Handler handler)
{
    handlers_[{name, static_cast<int>(form)}] = std::move(handler);
}

const Handler* Dispatcher::find(const std::string& name, Form form) const
{
    const auto it = handlers_.find({name, static_cast<int>(form)});
    return it == handlers_.end() ? nullptr : &it->second;
}

bool Dispatcher::knows(const std::string& name) const
{
    const auto it = handlers_.lower_bound({name, 0});
    return it != handlers_.end() && it->first.first == name;
}

}  // namespace virtualcard
