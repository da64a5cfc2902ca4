/*
 * Holds the appearance preferences in one object behind free functions. A setter compares the new
 * value with the stored one, raises the generation when they differ and then stores it, so setting
 * the same value twice leaves the generation alone. The track colours exist twice, as colours and
 * as ARGB words, and the two arrays have to be refreshed together.
 */
#include "theme/AppearanceChoices.h"

#include "theme/ThemePalette.h"
#include "Common/TrackColourThemes.h"

#include <optional>

namespace Virodad
{
namespace
{
struct Choices
{
    bool darkContent = true;
    bool globalSidebar = true;
    // While unset, a read asks the palette again, so the default follows it; the first set counts
    // as a change even if the colour equals that default.
    std::optional<juce::Colour> sidebarColour; // the palette's default until set
    std::array<juce::Colour, 12> trackColours{};
    std::array<juce::uint32, 12> trackColoursArgb{};
    juce::uint64 generation = 1;

    Choices()
    {
        const juce::uint32 start[] = {0xFF1A3263, 0xFF547792, 0xFFFAB95B, 0xFFE8E2DB};
        // Index 5 takes start[1], since 5 % 4 is 1.
        for (size_t i = 0; i < trackColours.size(); ++i)
            trackColours[i] = juce::Colour (start[i % 4]);
        copyArgb();
    }
    void copyArgb() noexcept
    {
        for (size_t i = 0; i < trackColours.size(); ++i)
            trackColoursArgb[i] = trackColours[i].getARGB();
    }
};

Choices& choices()
{
    static Choices c;
    return c;
}
} // namespace

bool isDarkColourMode() noexcept { return choices().darkContent; }
bool isDarkAppearance() noexcept { return choices().darkContent; }

void setDarkColourMode (bool dark) noexcept
{
    auto& c = choices();
    if (c.darkContent != dark)
        ++c.generation;
    c.darkContent = dark;
}

bool slotSidebarUsesGlobalColour() noexcept { return choices().globalSidebar; }

void setSlotSidebarColourMode (const juce::String& mode)
{
    auto& c = choices();
    const bool global = mode.equalsIgnoreCase ("global");
    if (c.globalSidebar != global)
        ++c.generation;
    c.globalSidebar = global;
}

juce::Colour slotSidebarGlobalColour() noexcept
{
    const auto& c = choices();
    return c.sidebarColour.value_or (ThemePalette::instance().rackSidebarDefault);
}

void setSlotSidebarGlobalColour (juce::Colour colour) noexcept
{
    auto& c = choices();
    if (c.sidebarColour != colour)
        ++c.generation;
    c.sidebarColour = colour;
}

const std::array<juce::Colour, 12>& currentTrackColours() noexcept { return choices().trackColours; }

void setCurrentTrackColours (const std::array<juce::Colour, 12>& colours) noexcept
{
    auto& c = choices();
    if (c.trackColours != colours)
        ++c.generation;
    c.trackColours = colours;
    // Without this the ARGB words, which are handed out by reference, would keep the old colours.
    c.copyArgb();
}

const std::array<juce::uint32, 12>& currentTrackColoursArgb() noexcept { return choices().trackColoursArgb; }

// " #1A3263 " is trimmed to "#1A3263" first and then loses the "#".
juce::Colour trackColourFor (const juce::String& customColour, int colourIndex)
{
    // Blanks and a leading "#" of a hand-written colour are forgiven.
    return parseColourHex (choices().trackColours, colourIndex, customColour.trim().trimCharactersAtStart ("#"));
}

juce::uint64 appearanceGeneration() noexcept { return choices().generation; }
} // namespace Virodad
