/*
 * Sends a buffer in a loop of waiting for room, writing a chunk and advancing past what was taken.
 * The time-out applies to each wait anew, not to the whole transfer.
 */
#include "Common/SocketWrites.h"

namespace Virodad
{
bool writeWholeToSocket (juce::StreamingSocket& socket, const void* data, size_t size, int timeoutMs)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        if (socket.waitUntilReady (false, timeoutMs) != 1)
            return false;
        // At most 1 MiB a call, which also keeps the size within int.
        const int n = socket.write (bytes, (int) juce::jmin (size, (size_t) 1 << 20));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= (size_t) n;
    }
    return true;
}

bool writeWholeToSocket (juce::StreamingSocket& socket, const juce::String& text, int timeoutMs)
{
    return writeWholeToSocket (socket, text.toRawUTF8(), text.getNumBytesAsUTF8(), timeoutMs);
}
} // namespace Virodad
