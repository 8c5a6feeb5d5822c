#pragma once

// What an AT trace may show of the traffic: the codes the user types (PIN,
// PUK, unlock codes, lock passwords) masked wherever they appear, the card's
// echo included, and every line cut to a readable length. Pure: the device
// library's trace feeds it bytes and logs what comes out.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace at {

// The line with the code arguments of +CPIN= (all of them), +CPIN2=,
// +CPWD= (old and new password), +CLCK= (the password, third) and +CGAUTH=
// (the password, fourth) replaced
// by ****, quoted or not, also when the line ends inside one. Everything
// else stays: +CPIN? and +CPINR answers carry no code, and the text typed
// at a "> " prompt is a PDU.
std::string maskSecrets(std::string_view line);

// Bytes of one direction in, trace lines out. A line ends at CR or LF (empty
// lines are skipped), at Ctrl-Z or Esc (shown as <Ctrl-Z>, <Esc>), and the
// "> " prompt stands alone. Only the first kMaxShown bytes of a line are
// kept and shown, with the count of the rest; other control bytes and
// bytes above 0x7E are shown as \xHH.
class TraceLines {
public:
    static constexpr std::size_t kMaxShown = 400;
    using Emit = std::function<void(const std::string& line)>;

    void feed(std::string_view bytes, const Emit& emit);

private:
    void flush(const Emit& emit, std::string_view ending = {});

    std::string kept_;
    std::size_t cut_ = 0;  // bytes of the line beyond kMaxShown
};

}  // namespace at
