#pragma once

#include <functional>

// Whether a key is physically down now. The window system answers; a test on
// a display that cannot hold keys installs its own answer. Message thread.
namespace Virodad::HeldKeys
{
bool isDown (int keyCode);
// An empty probe gives the question back to the window system.
void setProbeForTesting (std::function<bool (int keyCode)> probe);
} // namespace Virodad::HeldKeys
