#pragma once

namespace VirodadTest
{
// Sends one X event to a window of this program from a connection of its own,
// as the server would deliver it, and waits until the server has taken it
// (it then sits unread on the program's own connection). False without a
// display. The window is a peer's native handle.
bool postXKeyPressTo (void* window);
bool postXExposeTo (void* window);
} // namespace VirodadTest
