#pragma once

// Stands in for the system's unload-event trace: the host's own record of the
// plug-in modules it unloaded, so that a call into code that is gone can
// still be named. A ring of the last 64 unloads in static storage.

#include <cstdint>

namespace Virodad::Platform
{
struct UnloadedModule
{
    bool found = false;
    char path[512] = {};
    std::uintptr_t start = 0, end = 0;
    std::uint32_t timeDateStamp = 0; // the file's modification time when it was unloaded
};

// Records where the module that holds addressInside is mapped, just before it
// is unloaded. Does nothing for an address outside every mapped file.
void recordModuleUnload (const void* addressInside) noexcept;

// The latest unloaded module whose span held the address. Signal-safe.
UnloadedModule findUnloadedModule (std::uintptr_t address) noexcept;
} // namespace Virodad::Platform
