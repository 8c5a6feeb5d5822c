// SIM toolkit: the MEC_ calls of the toolkit page, carried out by the
// library's toolkit session (StkSession).

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"

namespace {

StkSession& session()
{
    return DeviceLibrary::instance().stk();
}

}  // namespace

MecCode MEC_SetStkMainMenu()
{
    return session().requestMainMenu();
}

MecCode MEC_SelectStkMainMenu(std::uint32_t itemId)
{
    return session().selectMainMenu(itemId);
}

MecCode MEC_SelectStkSubMenu(std::uint32_t itemId)
{
    return session().selectSubMenu(itemId);
}

MecCode MEC_SetStkMenuBack(std::uint32_t oneLevel)
{
    return session().menuBack(oneLevel != 0);
}

MecCode MEC_StkConfirmDisplayText()
{
    return session().confirmDisplayText();
}

MecCode MEC_StkInputText(std::uint32_t inputKind, const char* text)
{
    return session().inputText(inputKind, text);
}
