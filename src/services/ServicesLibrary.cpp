/*
 * Implements each supplementary-service operation by handing askCard a lambda. The lambda runs one
 * device-library call and returns its code, alone or in a tuple with the output, for delivery to
 * the completion. Requests name context_ as their receiver, so dropAnswers can cancel all of them
 * at once.
 */
#include "services/ServicesLibrary.h"

void MecServicesLibrary::getCallForwarding(std::uint32_t reason, CardDone<MEC_CALL_FORWARD_INFO> done)
{
    askCard(&context_, [reason] {
        MEC_CALL_FORWARD_INFO info{};
        return std::tuple{MEC_GetCallForwardSet(reason, &info), info};
    }, std::move(done));
}

void MecServicesLibrary::setCallForwarding(const MEC_CALL_FORWARD_CMD& command, CardDone<> done)
{
    // The command is captured by value, so the lambda keeps its own copy after the call returns.
    askCard(&context_, [command] {
        MEC_CALL_FORWARD_INFO result{};
        // The result record is filled but not passed on; only the code reaches done.
        return MEC_SetCallForwardCmd(command, &result);
    }, std::move(done));
}

void MecServicesLibrary::getCallBarring(const std::string& facility, CardDone<std::uint32_t> done)
{
    // The facility string is copied into the lambda, so c_str stays valid whenever the call runs.
    askCard(&context_, [facility] {
        std::uint32_t status = 0;
        return std::tuple{MEC_GetCallBarringCmd(facility.c_str(), &status), status};
    }, std::move(done));
}

void MecServicesLibrary::setCallBarring(const MEC_CALL_BARRING_CMD& command, CardDone<> done)
{
    askCard(&context_, [command] {
        std::uint32_t status = 0;
        return MEC_SetCallBarringCmd(command, &status);
    }, std::move(done));
}

void MecServicesLibrary::getCallerListMode(CardDone<std::uint32_t> done)
{
    askCard(&context_, [] { std::uint32_t mode = 0; return std::tuple{MEC_GetCallerListMode(&mode), mode}; },
            std::move(done));
}

void MecServicesLibrary::setCallerMode(std::uint32_t mode, CardDone<> done)
{
    // Without a completion nobody waits for it (the setting sent at Ready):
    // it goes to the card whatever is dropped meanwhile.
    QObject* receiver = done ? &context_ : nullptr;
    askCard(receiver, [mode] { return MEC_CallerModeSetCmd(mode); }, std::move(done));
}

void MecServicesLibrary::getCallWaiting(CardDone<std::uint32_t> done)
{
    askCard(&context_, [] { std::uint32_t state = 0; return std::tuple{MEC_GetCallWaiting(&state), state}; },
            std::move(done));
}

void MecServicesLibrary::setCallWaiting(std::uint32_t on, CardDone<> done)
{
    askCard(&context_, [on] { return MEC_SetCallWaiting(on); }, std::move(done));
}

void MecServicesLibrary::dropAnswers()
{
    // Cancels every request that still has context_ as its receiver.
    cardClient().cancelFor(&context_);
}
