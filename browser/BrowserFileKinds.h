#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Which files the sample and drum-beat folders list: those the program's
// import formats take as the wanted kind (2 audio samples, 1 MIDI files).
// The shell, which owns the formats, installs the test at start-up; until
// then the formats the program has always read stand in. Message thread.
namespace Virodad::Browser
{
using ImportKindTest = std::function<bool (const juce::File& file, int kind)>;

void setImportKindTest (ImportKindTest test);
bool isImportedAs (const juce::File& file, int kind);

constexpr int audioSampleKind = 2;
constexpr int midiFileKind = 1;
} // namespace Virodad::Browser
