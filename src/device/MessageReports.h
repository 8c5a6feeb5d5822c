#pragma once

#include "device/at/AtTypes.h"

#include <cstdint>
#include <string>

class DeviceLibrary;

// Turns what the card says by itself about messages into the library's
// callbacks: +CMTI (a message filed) into SmsArriveNew, a class 0 message
// into SmsArriveClass0, +CDS/+CDSI (a delivery report) into
// SmsSendReportArrive. A message the card hands over without filing it
// (+CMT) is filed on the PC, so that it is never lost. With the save
// location "PC" every arriving message moves from the card to the PC.
// Runs on the engine's event thread.
class MessageReports {
public:
    explicit MessageReports(DeviceLibrary& library) : library_(library) {}
    void install();

private:
    void filed(const at::Urc& urc);
    void pushed(const at::Urc& urc);
    void reportPushed(const at::Urc& urc);
    void reportFiled(const at::Urc& urc);
    void announce(std::uint8_t storage, std::uint16_t index);
    void flash(const std::string& number, const std::string& text);
    void report(int status, const std::string& number, const std::string& time);

    DeviceLibrary& library_;
};
