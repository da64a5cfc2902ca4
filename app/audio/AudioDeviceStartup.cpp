/*
 * Brings up audio at launch in steps that each log themselves, so the last line written before a
 * hang or crash shows where it happened. startAudioDevice creates the manager and reads the crash
 * marker, then takes one of two paths: the test device, or registering the real device types and
 * opening the default output. Each open of a real device is bracketed by writing and deleting the
 * marker, which the next launch reads to decide on safe mode. restoreSavedDeviceSetup relies on
 * the safe mode flag and the fake audio flag that startAudioDevice sets, so it has to run after
 * it.
 */
#include "app/audio/AudioDeviceStartup.h"

#include "Common/AppLog.h"
#include "Common/CrashBreadcrumbs.h"
#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "platform/AudioDeviceTypes.h"

#include <thread>

namespace Virodad
{
namespace
{
void step (const juce::String& breadcrumb) { CrashReporter::addBreadcrumb ("startup: " + breadcrumb); }

// Lists one module per line and flags those outside /usr/lib/ and /lib/, ignoring case. For
// example /usr/lib/libasound.so is only indented, while /usr/local/lib/libx.so gets the '>>' mark.
// The mark is about location alone and says nothing about what the module does.
juce::String loadedModulesText()
{
    juce::String text;
    int count = 0;
    for (const auto& path : platform::loadedModulePaths())
    {
        text << (path.startsWithIgnoreCase ("/usr/lib/") || path.startsWithIgnoreCase ("/lib/") ? "    " : "  >>")
             << path << "\n";
        ++count;
    }
    return text + "  (" + juce::String (count) + " module(s) loaded; '>>' = non-system, inspect these)\n";
}

// Checks that the process can start a thread at all before any driver is asked to. A failure is
// only logged and start-up goes on; if the create or join hangs, the START line stays without its
// OK line.
void probeThreadCreation()
{
    step ("thread-creation probe");
    AppLog::write ("[STARTUP] thread-creation probe START (spawning a trivial std::thread)...");
    try
    {
        std::thread probe ([] {});
        // The join is required: destroying a std::thread that is still joinable ends the process
        // through std::terminate.
        probe.join();
        AppLog::write ("[STARTUP] thread-creation probe OK (create + join succeeded)");
    }
    catch (const std::exception& e)
    {
        AppLog::write ("[STARTUP] thread-creation probe threw std::exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        AppLog::write ("[STARTUP] thread-creation probe threw unknown exception");
    }
}
} // namespace

void addAudioDeviceTypeInstrumented (juce::AudioDeviceManager& manager, const juce::String& label,
                                     juce::AudioIODeviceType* type)
{
    if (type == nullptr)
    {
        AppLog::write ("[STARTUP] device type '" + label + "' - not available in this build (null)");
        return;
    }
    // The name is copied now and reused in the log lines that follow, so they need no further call
    // into the type.
    const auto name = type->getTypeName();
    AppLog::write ("[STARTUP] + created device type '" + label + "' [" + name + "]");
    step ("addAudioDeviceType " + label);
    AppLog::write ("[STARTUP]   addAudioDeviceType START [" + name + "]");
    // Ownership moves to the manager here. The raw pointer stays usable below because the manager
    // keeps its registered types alive, so this function must not delete it.
    manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (type));
    AppLog::write ("[STARTUP]   addAudioDeviceType DONE  [" + name + "]");
    step ("scanForDevices " + label);
    AppLog::write ("[STARTUP]   scanForDevices() START [" + name + "] ...");
    type->scanForDevices();
    AppLog::write ("[STARTUP]   scanForDevices() DONE  [" + name + "]");
    step ("getDeviceNames " + label);
    AppLog::write ("[STARTUP]   getDeviceNames() START [" + name + "]");
    // The argument is wantInputNames, so false asks for outputs and true for inputs. JUCE requires
    // scanForDevices to have run on a type before its names are read.
    const auto outputs = type->getDeviceNames (false);
    const auto inputs = type->getDeviceNames (true);
    AppLog::write ("[STARTUP]   [" + name + "] outputs=" + juce::String (outputs.size())
                   + " inputs=" + juce::String (inputs.size()));
    for (const auto& device : outputs)
        AppLog::verbose ("Audio:        out: " + device);
    for (const auto& device : inputs)
        AppLog::verbose ("Audio:        in : " + device);
}

AudioDeviceStartupResult startAudioDevice (bool useTestAudioDeviceOption, juce::AudioIODeviceCallback& player)
{
    AudioDeviceStartupResult result;

    step ("initializing audio device");
    AppLog::write ("[STARTUP] creating AudioDeviceManager START...");
    result.deviceManager = std::make_unique<juce::AudioDeviceManager>();
    AppLog::write ("[STARTUP] creating AudioDeviceManager DONE");
    auto& manager = *result.deviceManager;

    // The marker has to be read before the first open below, since that open writes the same file
    // and then deletes it. In safe mode no code here touches the marker, so it is still there at
    // the next launch unless something else removes it.
    const auto marker = audioSafeModeMarkerFile();
    audioSafeModeActive = marker.existsAsFile();
    if (audioSafeModeActive)
        AppLog::write ("[STARTUP] *** AUDIO SAFE MODE active: a previous audio-device open crashed (marker present). "
                       "NOT auto-opening any device this launch. Delete '"
                       + marker.getFullPathName() + "' or pick a device in Settings to retry. ***");

    AppLog::write ("[STARTUP] loaded modules (DLLs) at audio-init:\n" + loadedModulesText());
    probeThreadCreation();

    const bool useTestDevice = useTestAudioDeviceOption || isEnvironmentSwitchOn ("VIRODAD_TEST_AUDIO_DEVICE");
    AppLog::verbose ("Windows audio startup: using output-only default device (0 in / 2 out)");

    if (isEnvironmentSwitchOn ("VIRODAD_STARTUP_WATCHDOG"))
    {
        step ("arming startup watchdog");
        AppLog::write ("[STARTUP] arming startup watchdog (VIRODAD_STARTUP_WATCHDOG set)...");
        // Armed before the device calls so that they fall within its watch. It is handed over in
        // the result because the watched span continues into main window construction, after this
        // function has returned.
        result.watchdog = std::make_unique<StartupWatchdog> (20000, "audio device init + main window construction");
        result.watchdog->startThread (juce::Thread::Priority::low);
        AppLog::write ("[STARTUP] startup watchdog armed");
    }
    else
        AppLog::write ("[STARTUP] startup watchdog DISABLED (default; set VIRODAD_STARTUP_WATCHDOG=1 to enable)");

    AppLog::write (juce::String ("[STARTUP] useTestAudioDevice=") + (useTestDevice ? "yes" : "no"));

    if (useTestDevice)
    {
        // This flag also makes restoreSavedDeviceSetup return early, so a saved setup cannot
        // replace the test device later.
        TestHostIo::setFakeAudioEnabled (true);
        manager.addAudioDeviceType (std::make_unique<TestHostIo::AudioIODeviceType> (TestHostIo::sharedBus()));
        manager.setCurrentAudioDeviceType (TestHostIo::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TestHostIo::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        // BigInteger (3) is binary 11, so channels 0 and 1 are active and the device counts two
        // inputs and two outputs. The default-channel flags must be false, or the manager would
        // choose the channels itself and ignore these masks.
        setup.inputChannels = setup.outputChannels = juce::BigInteger (3);
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        result.deviceError = manager.initialise (2, 2, nullptr, false, {}, &setup);
        AppLog::write ("Test audio device: enabled");
    }
    else
    {
        AppLog::write ("[STARTUP] entering real audio device init (else branch)");
        step ("real audio init else-branch");
        TestHostIo::setFakeAudioEnabled (false);
        AppLog::write ("[STARTUP] setFakeAudioEnabled(false) returned");

        AppLog::write ("[STARTUP] reading VIRODAD_SKIP_ASIO env...");
        const bool skipAsio = isEnvironmentSwitchOn ("VIRODAD_SKIP_ASIO");
        AppLog::write (juce::String ("[STARTUP] VIRODAD_SKIP_ASIO=") + (skipAsio ? "1 (ASIO will be skipped)" : "0"));

        AppLog::write ("[STARTUP] pre-enumerating device types (instrumented, per-type)...");
        // release() gives up the pointer because the callee takes it over at registration. A type
        // that could not be created arrives as null and is logged there instead of stopping the
        // loop.
        for (const auto kind : {platform::DeviceTypeKind::wasapiShared, platform::DeviceTypeKind::wasapiExclusive,
                                platform::DeviceTypeKind::wasapiLowLatency, platform::DeviceTypeKind::directSound})
            addAudioDeviceTypeInstrumented (manager, platform::deviceTypeLabel (kind),
                                            platform::createDeviceType (kind).release());
        if (skipAsio)
            AppLog::write ("[STARTUP] ASIO enumeration SKIPPED (VIRODAD_SKIP_ASIO set)");
        else
            addAudioDeviceTypeInstrumented (manager, "ASIO",
                                            platform::createDeviceType (platform::DeviceTypeKind::asio).release());
        AppLog::write ("[STARTUP] pre-enumeration complete - all device types scanned OK");

        AppLog::write ("[STARTUP] forcing internal device re-scan (getAvailableDeviceTypes)...");
        // JUCE's manager creates its built-in types only when none are registered, so this scan
        // covers the types added above. Doing it here keeps a hang in the scan apart from a hang
        // in the open that follows.
        manager.getAvailableDeviceTypes();
        AppLog::write ("[STARTUP] internal device re-scan DONE");

        const bool noDevice = isEnvironmentSwitchOn ("VIRODAD_NO_AUDIO_DEVICE");
        const auto audioType = juce::SystemStats::getEnvironmentVariable ("VIRODAD_AUDIO_TYPE", {}).trim();
        // Only the opening is skipped: the device types stay registered, so the manager can still
        // list them. When both conditions hold, the log names the environment switch.
        if (noDevice || audioSafeModeActive)
            AppLog::write (juce::String ("[STARTUP] NOT opening any audio device (")
                           + (noDevice ? "VIRODAD_NO_AUDIO_DEVICE" : "audio safe mode")
                           + "); starting with audio disabled");
        else
        {
            if (audioType.isNotEmpty())
            {
                AppLog::write ("[STARTUP] VIRODAD_AUDIO_TYPE set - setCurrentAudioDeviceType('" + audioType + "')...");
                // Selecting a type can already open one of its devices, so this call needs the
                // marker as much as the explicit open below. The marker must be on disk
                // beforehand, as a crash inside the driver leaves no chance to write it.
                markAudioDeviceOpenInProgress();
                manager.setCurrentAudioDeviceType (platform::registeredDeviceTypeName (audioType), true);
                clearAudioDeviceOpenMarker();
                AppLog::write ("[STARTUP] setCurrentAudioDeviceType DONE");
            }
            step ("opening default audio device");
            AppLog::write ("[STARTUP] initialiseWithDefaultDevices(0 in / 2 out) START - selecting + OPENING default "
                           "device (crash suspect)...");
            markAudioDeviceOpenInProgress();
            result.deviceError = manager.initialiseWithDefaultDevices (0, 2);
            // Deleted even when an error text came back: the marker stands for a process that
            // died, not for an open that failed in an orderly way.
            clearAudioDeviceOpenMarker();
            AppLog::write ("[STARTUP] initialiseWithDefaultDevices DONE");
        }
    }

    if (result.deviceError.isNotEmpty())
        AppLog::write ("Audio device init warning: " + result.deviceError);

    AppLog::write ("[STARTUP] addAudioCallback START");
    // The callback is added even when no device was opened, so a device chosen later will drive
    // it. The manager keeps only the pointer, so the player must outlive it or be removed first.
    manager.addAudioCallback (&player);
    AppLog::write ("[STARTUP] addAudioCallback DONE");
    return result;
}

juce::String restoreSavedDeviceSetup (juce::AudioDeviceManager& manager, const juce::XmlElement* deviceSetup)
{
    // An empty string is returned when nothing was attempted too, so the caller cannot tell a
    // skipped restore from a successful one.
    if (deviceSetup == nullptr || TestHostIo::isFakeAudioEnabled())
        return {};
    if (audioSafeModeActive)
    {
        AppLog::write ("[Settings] AUDIO SAFE MODE: skipping saved DEVICESETUP restore (would re-open a device that "
                       "crashed last launch)");
        return {};
    }
    AppLog::write ("[Settings] restoring saved DEVICESETUP - opening saved audio device...");
    markAudioDeviceOpenInProgress();
    // A setup saved under a Windows type name opens the type that stands in for it.
    juce::XmlElement setup (*deviceSetup);
    // The rename is made on a copy, which leaves the caller's settings element as it was saved.
    if (setup.hasAttribute ("deviceType"))
        setup.setAttribute ("deviceType", platform::registeredDeviceTypeName (setup.getStringAttribute ("deviceType")));
    // The true argument lets the manager fall back to a default device if the saved one cannot be
    // opened. The error is then that of the fallback, and is empty if the fallback worked.
    const auto error = manager.initialise (2, 2, &setup, true, {}, nullptr);
    clearAudioDeviceOpenMarker();
    AppLog::write (error.isNotEmpty() ? "[Settings] saved DEVICESETUP restore FAILED: " + error
                                      : juce::String ("[Settings] saved DEVICESETUP restore DONE"));
    return error;
}
} // namespace Virodad
