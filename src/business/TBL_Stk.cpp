#include "business/TBL_Stk.h"

#include "business/TBL_base.h"
#include "device/MecApi.h"

StkCalls mecStkCalls()
{
    return {&MEC_SetStkMainMenu, &MEC_SelectStkMainMenu, &MEC_SelectStkSubMenu,
            &MEC_SetStkMenuBack, &MEC_StkConfirmDisplayText, &MEC_StkInputText};
}

namespace {

template <class Call>
std::uint16_t withToolkit(Call call)
{
    TBL_base* root = businessRoot();
    return root ? call(root->stk()) : bl::RootNotCreated;
}

}  // namespace

std::uint16_t stkSetMainMenu()
{
    return withToolkit([](const TBL_Stk& stk) { return stk.SetStkMainMenu(); });
}

std::uint16_t stkSelectMainMenu(std::uint32_t itemId)
{
    return withToolkit([&](const TBL_Stk& stk) { return stk.SelectStkMainMenu(itemId); });
}

std::uint16_t stkSelectSubMenu(std::uint32_t itemId)
{
    return withToolkit([&](const TBL_Stk& stk) { return stk.SelectStkSubMenu(itemId); });
}

std::uint16_t stkMenuBack(std::uint32_t oneLevel)
{
    return withToolkit([&](const TBL_Stk& stk) { return stk.SetStkMenuBack(oneLevel); });
}

std::uint16_t stkConfirmDisplayText()
{
    return withToolkit([](const TBL_Stk& stk) { return stk.StkConfirmDisplayText(); });
}

std::uint16_t stkInputText(std::uint32_t inputKind, const char* text)
{
    return withToolkit([&](const TBL_Stk& stk) { return stk.StkInputText(inputKind, text); });
}
