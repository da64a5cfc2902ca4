#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Describes one SFZ-based built-in instrument: sample sets, mixer groups,
// state defaults and how an SFZ file name becomes a file.
struct SfzInstrumentConfig
{
    struct Variant
    {
        juce::String label;
        juce::String sfzFile;
    };

    struct Group
    {
        juce::String name;
        juce::String label;
        float defaultLevel = 1.0f;
    };

    juce::String id; // lower case; the tag of the processor's log lines
    juce::String displayName;
    juce::String sampleFolder; // an absolute path is handed to every load
    std::vector<Variant> variants;
    std::vector<Group> groups; // at most 16 are used
    int defaultVariant = 0;
    int voices = 64;
    float defaultReverb = 0.3f;
    float defaultMaximize = 0.0f;
    float defaultExciter = 0.0f;
    bool elementOutputs = false;
    int panelHeight = 280;
    std::function<juce::File (const juce::String&)> findSfzFile;

    static SfzInstrumentConfig drums();
    static SfzInstrumentConfig piano();

    juce::String defaultVariantFile() const
    {
        return defaultVariant >= 0 && defaultVariant < (int)variants.size() ? variants[(size_t)defaultVariant].sfzFile
                                                                            : juce::String();
    }
};

// Where the built-in instruments' files are looked for.
struct SfzSearchRoots
{
    juce::File executableFolder;
    juce::String installPath; // the "InstallPath" value; empty when absent
    juce::File documentsFolder;

    static SfzSearchRoots current();
};

// The file of a built-in SFZ instrument, or the empty file. With a tag, a
// file not found is logged under it with every path tried; without one the
// search is quiet.
juce::File findSfzFile (const juce::String& name, const juce::String& subfolder, const juce::String& tag,
                        const juce::File& firstFolder);
juce::File findSfzFile (const juce::String& name, const juce::String& subfolder, const juce::File& firstFolder,
                        const SfzSearchRoots& roots, const juce::String& tag = {});

// "Resources/<relative>" in the executable's folder or up to `parentLevels` folders above it
// (the build tree keeps its resources there), else the empty file.
juce::File findResourcesFolderNearExecutable (const juce::String& relative, const juce::File& executableFolder,
                                              int parentLevels);

// The orchestra's sample folder, found once per process (empty when none).
juce::File locateOrchestraSfzFolder();
juce::File locateOrchestraSfzFolder (const SfzSearchRoots& roots);
