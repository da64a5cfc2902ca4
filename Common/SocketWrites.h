#pragma once

#include <juce_core/juce_core.h>

// Writes all of a buffer to a connected socket. A socket that was read
// without blocking is left non-blocking by JUCE, so one send may take only
// what fits in the socket's buffer; this waits for room and sends the rest.
// False when the peer is gone or no room came within the time-out.
namespace Virodad
{
bool writeWholeToSocket (juce::StreamingSocket& socket, const void* data, size_t size, int timeoutMs = 5000);
bool writeWholeToSocket (juce::StreamingSocket& socket, const juce::String& text, int timeoutMs = 5000);
} // namespace Virodad
