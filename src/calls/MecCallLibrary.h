#pragma once

#include "calls/CallLibrary.h"

#include <QObject>

// The call operations of the device-control library through the card
// client. Completions of a library that is gone are dropped, and its
// requests not yet begun are not run: the call window owns it.
class MecCallLibrary final : public CallLibrary {
public:
    void dial(const std::string& number, CardDone<> done) override;
    void answer(CardDone<std::uint8_t> done) override;
    void hangup(CardDone<> done) override;
    void atdAbort(CardDone<> done) override;
    void sendChld(std::int32_t code, CardDone<> done) override;
    void callList(CardDone<MEC_CALL_LIST> done) override;
    void checkEarphone(CardDone<std::uint8_t> done) override;
    void emergencyList(CardDone<EmergencyListBytes> done) override;
    void setDtmf(char tone, CardDone<> done) override;
    void readEarphoneVolume(CardDone<std::int32_t> done) override;
    void setEarphoneVolume(std::int32_t position, CardDone<> done) override;
    void setMicrophoneVolume(std::int32_t position, CardDone<> done) override;
    void micMuteState(CardDone<> done) override;
    void setMicMute(bool mute, CardDone<> done) override;

private:
    QObject context_;  // the completions' receiver: gone with the library
};
