#pragma once

#include "app/SoundPlayer.h"

#include <memory>

// The event sounds through Qt Multimedia; with no audio device a sound that
// cannot play falls back to the desktop's beep.
std::unique_ptr<SoundOutput> makeDesktopSoundOutput();
