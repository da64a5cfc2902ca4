#pragma once

// The process's resident memory (the working set of the Windows build) and
// the processor time it used (the Windows build's process times).
namespace Virodad
{
// Megabytes; 0 when it cannot be read.
double processWorkingSetMb();
// User plus kernel time of all the process's threads so far, in seconds;
// negative when it cannot be read.
double processCpuSeconds();
} // namespace Virodad
