/*
 * Implements each CallLibrary request by wrapping one device-library call in a lambda for askCard,
 * with context_ as the completion's receiver. A lambda returns either the call's code alone or a
 * tuple of the code and the value the call filled in. As their use in CallVolumes shows, these
 * reach `done` as its arguments.
 */
#include "calls/MecCallLibrary.h"

void MecCallLibrary::dial(const std::string& number, CardDone<> done)
{
    // number is captured by value, so the caller's string need not live until the call runs.
    askCard(&context_, [number] { return MEC_Dial(number.c_str(), nullptr); }, std::move(done));
}

void MecCallLibrary::answer(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t result = 0; return std::tuple{MEC_Answer(&result), result}; },
            std::move(done));
}

void MecCallLibrary::hangup(CardDone<> done)
{
    askCard(&context_, [] { return MEC_Hangup(); }, std::move(done));
}

void MecCallLibrary::atdAbort(CardDone<> done)
{
    askCard(&context_, [] { return MEC_ATDAbort(); }, std::move(done));
}

void MecCallLibrary::sendChld(std::int32_t code, CardDone<> done)
{
    askCard(&context_, [code] { return MEC_SendCHLDCommand(code); }, std::move(done));
}

void MecCallLibrary::callList(CardDone<MEC_CALL_LIST> done)
{
    askCard(&context_, [] { MEC_CALL_LIST list{}; return std::tuple{MEC_SendCLCCCmd(&list), list}; },
            std::move(done));
}

void MecCallLibrary::checkEarphone(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t present = 1; return std::tuple{MEC_CheckEarPhone(&present), present}; },
            std::move(done));
}

void MecCallLibrary::emergencyList(CardDone<EmergencyListBytes> done)
{
    // The buffer is built inside the lambda and returned by value in the tuple, so it outlives the
    // call that filled it.
    askCard(&context_, [] { EmergencyListBytes list{}; return std::tuple{MEC_GetEmergencyCall(list.data()), list}; },
            std::move(done));
}

void MecCallLibrary::setDtmf(char tone, CardDone<> done)
{
    askCard(&context_, [tone] { return MEC_SetDTMF(tone); }, std::move(done));
}

void MecCallLibrary::readEarphoneVolume(CardDone<std::int32_t> done)
{
    askCard(&context_, [] { std::int32_t raw = 0; return std::tuple{MEC_ReadEarPhoneVol(&raw), raw}; },
            std::move(done));
}

void MecCallLibrary::setEarphoneVolume(std::int32_t position, CardDone<> done)
{
    askCard(&context_, [position] { return MEC_SetEarphoneVol(position); }, std::move(done));
}

void MecCallLibrary::setMicrophoneVolume(std::int32_t position, CardDone<> done)
{
    askCard(&context_, [position] { return MEC_SetMicrophoneVol(position); }, std::move(done));
}

void MecCallLibrary::micMuteState(CardDone<> done)
{
    // The mute state comes back as the call's code itself, with no value beside it. CallVolumes
    // compares that code with MecMicMuted and MecMicNotMuted.
    askCard(&context_, [] { return MEC_GetMicMuteState(); }, std::move(done));
}

void MecCallLibrary::setMicMute(bool mute, CardDone<> done)
{
    // The flag reaches the library as 1 for mute and 0 otherwise.
    askCard(&context_, [mute] { return MEC_SetMicMute(mute ? 1 : 0); }, std::move(done));
}
