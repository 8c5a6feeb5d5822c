#pragma once

#include <cstdint>
#include <string_view>

// Result codes of the device-control library. The 73xx codes are the ones
// the windows tell apart; every other failure is shown as a plain failure.
namespace mec {
constexpr std::uint16_t Ok = 0;
constexpr std::uint16_t Failed = 1;          // the card answered ERROR
constexpr std::uint16_t Timeout = 2;         // no answer in time
constexpr std::uint16_t NoCard = 3;          // not started, or the card is gone
constexpr std::uint16_t NotSupported = 4;
constexpr std::uint16_t BadArgument = 5;     // refused before anything was sent
// The network or the card refused a supplementary-service request
// (forwarding, barring, call waiting, number presentation), a wrong barring
// password included.
constexpr std::uint16_t ServiceRefused = 7;
constexpr std::uint16_t NoRecord = 13;
constexpr std::uint16_t StorageFull = 20;       // the storage has no free place
constexpr std::uint16_t PcStoreDamaged = 21;    // the PC database cannot be read: damaged, or not ours
constexpr std::uint16_t PcStoreWriteFailed = 22; // the PC database could not be written (disk full, I/O); nothing changed
constexpr std::uint16_t SendRefused = 23;       // the network or the card refused to send the message
constexpr std::uint16_t WrongPassword = 7305;
constexpr std::uint16_t Blocked = 7306;
constexpr std::uint16_t NoSim = 7307;
constexpr std::uint16_t SimBusy = 7308;
constexpr std::uint16_t PukFailed = 7309;
constexpr std::uint16_t Muted = 7312;
constexpr std::uint16_t NotMuted = 7313;

// The code for a +CME ERROR value of 3GPP TS 27.007.
std::uint16_t fromCmeError(int cme);
// The code for a +CMS ERROR value of 3GPP TS 27.005 (3.2.5); values below
// 256 are the network's causes (TS 24.011, TS 23.040).
std::uint16_t fromCmsError(int cms);
// The code for a plain ERROR from a card that gives no error numbers, by
// the command it answered ("AT+CPIN?").
std::uint16_t fromPlainError(std::string_view command);
} // namespace mec
