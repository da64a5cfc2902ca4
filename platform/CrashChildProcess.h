#pragma once

// Starts a helper process from inside a fatal signal's handler, where fork's
// handlers, malloc and locks are off limits: a raw fork system call, then
// execve of the running program's own file with a prepared argument list. The
// helper tells the crashed process it is done with it through a pipe.

namespace Virodad::Platform
{
struct CrashChild
{
    int pid = -1;
    int readyFd = -1; // read end; the helper writes one byte when the crashed process may go
};

// arguments: null-terminated, argument 1 onwards (argument 0 is the program's
// path). "@READY_FD@" in the list is replaced by the number of the descriptor
// the helper writes its byte to. Signal-safe.
CrashChild startCrashChild (const char* const* arguments) noexcept;

// Waits for the helper's byte, at most timeoutMs; false when it ended or
// closed the pipe without writing, or took too long. Closes readyFd. Signal-safe.
bool waitForCrashChild (CrashChild& child, int timeoutMs) noexcept;

// The helper's side: writes the byte and closes the descriptor (a number below 0 is ignored).
void signalCrashedProcess (int readyFd) noexcept;
} // namespace Virodad::Platform
