#pragma once

// Bytes from the card in, lines out. Lines end at CR or LF (any run of them,
// so "\r\n\r\n" framing gives no empty lines); the "> " prompt of
// +CMGS/+CMGW, which has no line end, is recognised while a command waits
// for it. A line with NUL, another control character or more than kMaxLine
// bytes is dropped whole and counted; nothing the card sends can crash or
// stall the framer. Pure: the channel feeds it, tests feed it strings.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace at {

class LineFramer {
public:
    static constexpr std::size_t kMaxLine = 4096;

    struct Sink {
        std::function<void(std::string line)> line;
        std::function<void()> prompt;
        // Told of each dropped line when it is dropped, before any later line.
        std::function<void()> dropped = {};
    };

    explicit LineFramer(Sink sink);

    void feed(std::string_view bytes);
    // While set, a line so far consisting of "> " is reported as the prompt.
    void setPromptExpected(bool expected) { promptExpected_ = expected; }
    bool promptExpected() const { return promptExpected_; }
    // Forgets a partial line (after a reopen).
    void reset();

    std::size_t droppedLines() const { return dropped_; }

private:
    void endLine();

    Sink sink_;
    std::string buffer_;
    bool bad_ = false;       // the current line has a control byte
    bool overlong_ = false;  // the current line passed kMaxLine
    bool promptExpected_ = false;
    std::size_t dropped_ = 0;
};

}  // namespace at
