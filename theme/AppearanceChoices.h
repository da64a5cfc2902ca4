#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The appearance preferences that views in every layer draw by: the clip
// content colour mode, the rack slots' title-column colouring and the twelve
// track colours of the chosen colour theme. The shell sets them from the
// settings and the preferences; views read them while painting. Each change
// moves `appearanceGeneration`, so a cached picture keyed on it is redrawn.
// Message thread only.
namespace Virodad
{
// Clip contents (notes, steps, waveforms) drawn dark on their clip colour;
// false draws them light. Dark at start.
bool isDarkColourMode() noexcept;
void setDarkColourMode (bool dark) noexcept;
// The appearance choice ("Dark" or "Light"): the same setting as the clip
// content colour mode, under the name the piano roll paints by.
bool isDarkAppearance() noexcept;

// "Global": every slot's title column in one colour; "Individual": each in a
// gradient of its own accent colour. Any text other than "global" (ignoring
// case) counts as "Individual". "Global" at start.
bool slotSidebarUsesGlobalColour() noexcept;
void setSlotSidebarColourMode (const juce::String& mode);
// The colour of every title column in "Global" mode; the palette's default
// rack sidebar colour until the shell sets one.
juce::Colour slotSidebarGlobalColour() noexcept;
void setSlotSidebarGlobalColour (juce::Colour colour) noexcept;

// The track colours a track without a colour of its own is drawn in, by its
// colour index modulo 12. Until the shell first sets them: 1A3263, 547792,
// FAB95B, E8E2DB, three times.
const std::array<juce::Colour, 12>& currentTrackColours() noexcept;
void setCurrentTrackColours (const std::array<juce::Colour, 12>& colours) noexcept;
// The same twelve colours as ARGB words, as a project save writes them; the
// reference stays valid and follows every change.
const std::array<juce::uint32, 12>& currentTrackColoursArgb() noexcept;

// The colour a track is drawn in: its own colour text when that is "RRGGBB"
// (made opaque) or "AARRGGBB", else the current track colour of its index
// (a negative index counts as 0).
juce::Colour trackColourFor (const juce::String& customColour, int colourIndex);

juce::uint64 appearanceGeneration() noexcept;
} // namespace Virodad
