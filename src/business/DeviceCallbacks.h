#pragma once

#include <cstdint>
#include <string>

// What the device-control library's callbacks do: copy their arguments into
// blocks and post them to the application window. They run on the library's
// thread and never touch a window.
void onMeStateChanged(std::uint8_t eventType);
void onZdonNotify(const void* zdonRecord);
void onZpasNotify(const char* networkType);
void onSmsArriveNew(std::uint8_t storage, std::uint32_t index);
void onSmsSendReportArrive(std::uint8_t result, const char* number, const char* time);
void onSmsArriveClass0(const char* number, const char* text);
void onCallCallComing(const char* number);

// The service provider name and the roaming flag, written by the main
// thread and read by the ZdonNotify callback on the library's thread.
void SetSpnText(const std::string& spn);
std::string SpnText();
void SetRoaming(bool roaming);
bool Roaming();
