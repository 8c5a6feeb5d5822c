#pragma once

#include <QPixmap>

enum class LogoKind { Small, Large };

// The logo pictures, loaded from the run folder each time a window asks; a
// missing or unreadable file gives an empty picture and no message.
QPixmap loadLogo(LogoKind kind);
