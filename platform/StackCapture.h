#pragma once

// Stands in for DbgHelp stack walks and Toolhelp32 thread lists: backtrace()
// for the calling thread, a capture signal sent to each other thread (listed
// in /proc/self/task) for theirs, and module spans read from /proc/self/maps.
// Everything marked signal-safe may run inside a fatal signal's handler.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Virodad::Platform
{
constexpr int maxStackFrames = 64;
constexpr int maxOtherThreadFrames = 32; // another thread's stack is cut shorter than the own walk

struct ThreadStack
{
    int threadId = 0;
    int count = 0; // 0: the thread answered with no frames; at most maxOtherThreadFrames
    void* frames[maxStackFrames];
};

// Loads the unwinder and installs the capture handler; call once early, outside any signal handler.
void prepareStackCapture() noexcept;

// The kernel's id of the calling thread. Signal-safe.
int currentThreadId() noexcept;

// The calling thread's return addresses, newest first, skipping `skip` frames. Signal-safe once prepared.
int captureOwnStack (void** frames, int maxFrames, int skip) noexcept;

// The stacks of every other thread of the process except skipThreadId and the
// caller, one thread at a time; a thread that does not answer within 500 ms is
// left out. Returns how many were written to out. Signal-safe. Captures are
// serialised: a second caller waits up to 2 s, then gets 0 with busy set.
// When the thread list cannot be read, listError is its errno (else 0) and 0 is returned.
int captureOtherThreadStacks (int skipThreadId, ThreadStack* out, int maxThreads, bool& busy, int& listError) noexcept;

// The folder the thread list is read from ("/proc/self/task"); nullptr puts that back.
// Tests point it at a folder that cannot be opened.
void setThreadListFolder (const char* folder) noexcept;

struct ModuleSpan
{
    char path[512];
    std::uintptr_t base = 0;         // start of the module's first mapping
    std::uintptr_t end = 0;          // end of its last mapping
    std::uint32_t timeDateStamp = 0; // the file's modification time, seconds since 1970 (0 unknown)
    bool found = false;
};

// The mapped file that holds the address, from /proc/self/maps. Signal-safe.
ModuleSpan findModuleFor (std::uintptr_t address) noexcept;

// How many of the frames to list: up to and including the first that lies in
// no mapped file (code made at run time, where a walk cannot go on), or all
// of them; `stopped` tells whether such a frame ended the list. Signal-safe.
int framesBeforeGeneratedCode (void* const* frames, int count, bool& stopped) noexcept;

// One mapped file: from the start of its first mapping to the end of its last.
struct MappedModule
{
    const char* path = nullptr; // valid during the visit only
    std::uintptr_t start = 0, end = 0;
};

// Visits every file mapped into the process, in address order, from
// /proc/self/maps; stops when visit returns false. Signal-safe.
void forEachMappedModule (bool (*visit) (void* context, const MappedModule& module), void* context) noexcept;

// "  TID <id> : <name>" per thread and the count line, from /proc/self/task.
juce::String listProcessThreads();
} // namespace Virodad::Platform
