#include "calls/MecCallLibrary.h"

MecCode MecCallLibrary::dial(const std::string& number)
{
    std::uint8_t unused = 0;
    return MEC_Dial(number.c_str(), &unused);
}

MecCode MecCallLibrary::answer(std::uint8_t& result) { return MEC_Answer(&result); }
MecCode MecCallLibrary::hangup() { return MEC_Hangup(); }
MecCode MecCallLibrary::atdAbort() { return MEC_ATDAbort(); }
MecCode MecCallLibrary::sendChld(std::int32_t code) { return MEC_SendCHLDCommand(code); }
MecCode MecCallLibrary::callList(MEC_CALL_LIST& list) { return MEC_SendCLCCCmd(&list); }
MecCode MecCallLibrary::checkEarphone(std::uint8_t& present) { return MEC_CheckEarPhone(&present); }
MecCode MecCallLibrary::emergencyList(char* list) { return MEC_GetEmergencyCall(list); }
