#pragma once

typedef struct _XDisplay Display;

namespace Virodad::Platform
{
// The calling thread's own connection to the X server, opened on first use
// and closed when the thread ends; null without a display. Xlib calls on it
// stay on that thread.
Display* threadDisplayConnection();
} // namespace Virodad::Platform
