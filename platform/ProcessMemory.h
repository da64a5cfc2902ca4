#pragma once

// The process's resident memory (the working set of the Windows build).
namespace Virodad
{
// Megabytes; 0 when it cannot be read.
double processWorkingSetMb();
} // namespace Virodad
