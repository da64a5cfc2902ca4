/*
 * Keeps a small JSON marker in a storage folder that names the process using it, and asks the
 * system whether that process still exists. Reading and writing share one path helper, so both use
 * the same file. A loaded session is a snapshot of the marker, while the check for a lost run asks
 * about the process at the moment of the call.
 */
#include "shell/ops/StorageSession.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace Virodad
{
juce::File StorageSession::markerOf (const juce::File& storageFolder)
{
    return storageFolder.getChildFile (markerName);
}

std::optional<StorageSession> StorageSession::read (const juce::File& storageFolder)
{
    const auto marker = markerOf (storageFolder);
    if (!marker.existsAsFile() || marker.getSize() > 64 * 1024)
        return std::nullopt;
    juce::var parsed;
    if (parseJsonSafely (readTextFile (marker), parsed).failed() || !parsed.isObject())
        return std::nullopt;
    StorageSession session;
    const auto pid = parsed.getProperty ("pid", 0);
    // A missing or non-integer pid becomes 0, and so does a negative one such as -5.
    session.processId = pid.isInt() || pid.isInt64() ? (int) juce::jlimit<juce::int64> (0, 1 << 30, (juce::int64) pid) : 0;
    session.running = (bool) parsed.getProperty ("running", false);
    session.projectPath = parsed.getProperty ("project", {}).toString();
    return session;
}

bool StorageSession::write (const juce::File& storageFolder) const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("pid", processId);
    object->setProperty ("running", running);
    object->setProperty ("project", projectPath);
    return markerOf (storageFolder).replaceWithText (juce::JSON::toString (juce::var (object), true));
}

StorageSession StorageSession::current (const juce::String& projectPath)
{
    return {(int) ::getpid(), true, projectPath};
}

bool StorageSession::wasInterrupted() const
{
    // Zero must not reach kill, where it means the caller's own process group.
    if (!running || processId <= 0)
        return false;
    if (processId == (int) ::getpid())
        return false;
    // EPERM: a process of that id lives (someone else's): not gone.
    return ::kill ((pid_t) processId, 0) != 0 && errno == ESRCH;
}
} // namespace Virodad
