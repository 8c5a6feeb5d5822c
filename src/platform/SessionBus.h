#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

// The desktop's session bus, used only when one exists. Without an address
// and without the user's bus socket, the D-Bus library would start a bus of
// its own on the X display (dbus-launch --autolaunch) at the first use by
// Qt (the tray, the theme), and that bus outlives the program: one more
// dbus-daemon at every start.
namespace SessionBus {

// The address to set before anything opens the session bus, or nothing when
// the environment already leads to a bus: "disabled:" when no bus exists,
// which makes every use fail at once instead of launching one.
std::optional<QByteArray> addressOverride(const QProcessEnvironment& env);

// Sets the override in this process's environment; called before the
// application object exists.
void neverAutolaunch();

} // namespace SessionBus
