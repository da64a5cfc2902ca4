// Supervising the controller driver processes.

#include "rack/controllers/ControllerRuntimeManager.h"

#include "Common/OutsideText.h"

#include <algorithm>

namespace Virodad
{
ControllerRuntimeManager::ControllerRuntimeManager (Folders f) : folders (std::move (f)) {}

ControllerRuntimeManager::~ControllerRuntimeManager()
{
    // The shell shuts down first; a manager dropped without it still leaves no process behind.
    for (auto& [key, running] : runningDrivers)
        if (running.process != nullptr && running.process->isRunning())
            running.process->kill();
}

void ControllerRuntimeManager::log (const juce::String& message) const
{
    if (logger)
        logger (prefix + message);
}

int64_t ControllerRuntimeManager::now() const { return clock ? clock() : juce::Time::currentTimeMillis(); }

juce::String ControllerRuntimeManager::makeKey (const juce::String& driverId, const juce::String& deviceId)
{
    return driverId + "::" + deviceId;
}

int64_t ControllerRuntimeManager::backoffMs (int earlierFailures) noexcept
{
    return std::min<int64_t> (30000, int64_t (1000) << juce::jlimit (0, 5, earlierFailures));
}

bool ControllerRuntimeManager::isRunning (const juce::String& key) const
{
    const auto it = runningDrivers.find (key);
    return it != runningDrivers.end() && it->second.process != nullptr && it->second.process->isRunning();
}

bool ControllerRuntimeManager::startDriver (const DriverInfo& driver, const juce::String& deviceId,
                                            const juce::String& deviceName, const juce::File& interpreter)
{
    const auto key = makeKey (driver.id, deviceId);
    if (isRunning (key))
        return true;
    if (runningDrivers.count (key) != 0)
        stopDriver (key, "process not running");

    const auto t = now();
    if (auto it = failureRecords.find (key); it != failureRecords.end() && t < it->second.retryAtMs)
    {
        if (t - it->second.lastNoticeMs > 1500)
        {
            log ("cooldown active for driver '" + driver.id + "' device='" + deviceName + "' retryInMs="
                 + juce::String (it->second.retryAtMs - t) + " failures=" + juce::String (it->second.failures));
            it->second.lastNoticeMs = t;
        }
        return false;
    }
    if (runtimeScript == juce::File() || interpreter == juce::File())
        return false;

    folders.logFolder.createDirectory();
    const auto logFile = folders.logFolder.getChildFile (juce::File::createLegalFileName (key.replace ("::", "__").replace ("/", "_")) + ".log");
    // Arguments go to the process one by one: device names and paths never reach a shell.
    juce::StringArray args{interpreter.getFullPathName(), runtimeScript.getFullPathName(),
                           "--driver", driver.folder.getChildFile (driver.scriptPath).getFullPathName(),
                           "--device", deviceName,
                           "--port", juce::String (controlPort),
                           "--log", logFile.getFullPathName()};
    auto process = std::make_unique<juce::ChildProcess>();
    if (!process->start (args, 0))
    {
        log ("could not start driver '" + driver.id + "' with " + interpreter.getFullPathName());
        return false;
    }
    RunningDriver running;
    running.key = key;
    running.driverId = driver.id;
    running.deviceId = deviceId;
    running.commandLine = args.joinIntoString (" ");
    running.deviceName = deviceName;
    running.startedAtMs = t;
    running.logFile = logFile;
    running.process = std::move (process);
    log ("Started driver '" + driver.id + "' device='" + deviceName + "': " + running.commandLine);
    runningDrivers[key] = std::move (running);
    return true;
}

void ControllerRuntimeManager::pollProcesses()
{
    juce::StringArray ended;
    for (const auto& [key, running] : runningDrivers)
        if (running.process == nullptr || !running.process->isRunning())
            ended.add (key);
    for (const auto& key : ended)
        stopDriver (key, "process exited");
}

juce::String ControllerRuntimeManager::readLogTail (const juce::File& file)
{
    constexpr int64_t tailBytes = 65536;
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    const auto size = in.getTotalLength();
    const bool cut = size > tailBytes;
    if (cut)
        in.setPosition (size - tailBytes);
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) std::min<int64_t> (size, tailBytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t start = 0;
    if (cut)
    {
        // Start at a line boundary; a tail without one holds nothing whole.
        while (start < bytes.getSize() && data[start] != '\n')
            ++start;
        if (start == bytes.getSize())
            return {};
        ++start;
    }
    return wellFormedText (data + start, bytes.getSize() - start);
}

juce::String ControllerRuntimeManager::extractCompatLogLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (wellFormedText (text));
    while (!lines.isEmpty() && lines[lines.size() - 1].trim().isEmpty())
        lines.remove (lines.size() - 1);

    std::vector<bool> chosen ((size_t) lines.size(), false);
    int marked = 0;
    for (int i = lines.size() - 1; i >= 0 && marked < 25; --i)
        if (lines[i].startsWith ("[FL-Compat]"))
        {
            chosen[(size_t) i] = true;
            ++marked;
        }
    for (int i = std::max (0, lines.size() - 10); i < lines.size(); ++i)
        chosen[(size_t) i] = true;

    juce::StringArray taken;
    for (int i = 0; i < lines.size(); ++i)
        if (chosen[(size_t) i])
            if (const auto line = lines[i].trimEnd(); line.isNotEmpty())
                taken.add (line);

    juce::StringArray folded;
    for (int i = 0; i < taken.size();)
    {
        int k = 1;
        while (i + k < taken.size() && taken[i + k] == taken[i])
            ++k;
        folded.add (k == 1 ? taken[i] : taken[i] + " (x" + juce::String (k) + ")");
        i += k;
    }
    return folded.joinIntoString (" | ");
}

void ControllerRuntimeManager::stopDriver (const juce::String& key, const juce::String& reason)
{
    const auto it = runningDrivers.find (key);
    if (it == runningDrivers.end())
        return;
    auto& running = it->second;
    const auto t = now();
    const int64_t runtimeMs = running.startedAtMs > 0 && t - running.startedAtMs > 0 ? t - running.startedAtMs : 0;

    juce::String note;
    if (running.process != nullptr)
    {
        if (running.process->isRunning())
            running.process->kill();
        else
            note = "; it had already exited, code " + juce::String ((int) running.process->getExitCode());
        running.process.reset();
    }
    log ("Stopped driver '" + running.driverId + "' (" + reason + note + ")" + " device='" + running.deviceName + "'");

    const auto digest = extractCompatLogLines (readLogTail (running.logFile));

    const bool quick = (reason == "process exited" || reason == "process not running") && runtimeMs >= 1
                       && runtimeMs < quickExitMs;
    if (!quick)
        failureRecords.erase (key);
    else
    {
        auto& record = failureRecords[key];
        const auto wait = backoffMs (record.failures);
        record.failures += 1;
        record.retryAtMs = t + wait;
        record.lastNoticeMs = t;
        log ("Driver '" + running.driverId + "' exited quickly runtimeMs=" + juce::String (runtimeMs)
             + " backoffMs=" + juce::String (wait) + " failures=" + juce::String (record.failures));
    }
    if (digest.isNotEmpty())
        log ("Driver output [" + running.driverId + "]: " + digest.replace ("\r\n", " | ").replace ("\n", " | ").trim());
    runningDrivers.erase (it);
}

void ControllerRuntimeManager::shutdown()
{
    juce::StringArray keys;
    for (const auto& [key, running] : runningDrivers)
        keys.add (key);
    for (const auto& key : keys)
        stopDriver (key, "runtime shutdown");
    runningDrivers.clear();
}
} // namespace Virodad
