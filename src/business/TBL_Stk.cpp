/*
 * Hands each toolkit call to the card thread through askCard, with the StkCalls function pointer
 * and the call's arguments captured by value in the closure, so the closure needs nothing of this
 * object once it is queued. The free forwarders reach the root's TBL_Stk through withToolkit,
 * which either runs the call on it or, with no root yet or any more, answers `done` with
 * RootNotCreated.
 */
#include "business/TBL_Stk.h"

#include "business/TBL_base.h"
#include "device/MecApi.h"

StkCalls mecStkCalls()
{
    return {&MEC_SetStkMainMenu, &MEC_SelectStkMainMenu, &MEC_SelectStkSubMenu,
            &MEC_SetStkMenuBack, &MEC_StkConfirmDisplayText, &MEC_StkInputText};
}

void TBL_Stk::SetStkMainMenu(QObject* receiver, CardDone<> done) const
{
    askCard(receiver, [call = calls_.setMainMenu] { return call(); }, std::move(done));
}

void TBL_Stk::SelectStkMainMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done) const
{
    askCard(receiver, [call = calls_.selectMainMenu, itemId] { return call(itemId); }, std::move(done));
}

void TBL_Stk::SelectStkSubMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done) const
{
    askCard(receiver, [call = calls_.selectSubMenu, itemId] { return call(itemId); }, std::move(done));
}

void TBL_Stk::SetStkMenuBack(QObject* receiver, std::uint32_t oneLevel, CardDone<> done) const
{
    askCard(receiver, [call = calls_.menuBack, oneLevel] { return call(oneLevel); }, std::move(done));
}

void TBL_Stk::StkConfirmDisplayText(QObject* receiver, CardDone<> done) const
{
    askCard(receiver, [call = calls_.confirmDisplayText] { return call(); }, std::move(done));
}

void TBL_Stk::StkInputText(QObject* receiver, std::uint32_t inputKind, const std::string& text, CardDone<> done) const
{
    // `text` is copied into the closure, so the caller's string may be gone when the card thread
    // runs the call; c_str() is taken only there.
    askCard(receiver, [call = calls_.inputText, inputKind, text] { return call(inputKind, text.c_str()); },
            std::move(done));
}

namespace {

// Runs `call` on the root's toolkit object; without a root, a set `done` hears RootNotCreated at
// once and nothing is asked of the card.
template <class Call>
void withToolkit(CardDone<>& done, Call call)
{
    if (TBL_base* root = businessRoot()) {
        call(root->stk());
        return;
    }
    if (done)
        done(bl::RootNotCreated);
}

}  // namespace

void stkSetMainMenu(QObject* receiver, CardDone<> done)
{
    // `done` is captured by reference and moved only inside the lambda, so withToolkit can still
    // answer it when there is no root.
    withToolkit(done, [&](const TBL_Stk& stk) { stk.SetStkMainMenu(receiver, std::move(done)); });
}

void stkSelectMainMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done)
{
    withToolkit(done, [&](const TBL_Stk& stk) { stk.SelectStkMainMenu(receiver, itemId, std::move(done)); });
}

void stkSelectSubMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done)
{
    withToolkit(done, [&](const TBL_Stk& stk) { stk.SelectStkSubMenu(receiver, itemId, std::move(done)); });
}

void stkMenuBack(QObject* receiver, std::uint32_t oneLevel, CardDone<> done)
{
    withToolkit(done, [&](const TBL_Stk& stk) { stk.SetStkMenuBack(receiver, oneLevel, std::move(done)); });
}

void stkConfirmDisplayText(QObject* receiver, CardDone<> done)
{
    withToolkit(done, [&](const TBL_Stk& stk) { stk.StkConfirmDisplayText(receiver, std::move(done)); });
}

void stkInputText(QObject* receiver, std::uint32_t inputKind, const std::string& text, CardDone<> done)
{
    withToolkit(done, [&](const TBL_Stk& stk) { stk.StkInputText(receiver, inputKind, text, std::move(done)); });
}
