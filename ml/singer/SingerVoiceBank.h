#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Locating and checking the user-installed singing-voice bank. The bank's
// folder and file names are its own and are used as written. Nothing here
// throws or caches: a file-system error reads as "does not exist".
namespace Virodad
{
struct SingerSubbank
{
    const char* id;          // file stem of the embedding under "dsacoustic"
    const char* displayName; // what the voice list shows
};

const std::vector<SingerSubbank>& singerSubbanks();

struct SingerVoiceProbe
{
    bool available = false;
    juce::String resourcesDirectory; // filled in by the caller
    juce::String voiceRoot;
    juce::String status;
    juce::StringArray missingFiles; // relative paths, in checking order
    juce::StringArray subbanks;     // ids whose embedding exists, in table order
};

// VIRODAD_TIGER_VOICE_ROOT when set, else the first of nine candidates around
// the resources folder that holds the acoustic model, else the first that
// exists, else the first. Always a path; it need not exist.
juce::File findSingerVoiceRoot (const juce::File& resourcesFolder);
bool findSingerPhonemeInventory (const juce::File& folder);
// Relative to the voice root, always beginning "dsvocoder/".
juce::String findSingerVocoderModel (const juce::File& voiceRoot);
// The value of the first non-empty "model:" line of a "vocoder.yaml" text.
std::optional<juce::String> vocoderModelFromYaml (const juce::String& yamlText);
SingerVoiceProbe probeSingerVoice (const juce::File& voiceRoot);
} // namespace Virodad
