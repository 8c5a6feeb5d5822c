#include "device/at/LineFramer.h"

#include <utility>

namespace at {

LineFramer::LineFramer(Sink sink) : sink_(std::move(sink)) {}

void LineFramer::reset()
{
    buffer_.clear();
    bad_ = false;
    overlong_ = false;
}

void LineFramer::endLine()
{
    if (bad_ || overlong_) {
        ++dropped_;
        if (sink_.dropped)
            sink_.dropped();
    } else if (!buffer_.empty()) {
        std::string line;
        line.swap(buffer_);
        if (promptExpected_ && line == ">") {
            // A prompt without its blank, followed by a line end.
            if (sink_.prompt)
                sink_.prompt();
        } else if (sink_.line) {
            sink_.line(std::move(line));
        }
    }
    reset();
}

void LineFramer::feed(std::string_view bytes)
{
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n') {
            endLine();
            continue;
        }
        if (overlong_)
            continue;
        // NUL, other control bytes and DEL never belong in an answer line:
        // line noise, a baud-rate mismatch, or a modem that echoes Ctrl-Z.
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            bad_ = true;
            buffer_.clear();
            continue;
        }
        if (bad_)
            continue;
        if (buffer_.size() >= kMaxLine) {
            overlong_ = true;
            buffer_.clear();
            buffer_.shrink_to_fit();
            continue;
        }
        buffer_.push_back(ch);
        if (promptExpected_ && buffer_.size() == 2 && buffer_[0] == '>' && buffer_[1] == ' ') {
            buffer_.clear();
            if (sink_.prompt)
                sink_.prompt();
        }
    }
}

}  // namespace at
