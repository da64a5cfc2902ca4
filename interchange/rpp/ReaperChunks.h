#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The chunk tree of a ".rpp" text: nested "<TAG ...>" chunks holding attribute
// lines and child chunks, each with its position among its siblings. Knows
// nothing of what the tags mean.
namespace Virodad
{
struct ReaperAttributeLine
{
    juce::String key;
    juce::StringArray values;
    juce::int32 order = 0;
};

struct ReaperChunk
{
    juce::String tag;
    juce::StringArray tokens;
    juce::int32 order = 0; // attribute lines and children counted together, in file order
    std::vector<ReaperAttributeLine> attributes;
    std::vector<ReaperChunk> children;

    const ReaperChunk* findChild (const juce::String& tag) const;
    // The first line with the key only; the default when it lacks the value.
    double getDouble (const juce::String& key, int valueIndex, double defaultValue) const;
    int getInt (const juce::String& key, int valueIndex, int defaultValue) const;
    juce::String getString (const juce::String& key, int valueIndex, const juce::String& defaultValue) const;
};

struct ReaperParseResult
{
    bool ok = false;
    ReaperChunk root;
    juce::String error; // "Line <n>: <message>"
};

// Chunks deeper than this are refused: the tree is held by value, and a text
// of nothing but opening lines must not exhaust the stack when it is freed.
constexpr int maxReaperChunkDepth = 256;

ReaperParseResult parseReaperChunks (const juce::String& text);
juce::StringArray tokenizeReaperLine (const juce::String& line);

// Leading number of the text, trailing characters ignored; 0 when none.
double readReaperDouble (const juce::String& text);
int readReaperInt (const juce::String& text);
} // namespace Virodad
