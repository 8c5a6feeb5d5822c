#pragma once

// A serial port opened the way a modem wants it: termios raw, 115200 8N1,
// no flow control, O_NOCTTY | O_NONBLOCK. Works on /dev/ttyUSB*,
// /dev/ttyACM* and on a pseudo-terminal's slave. No thread; AtChannel
// reads it.

#include <chrono>
#include <string>
#include <string_view>

namespace at {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Writes every byte, waiting for the port while it is full, at most
    // `limit` in all. False on an error or when the limit passed.
    bool writeAll(std::string_view bytes, std::chrono::milliseconds limit, std::string* error = nullptr);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace at
