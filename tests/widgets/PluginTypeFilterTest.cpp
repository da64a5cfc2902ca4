/*
 * Pins the outward behaviour of the plugin type filter: labels come from the path or the internal
 * flag, available and hidden types share one display order, and a click on a chip flips its type
 * in the hidden text and reports through onChange. The star key function, which needs no filter,
 * is checked beside it.
 */
#include "widgets/PluginTypeFilter.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::PluginTypeFilter;

TEST (PluginTypeFilter, LabelsOrderAndHiddenText)
{
    // The extension is matched without regard to case, the audiounit: prefix stands in for one,
    // and the internal flag wins over the path, so whatever.vst3 is still Internal.
    EXPECT_EQ (PluginTypeFilter::typeLabelForPath (false, "/x/Synth.VST3"), "VST3");
    EXPECT_EQ (PluginTypeFilter::typeLabelForPath (false, "audiounit:aumu,abcd"), "AU");
    EXPECT_EQ (PluginTypeFilter::typeLabelForPath (false, "C:/x/old.dll"), "");
    EXPECT_EQ (PluginTypeFilter::typeLabelForPath (true, "whatever.vst3"), "Internal");

    PluginTypeFilter filter;
    filter.setAvailableTypes ({"CLAP", "Internal", "Zeta"});
    EXPECT_EQ (filter.getTypes(), juce::StringArray ({"Internal", "CLAP", "Zeta"}));

    filter.setHiddenTypes (" VST3 ,,AU");
    EXPECT_EQ (filter.getHiddenTypesString(), "VST3,AU");
    EXPECT_FALSE (filter.isTypeShown (false, "/x/a.vst3"));
    EXPECT_TRUE (filter.isTypeShown (false, "/x/a.dll")); // no label: never hidden
    // The text is rewritten in display order whatever order came in, with the unfamiliar Zeta
    // last.
    filter.setHiddenTypes ("Zeta,AU,Internal");
    EXPECT_EQ (filter.getHiddenTypesString(), "Internal,AU,Zeta");
}

TEST (PluginTypeFilter, ChipsToggleAndReport)
{
    PluginTypeFilter filter;
    filter.setSize (300, 18);
    filter.setAvailableTypes ({"Internal", "VST3"});
    int changes = 0;
    filter.onChange = [&] { ++changes; };
    const auto second = filter.chipBounds (1);
    EXPECT_EQ (second.getX(), filter.chipBounds (0).getWidth() + 4);
    EXPECT_EQ (filter.getPreferredWidth(), filter.chipBounds (0).getWidth() + 4 + second.getWidth());
    filter.mouseDown (VirodadTest::mouseEventOn (filter, second.getCentre().toFloat()));
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (filter.getHiddenTypesString(), "VST3");
    filter.mouseDown (VirodadTest::mouseEventOn (filter, second.getCentre().toFloat()));
    EXPECT_EQ (filter.getHiddenTypesString(), "");
    filter.mouseDown (VirodadTest::mouseEventOn (filter, {299.0f, 5.0f})); // beside the chips
    EXPECT_EQ (changes, 2);
}

TEST (PluginTypeFilter, StarKeys)
{
    EXPECT_EQ (Virodad::starKeyForPluginCategory ("MidiEffect", "X", "internal-arp"), "star:midi-effect:internal-arp");
    // A path carries the name as well, so two plugins in one file get separate keys; an internal
    // id stands alone.
    EXPECT_EQ (Virodad::starKeyForPluginCategory ("MidiEffect", "X", "/p/x.clap"), "star:midi-effect:/p/x.clap:X");
    EXPECT_EQ (Virodad::starKeyForPluginCategory ("MidiEffect", "X", ""), "star:midi-effect-name:X");
    EXPECT_EQ (Virodad::starKeyForPluginCategory ("Instrument", "Pad", ""), "star:instrument-name:Pad");
    EXPECT_EQ (Virodad::starKeyForPluginCategory ("Analyzer", "X", "/p"), "");
}
} // namespace
