/*
 * Runs the command-line parser on short argument lists and compares the filled StartupOptions
 * record, or the error text in the returned juce::Result, with what is expected. The parsing tests
 * go through the small parse helper and start from a fresh record, because the parser writes into
 * the record it is given and a failure does not undo earlier writes. The last two tests call the
 * integer parser and the usage text directly.
 */
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

#include <map>

using namespace Virodad;

namespace
{
juce::Result parse (const juce::StringArray& args, StartupOptions& options)
{
    return parseCommandLine (args, options);
}

TEST (MainCommandLine, NoArgumentsGiveTheDefaults)
{
    StartupOptions o;
    EXPECT_TRUE (parse ({}, o).wasOk());
    EXPECT_EQ (o.wsControlPort, 5555);
    EXPECT_EQ (o.windowWidth, 0);
    // Zero lies below the 0.5 that --ui-scale accepts at least, so a scale of 0 in the record can
    // stand for "not given".
    EXPECT_EQ (o.uiScale, 0.0f);
    EXPECT_EQ (o.gpuOverride, GpuStartupOverride::none);
    EXPECT_FALSE (o.wsControl);
}

TEST (MainCommandLine, ValueRulesOfTheNumericOptions)
{
    // Many rows sit at a limit: channel 16 passes and 17 fails, scale 0.5 passes and 0.49 fails.
    // Others show that the whole value must be a number: "3x" and "2.5dB" fail on the text behind
    // the digits, while the spaces around " 4 " do no harm.
    const struct
    {
        const char* option;
        const char* value;
        bool accepted;
    } cases[] = {
        {"--force-midi-channel", "16", true},       {"--force-midi-channel", "-1", false},
        {"--force-midi-channel", "17", false},      {"--force-midi-channel", "3x", false},
        {"--force-midi-channel", " 4 ", true},      {"--force-midi-channel", "99999999999", false},
        {"--pre-effect-gain-db", "-6", true},       {"--pre-effect-gain-db", "nan", false},
        {"--pre-effect-gain-db", "1e999", false},   {"--pre-effect-gain-db", "2.5dB", false},
        {"--ws-control-port", "1024", false},       {"--ws-control-port", "65536", false},
        {"--ws-control-port", "8080", true},        {"--window-size", "1920X1080", true},
        {"--window-size", "319x240", false},        {"--window-size", "1920x1080x2", false},
        {"--window-size", "1920x", false},          {"--window-size", "7680x4320", true},
        {"--ui-scale", "0.5", true},                {"--ui-scale", "4", true},
        {"--ui-scale", "0.49", false},
    };
    const std::map<juce::String, juce::String> messages{
        {"--force-midi-channel", "--force-midi-channel must be an integer from 0 to 16."},
        {"--pre-effect-gain-db", "--pre-effect-gain-db must be a finite number."},
        {"--ws-control-port", "--ws-control-port must be an integer from 1025 to 65535."},
        {"--window-size", "--window-size must be <width>x<height>, e.g. 1920x1080."},
        {"--ui-scale", "--ui-scale must be a number from 0.5 to 4.0 (e.g. 2 for 4K capture)."}};
    for (const auto& c : cases)
    {
        StartupOptions o;
        const auto result = parse ({c.option, c.value}, o);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.option << " " << c.value;
        // An option has one message for its refused values, be they out of range, malformed or too
        // large. at() throws for a key it lacks, so a new refused row needs its option in the map.
        if (!c.accepted)
        {
            EXPECT_EQ (result.getErrorMessage(), messages.at (c.option)) << c.value;
        }
    }
}

TEST (MainCommandLine, AcceptedValuesLandInTheRecord)
{
    StartupOptions o;
    // Three conversions are covered on the way: the port also turns wsControl on, the quotes
    // around the instrument path are removed, and the project file is recognised although its
    // extension is in capitals.
    ASSERT_TRUE (parse ({"--ws-control-port", "8080", "--window-size", "1920X1080", "--pre-effect-gain-db", "-6",
                         "--force-midi-channel", "16", "--instrument", "\"/p/synth.vst3\"", "song.KELV"},
                        o)
                     .wasOk());
    EXPECT_TRUE (o.wsControl);
    EXPECT_EQ (o.wsControlPort, 8080);
    EXPECT_EQ (o.windowWidth, 1920);
    EXPECT_EQ (o.windowHeight, 1080);
    EXPECT_EQ (o.preEffectGainDb, -6.0f);
    EXPECT_EQ (o.forceMidiChannel, 16);
    EXPECT_EQ (o.instrument, "/p/synth.vst3");
    EXPECT_EQ (o.projectFile, "song.KELV");
}

TEST (MainCommandLine, LaterOptionsOverwriteEarlierOnes)
{
    StartupOptions o;
    // --fhd comes last and sets the size, yet the scale of 2 is still there, so a later option
    // replaces just the fields it sets itself. --test-audio-device is expected to raise both test
    // flags.
    ASSERT_TRUE (parse ({"--uhd", "--fhd", "--gpu", "--no-gpu", "--test-audio-device"}, o).wasOk());
    EXPECT_EQ (o.uiScale, 2.0f);
    EXPECT_EQ (o.windowWidth, 1920);
    EXPECT_EQ (o.windowHeight, 1080);
    EXPECT_EQ (o.gpuOverride, GpuStartupOverride::forcedOff);
    EXPECT_TRUE (o.testMode);
    EXPECT_TRUE (o.useTestAudioDevice);
}

TEST (MainCommandLine, ErrorsStopTheWalkWithTheirMessage)
{
    // An argument that looks like an option is not taken as the value of --instrument, while the
    // numeric options do take "-6" or "-1" as theirs. A quoted empty string counts as no value,
    // and option names are case-sensitive.
    const struct
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        {{"--instrument", "--autoplay"}, "Missing value for --instrument"},
        {{"--pre-effect-gain-db"}, "Missing value for --pre-effect-gain-db"},
        {{"--ui-scale", "\"\""}, "Missing value for --ui-scale"},
        {{"a.kelv", "b.kelv"}, "Only one project can be opened at startup: b.kelv"},
        {{"notes.txt"}, "Unexpected argument: notes.txt"},
        {{"-x"}, "Unknown option: -x"},
        {{"--Verbose"}, "Unknown option: --Verbose"},
    };
    for (const auto& c : cases)
    {
        StartupOptions o;
        const auto result = parse (c.args, o);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.message);
    }

    // Fields set before the error keep their values.
    StartupOptions o;
    // The walk ends at --nope, so --autoplay before it has taken effect and --verbose after it has
    // not.
    EXPECT_TRUE (parse ({"--autoplay", "--nope", "--verbose"}, o).failed());
    EXPECT_TRUE (o.autoPlay);
    EXPECT_FALSE (o.verbose);
}

TEST (MainCommandLine, StrictIntegers)
{
    int value = 7;
    EXPECT_TRUE (parseStrictInt (" -42 ", value));
    EXPECT_EQ (value, -42);
    EXPECT_TRUE (parseStrictInt ("+3", value));
    EXPECT_EQ (value, 3);
    for (const char* bad : {"", "  ", "4 2", "2147483648", "0x10", "1.5"})
    {
        // Set again in each round, so the 7 afterwards proves that a failed parse leaves the
        // caller's variable alone. 2147483648 is one more than a 32-bit int can hold.
        value = 7;
        EXPECT_FALSE (parseStrictInt (bad, value)) << bad;
        EXPECT_EQ (value, 7);
    }
}

TEST (MainCommandLine, UsageTextLines)
{
    const auto lines = juce::StringArray::fromLines (commandLineUsage());
    ASSERT_EQ (lines.size(), 21);
    EXPECT_FALSE (commandLineUsage().endsWith ("\n"));
    EXPECT_EQ (lines[0], "Usage: Virodad [<project.kelv>]");
    EXPECT_EQ (lines[8], "               [--gpu] [--no-gpu] [--verbose]");
    EXPECT_EQ (lines[9], "");
    EXPECT_EQ (lines[10], "  <project.kelv>    open this project at startup. This is also how the");
    EXPECT_EQ (lines[11], "                    OS launches Virodad for a double-clicked project");
    EXPECT_EQ (lines[18], "                    a VM with broken OpenGL.");
    EXPECT_EQ (lines[20], "Headless commands: render, rendertracks, inspect, help");
}
} // namespace
