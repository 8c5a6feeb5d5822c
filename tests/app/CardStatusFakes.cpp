/*
 * Logs each call as its name, or name(argument), and answers with the scripted code, or 0.
 */
#include "CardStatusFakes.h"

MecCode ScriptedDevice::call(const std::string& name, const std::string& argument)
{
    calls.push_back(argument.empty() ? name : name + "(" + argument + ")");
    const auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}
