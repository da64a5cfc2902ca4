#include "RoutingPanelRig.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;

namespace
{
// The pixels of one node's card as the canvas draws it.
juce::Image paintCard (PanelRig& rig, const juce::String& nodeId)
{
    juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    {
        juce::Graphics g (image);
        rig.panel->paintEntireComponent (g, true);
    }
    const auto card = Virodad::RoutingGraph::layoutBoundsOf (rig.canvas().getLayout(), nodeId).toFloat();
    const auto shown = card.transformedBy (rig.canvas().viewTransform()).getSmallestIntegerContainer()
                       + rig.canvas().getPosition();
    return image.getClippedImage (shown.getIntersection (image.getBounds()));
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// A project whose first track carries every badge: a MIDI effect, its kind and an effect.
S::AppState badgedProject (const S::AppState& base)
{
    auto s = base;
    S::EffectSlotState fx;
    fx.isInternal = true;
    fx.internalPluginId = "compressor";
    fx.uid = "fx-1";
    s.tracks[0].effects = {fx};
    S::MidiEffectSlotState arp;
    arp.internalPluginId = "arpeggiator";
    arp.uid = "arp-1";
    s.tracks[0].midiEffects = {arp};
    return s;
}
} // namespace

// The badge words of a card ("MIDI", "INST", "FX" ...) are interface texts and
// follow the interface language, as the card's other fixed words do.
TEST (RoutingNodeBadgeTexts, FollowTheInterfaceLanguage)
{
    struct Case
    {
        const char* word;
        const char* translated;
    } cases[] = {{"INST", "INSTRUMENTO"}, {"MIDI", "M-I-D-I"}, {"FX", "EFECTOS"}};
    for (const auto& c : cases)
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        PanelRig english (2, 1200, 700);
        english.load (badgedProject (english.state()));
        const auto plain = paintCard (english, "track:0");

        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
            "language: Test\n\"" + juce::String (c.word) + "\" = \"" + c.translated + "\"\n", false));
        PanelRig translated (2, 1200, 700);
        translated.load (badgedProject (translated.state()));
        const auto shown = paintCard (translated, "track:0");
        juce::LocalisedStrings::setCurrentMappings (nullptr);

        ASSERT_GT (plain.getWidth(), 0);
        EXPECT_FALSE (samePixels (plain, shown)) << c.word << " is drawn untranslated";
    }
}
