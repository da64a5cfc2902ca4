#pragma once

// The main program's command line: at most one project file and the options,
// parsed into one record, with the usage text printed for "--help" and errors.

#include <juce_core/juce_core.h>

namespace Virodad
{
enum class GpuStartupOverride : int
{
    none,
    forcedOn,
    forcedOff
};

struct StartupOptions
{
    juce::String projectFile;
    juce::String instrument;
    juce::String effect;
    juce::String midi;
    juce::String audioMidiCap;
    juce::String replayFile;
    bool autoPlay = false;
    bool exitAfterPlay = false;
    bool openProjectInfo = false;
    bool testMode = false;
    bool useTestAudioDevice = false;
    bool runSmokeTests = false;
    bool exportManualShots = false;
    bool wsControl = false;
    int wsControlPort = 5555;
    int windowWidth = 0; // 0: not given
    int windowHeight = 0;
    float uiScale = 0.0f; // 0: not given
    int forceMidiChannel = 0;
    float preEffectGainDb = 0.0f;
    bool verbose = false;
    bool help = false;
    GpuStartupOverride gpuOverride = GpuStartupOverride::none;
};

// Stops at the first error; fields set before it keep their values.
juce::Result parseCommandLine (const juce::StringArray& arguments, StartupOptions& options);

bool isKnownCommandLineOption (const juce::String& text);

// A trimmed base-10 32-bit integer with an optional sign and nothing but blanks after it.
bool parseStrictInt (const juce::String& text, int& value);

// A trimmed finite decimal number with nothing but blanks after it.
bool parseStrictDouble (const juce::String& text, double& value);

// The 21 lines printed for "--help" and after a command-line error.
juce::String commandLineUsage();
} // namespace Virodad
