// Supervising the controller driver processes.

#include "rack/controllers/ControllerRuntimeManager.h"

#include "Common/OutsideText.h"
#include "platform/PythonPath.h"
#include "rack/controllers/ControllerDriverCommandLine.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <set>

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

bool ControllerRuntimeManager::ensureDriverRunning (const DriverInfo& driver, const juce::String& deviceId,
                                                    const juce::String& deviceName)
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
    if (runtimeScript == juce::File())
        return false;

    folders.logFolder.createDirectory();
    const auto logFile = folders.logFolder.getChildFile (driverLogFileName (driver.id, deviceName));
    const auto interpreter = findInterpreter ? findInterpreter() : Platform::findPythonInterpreter();
    const auto args = buildDriverCommandLine (runtimeScript, driver, controlPort, deviceId, deviceName, logFile, interpreter);
    const auto commandLine = describeDriverCommandLine (args);
    auto process = std::make_unique<DetachedChild>();
    // A fork succeeds even when the program cannot run, so a missing interpreter is caught here.
    if (args.isEmpty() || !interpreter.existsAsFile() || !process->start (args, buildDriverEnvironment (controlToken)))
    {
        log ("Failed to start driver '" + driver.name + "' for device '" + deviceName + "' with command: "
             + (args.isEmpty() ? juce::String ("(no interpreter, or the script is outside its folder)") : commandLine));
        return false;
    }
    // The cooldown record stays until a long run or another stop ends it, so quick exits keep backing off.
    RunningDriver running;
    running.key = key;
    running.driverId = driver.id;
    running.deviceId = deviceId;
    running.commandLine = commandLine;
    running.deviceName = deviceName;
    running.startedAtMs = t;
    running.logFile = logFile;
    running.process = std::move (process);
    log ("Started driver '" + driver.name + "' for MIDI device '" + deviceName + "' (its log: " + logFile.getFullPathName()
         + ")");
    runningDrivers[key] = std::move (running);
    return true;
}

void ControllerRuntimeManager::reapExitedDrivers()
{
    juce::StringArray ended;
    for (const auto& [key, running] : runningDrivers)
        if (running.process == nullptr || !running.process->isRunning())
            ended.add (key);
    for (const auto& key : ended)
        stopDriver (key, "process exited");
}

void ControllerRuntimeManager::matchDriversToDevices (const std::vector<ConfiguredMidiPort>& openedInputs)
{
    reapExitedDrivers();
    getDrivers();
    std::vector<std::pair<juce::String, juce::String>> offered;
    if (availableInputs)
        offered = availableInputs();
    else
        for (const auto& info : juce::MidiInput::getAvailableDevices())
            offered.emplace_back (info.identifier, info.name);

    std::set<juce::String> wanted;
    for (const auto& input : openedInputs)
    {
        if (!input.enabled || input.id.isEmpty())
            continue;
        const auto system = std::find_if (offered.begin(), offered.end(), [&] (const auto& d) { return d.first == input.id; });
        if (system == offered.end())
        {
            log ("opened input not currently available: id=" + input.id + " name=" + input.name);
            continue;
        }
        const auto deviceName = system->second.isNotEmpty() ? system->second : input.name;
        const auto* driver = matchDriver (deviceName, input.id, input.driver);
        if (driver == nullptr)
        {
            if (input.driver.isNotEmpty())
                log ("driver not found: id=" + input.driver + " for device=" + deviceName);
            continue;
        }
        wanted.insert (makeKey (driver->id, input.id));
        log ("matched driver: id=" + driver->id + " device=" + deviceName + (input.driver.isEmpty() ? " (auto)" : ""));
        ensureDriverRunning (*driver, input.id, deviceName);
    }

    juce::StringArray unwanted;
    for (const auto& [key, running] : runningDrivers)
        if (wanted.count (key) == 0)
            unwanted.add (key);
    for (const auto& key : unwanted)
        stopDriver (key, "device no longer opened/matched");
    for (auto it = failureRecords.begin(); it != failureRecords.end();)
        it = wanted.count (it->first) == 0 ? failureRecords.erase (it) : std::next (it);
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
            note = "; it had already exited, code " + juce::String (running.process->exitCode());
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
