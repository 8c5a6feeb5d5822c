#pragma once

// The shape of the adapters' requests to the card: the operation runs on
// the card thread and returns its code with its outputs, the completion
// gets them on the window thread.
//
//     void MecCardDevice::getCsq(CardDone<int> done)
//     {
//         askCard(&context_, [] { int level = 0; return std::tuple{MEC_GetCsq(&level), level}; },
//                 std::move(done));
//     }

#include "business/CardClient.h"
#include "device/MecApi.h"

#include <functional>
#include <tuple>
#include <utility>

// A completion: the library's code, then the operation's outputs (valid
// only with code 0).
template <class... Outputs>
using CardDone = std::function<void(MecCode, Outputs...)>;

// `operation` returns std::tuple<MecCode, Outputs...>.
template <class Operation, class... Outputs>
CardClient::Ticket askCard(QObject* receiver, Operation operation, CardDone<Outputs...> done)
{
    return cardClient().request(receiver, std::move(operation), [done = std::move(done)](auto result) {
        if (done)
            std::apply(done, std::move(result));
    });
}

// An operation with a code only.
template <class Operation>
CardClient::Ticket askCard(QObject* receiver, Operation operation, CardDone<> done)
{
    return cardClient().request(receiver, [operation = std::move(operation)]() mutable { return operation(); },
                                [done = std::move(done)](MecCode code) {
                                    if (done)
                                        done(code);
                                });
}
