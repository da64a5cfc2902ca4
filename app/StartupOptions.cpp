#include "app/StartupOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Virodad
{
namespace
{
bool onlyBlanksFrom (const char* end)
{
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n' || *end == '\v' || *end == '\f')
        ++end;
    return *end == 0;
}

// A finite decimal number as strtod reads it, without overflow or underflow.
bool parseStrictFloat (const juce::String& text, float& value)
{
    double parsed = 0.0;
    if (!parseStrictDouble (text, parsed))
        return false;
    const auto asFloat = (float) parsed;
    if (!std::isfinite (asFloat))
        return false;
    value = asFloat;
    return true;
}

bool parseWindowSize (const juce::String& text, int& width, int& height)
{
    juce::StringArray parts;
    parts.addTokens (text.toLowerCase(), "x", "");
    if (parts.size() != 2)
        return false;
    int w = 0, h = 0;
    if (!parseStrictInt (parts[0], w) || !parseStrictInt (parts[1], h))
        return false;
    if (w < 320 || w > 7680 || h < 240 || h > 4320)
        return false;
    width = w;
    height = h;
    return true;
}

enum class Missing
{
    whenDash,
    whenEmpty
};
} // namespace

bool parseStrictDouble (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || errno == ERANGE || !std::isfinite (parsed) || !onlyBlanksFrom (end))
        return false;
    value = parsed;
    return true;
}

bool parseStrictInt (const juce::String& text, int& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol (utf8.c_str(), &end, 10);
    if (end == utf8.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX || !onlyBlanksFrom (end))
        return false;
    value = (int) parsed;
    return true;
}

bool isKnownCommandLineOption (const juce::String& text)
{
    static const juce::StringArray known{
        "--instrument", "--effect", "--midi", "--audiomidicap", "--autoplay", "--exit-after-play",
        "--force-midi-channel", "--pre-effect-gain-db", "--replay", "--open-project-info", "--test",
        "--test-audio-device", "--run-smoke-tests", "--export-manual-shots", "--ws-control", "--ws-control-port",
        "--window-size", "--fhd", "--ui-scale", "--uhd", "--gpu", "--no-gpu", "--verbose", "--help", "-h"};
    return known.contains (text, false);
}

juce::Result parseCommandLine (const juce::StringArray& args, StartupOptions& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i].trim();
        if (arg.isEmpty())
            continue;

        if (!arg.startsWith ("-"))
        {
            const auto unquoted = arg.unquoted();
            if (!unquoted.endsWithIgnoreCase (".kelv"))
                return juce::Result::fail ("Unexpected argument: " + arg);
            if (o.projectFile.isNotEmpty())
                return juce::Result::fail ("Only one project can be opened at startup: " + arg);
            o.projectFile = unquoted;
            continue;
        }
        if (!isKnownCommandLineOption (arg))
            return juce::Result::fail ("Unknown option: " + arg);

        // The value of an option that takes one; false (with the result set) when it is missing.
        juce::String value;
        juce::Result missing = juce::Result::ok();
        const auto takeValue = [&] (Missing rule)
        {
            const bool absent = i + 1 >= args.size();
            const bool refused = !absent
                                 && (rule == Missing::whenDash ? args[i + 1].startsWith ("-")
                                                               : args[i + 1].unquoted().isEmpty());
            if (absent || refused)
            {
                missing = juce::Result::fail ("Missing value for " + arg);
                return false;
            }
            value = args[++i].unquoted();
            return true;
        };

        if (arg == "--instrument" || arg == "--effect" || arg == "--midi" || arg == "--audiomidicap"
            || arg == "--replay")
        {
            if (!takeValue (Missing::whenDash))
                return missing;
            auto& field = arg == "--instrument" ? o.instrument
                          : arg == "--effect"   ? o.effect
                          : arg == "--midi"     ? o.midi
                          : arg == "--replay"   ? o.replayFile
                                                : o.audioMidiCap;
            field = value;
        }
        else if (arg == "--force-midi-channel")
        {
            if (!takeValue (Missing::whenEmpty))
                return missing;
            int channel = 0;
            if (!parseStrictInt (value, channel) || channel < 0 || channel > 16)
                return juce::Result::fail ("--force-midi-channel must be an integer from 0 to 16.");
            o.forceMidiChannel = channel;
        }
        else if (arg == "--pre-effect-gain-db")
        {
            if (!takeValue (Missing::whenEmpty))
                return missing;
            float gain = 0.0f;
            if (!parseStrictFloat (value, gain))
                return juce::Result::fail ("--pre-effect-gain-db must be a finite number.");
            o.preEffectGainDb = gain;
        }
        else if (arg == "--ws-control-port")
        {
            if (!takeValue (Missing::whenEmpty))
                return missing;
            int port = 0;
            if (!parseStrictInt (value, port) || port < 1025 || port > 65535)
                return juce::Result::fail ("--ws-control-port must be an integer from 1025 to 65535.");
            o.wsControlPort = port;
            o.wsControl = true;
        }
        else if (arg == "--window-size")
        {
            if (!takeValue (Missing::whenEmpty))
                return missing;
            if (!parseWindowSize (value.trim(), o.windowWidth, o.windowHeight))
                return juce::Result::fail ("--window-size must be <width>x<height>, e.g. 1920x1080.");
        }
        else if (arg == "--ui-scale")
        {
            if (!takeValue (Missing::whenEmpty))
                return missing;
            float scale = 0.0f;
            if (!parseStrictFloat (value, scale) || scale < 0.5f || scale > 4.0f)
                return juce::Result::fail ("--ui-scale must be a number from 0.5 to 4.0 (e.g. 2 for 4K capture).");
            o.uiScale = scale;
        }
        else if (arg == "--autoplay")
            o.autoPlay = true;
        else if (arg == "--exit-after-play")
            o.exitAfterPlay = true;
        else if (arg == "--open-project-info")
            o.openProjectInfo = true;
        else if (arg == "--test")
            o.testMode = true;
        else if (arg == "--test-audio-device")
            o.testMode = o.useTestAudioDevice = true;
        else if (arg == "--run-smoke-tests")
            o.runSmokeTests = true;
        else if (arg == "--export-manual-shots")
            o.exportManualShots = true;
        else if (arg == "--ws-control")
            o.wsControl = true;
        else if (arg == "--fhd")
        {
            o.windowWidth = 1920;
            o.windowHeight = 1080;
        }
        else if (arg == "--uhd")
        {
            o.windowWidth = 1920;
            o.windowHeight = 1080;
            o.uiScale = 2.0f;
        }
        else if (arg == "--gpu")
            o.gpuOverride = GpuStartupOverride::forcedOn;
        else if (arg == "--no-gpu")
            o.gpuOverride = GpuStartupOverride::forcedOff;
        else if (arg == "--verbose")
            o.verbose = true;
        else if (arg == "--help" || arg == "-h")
            o.help = true;
    }
    return juce::Result::ok();
}

juce::String commandLineUsage()
{
    const juce::String option (juce::String::repeatedString (" ", 15));
    const juce::String more (juce::String::repeatedString (" ", 20));
    const juce::StringArray lines{
        "Usage: Virodad [<project.kelv>]",
        option + "[--instrument <path.vst3>] [--effect <path.vst3>] [--midi <file.mid>]",
        option + "[--audiomidicap <probe-folder>]",
        option + "[--autoplay] [--exit-after-play] [--force-midi-channel <0-16>]",
        option + "[--pre-effect-gain-db <db>] [--replay <actions.json>]",
        option + "[--open-project-info] [--test] [--test-audio-device] [--run-smoke-tests]",
        option + "[--export-manual-shots] [--ws-control] [--ws-control-port <1025-65535>]",
        option + "[--window-size <WxH>] [--fhd] [--ui-scale <0.5-4.0>] [--uhd]",
        option + "[--gpu] [--no-gpu] [--verbose]",
        "",
        "  <project.kelv>    open this project at startup. This is also how the",
        more + "OS launches Virodad for a double-clicked project",
        more + "file, so it is the one argument that needs no option.",
        "",
        "  --gpu / --no-gpu  force the OpenGL renderer on/off for this run,",
        more + "overriding the saved setting. Off is the window's",
        more + "own renderer (Direct2D on Windows), not software",
        more + "rendering. Use --no-gpu if the window is black in",
        more + "a VM with broken OpenGL.",
        "",
        "Headless commands: render, rendertracks, inspect, help"};
    return lines.joinIntoString ("\n");
}
} // namespace Virodad
