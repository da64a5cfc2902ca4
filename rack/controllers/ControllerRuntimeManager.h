#pragma once

// Runs controller scripts: finds the driver folders (the installation's
// "Controllers" beside the program and the user's Documents/"Virodad"/
// "Controllers"), reads each "device_*.py" header, matches drivers to MIDI
// devices, runs one Python process per driver and device, and on a stop
// digests the tail of the driver's log into one line. A driver that exits
// soon after its start waits 1, 2, 4, 8, 16 and then 30 s before the next
// start. Message thread only; every outcome is a "[Controllers] " log line.

#include "Common/ConfiguredMidiPort.h"
#include "Common/DetachedChild.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Virodad
{
class ControllerRuntimeManager
{
public:
    struct DriverInfo
    {
        juce::String id;   // "<folder>/<script without extension>"
        juce::String name; // the header's name, as written
        juce::File folder; // a direct sub-folder of root
        juce::File root;
        juce::String scriptPath; // relative to folder, with "/"
        juce::StringArray tokens;    // lower-case match words
        juce::StringArray vendorIds; // lower-case USB vendor ids
        bool inUserFolder = false;   // found in the user-writable scripts folder
    };

    struct RunningDriver
    {
        juce::String key, driverId, deviceId, commandLine, deviceName;
        int64_t startedAtMs = 0;
        juce::File logFile;
        std::unique_ptr<DetachedChild> process;
    };

    struct FailureRecord
    {
        int32_t failures = 0;
        int64_t retryAtMs = 0;
        int64_t lastNoticeMs = 0;
    };

    // Where the folders are; tests point them into a temporary tree.
    struct Folders
    {
        juce::Array<juce::File> appFolders; // the installation's "Controllers" folders, in order
        juce::File userFolder;              // Documents/"Virodad"/"Controllers"
        juce::File logFolder;               // Documents/"Virodad"/"ControllerLogs"
        static Folders standard();
    };

    static constexpr const char* prefix = "[Controllers] ";
    static constexpr int quickExitMs = 8000;

    explicit ControllerRuntimeManager (Folders folders = Folders::standard());
    ~ControllerRuntimeManager();

    std::function<void (const juce::String&)> logger;
    void setControlPort (int port) noexcept { controlPort = juce::jlimit (1025, 65535, port); }
    int getControlPort() const noexcept { return controlPort; }
    // The control server's token for local clients; each driver started
    // later finds it in its environment (never on its command line or in a log).
    void setControlToken (const juce::String& token) { controlToken = token; }

    // Discovery runs once, at the first call; later calls return what it found.
    const std::vector<DriverInfo>& getDrivers();
    const juce::File& getRuntimeScript() const noexcept { return runtimeScript; }

    static std::vector<DriverInfo> scanDriverFolder (const juce::Array<juce::File>& roots, const juce::File& userFolder,
                                                     const std::function<void (const juce::String&)>& log);

    // The driver for a device: the one chosen for it by id (a user-folder
    // driver only this way, logged), else the first driver beside the program
    // one of whose tokens is in the device name and, when it lists vendor
    // ids, one of them in the identifier.
    const DriverInfo* matchDriver (const juce::String& deviceName, const juce::String& deviceIdentifier,
                                   const juce::String& chosenDriverId);

    static juce::String makeKey (const juce::String& driverId, const juce::String& deviceId);

    // One driver per opened input the system still offers; running pairs no
    // longer wanted stop ("device no longer opened/matched"), and so do the
    // cooldowns of pairs no longer wanted.
    void matchDriversToDevices (const std::vector<ConfiguredMidiPort>& openedInputs);
    // Starts the pair unless it runs, or is cooling down after quick exits.
    bool ensureDriverRunning (const DriverInfo& driver, const juce::String& deviceId, const juce::String& deviceName);
    bool isRunning (const juce::String& key) const;
    // Stops the pairs whose process has ended ("process exited").
    void reapExitedDrivers();
    void stopDriver (const juce::String& key, const juce::String& reason);
    void shutdown();

    static juce::String extractCompatLogLines (const juce::String& text);
    // The last 64 KiB of a log from a line boundary; empty when unreadable.
    static juce::String readLogTail (const juce::File& file);
    // 1000 ms doubled per earlier quick exit, at most 30000.
    static int64_t backoffMs (int earlierFailures) noexcept;

    const std::map<juce::String, RunningDriver>& getRunningDrivers() const noexcept { return runningDrivers; }
    const std::map<juce::String, FailureRecord>& getFailureRecords() const noexcept { return failureRecords; }
    std::function<int64_t()> clock; // wall-clock ms; tests step it
    // The MIDI inputs the system offers now, (identifier, name); JUCE's list unless a test sets one.
    std::function<std::vector<std::pair<juce::String, juce::String>>()> availableInputs;
    // The interpreter drivers run on; the platform's search unless a test sets one.
    std::function<juce::File()> findInterpreter;

private:
    void log (const juce::String& message) const;
    std::vector<DriverInfo> discoverDrivers();
    int64_t now() const;

    Folders folders;
    int controlPort = 5555;
    juce::String controlToken;
    std::map<juce::String, RunningDriver> runningDrivers;
    std::map<juce::String, FailureRecord> failureRecords;
    std::vector<DriverInfo> cachedDrivers;
    bool discovered = false;
    juce::File runtimeScript;
};

// The "name" and "supportedHardwareIds" of a driver script's header: "#"
// lines at the top, at most 30.
struct DriverScriptHeader
{
    juce::String name, supportedHardwareIds;
};
DriverScriptHeader readDriverScriptHeader (const juce::File& script);
DriverScriptHeader parseDriverScriptHeader (const juce::String& text);
} // namespace Virodad
