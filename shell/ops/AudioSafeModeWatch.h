#pragma once

// Ends audio safe mode (a previous run died inside a device open) once a
// device really is open: the flag clears, the leftover marker goes and one
// log line says so. The shell's device-change handler calls it. Message thread.

namespace Virodad
{
class AudioSafeModeWatch final
{
public:
    // A change of the device manager: whether a device is open now.
    void deviceChanged (bool deviceOpen);
};
} // namespace Virodad
