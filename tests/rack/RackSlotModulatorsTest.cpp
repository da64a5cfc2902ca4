#include "RackTestModels.h"

#include "effecteditors/EffectEditorFactories.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace RackTest;

// A built-in effect slot with its modulators open hosts the strip left of
// its panel, restores the slot's modulators without a report and sends an
// edit as one modulator-state intent.
TEST (RackSlotModulators, AnOpenStripSitsLeftOfThePanelAndReportsEdits)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        RackChainComponent chain;
        std::vector<RackIntent> sent;
        chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
        chain.setSize (900, 260);
        auto v = audioTrack (0);
        auto slot = audioSlot (v.owner, 0, "filter");
        slot.modulatorsOpen = true;
        slot.modulatorSlots = juce::JSON::parse (R"([{"slot": 0, "type": 1}])");
        v.audioSlots.push_back (slot);
        chain.setViewModel (v);
        chain.resized();

        RackSlotHost* host = nullptr;
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (chain.getHost (h)->getKind() == RackSlotKind::AudioEffect)
                host = chain.getHost (h);
        ASSERT_NE (host, nullptr);
        auto* strip = host->getModulatorStrip();
        ASSERT_NE (strip, nullptr);
        EXPECT_TRUE (strip->isExpanded());
        EXPECT_EQ (strip->getSlots()[0].type, 1);
        EXPECT_TRUE (intentsOf<SetModulatorStateIntent> (sent).empty());
        ASSERT_NE (host->getPanel(), nullptr);
        EXPECT_EQ (host->getPanel()->getX(), 40);

        // Open slot 1's column, then add a second modulator: one report.
        strip->setSlotSelected (0, true);
        host->resized();
        EXPECT_EQ (host->getPanel()->getX(), 140);
        strip->applyKindChoice (3, 4);
        EXPECT_EQ (intentsOf<SetModulatorStateIntent> (sent).size(), 1u);
        strip->setSlotSelected (0, true);
        host->resized();

        juce::Image image (juce::Image::ARGB, host->getWidth(), host->getHeight(), true);
        {
            juce::Graphics g (image);
            host->paintEntireComponent (g, false);
        }
        if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile ("rack_slot_strip.png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// The effect editors lay out beside an open strip: each panel starts where
// the strip ends and keeps its children inside itself, and the wheel over
// the strip scrolls the strip, not the panel.
TEST (RackSlotModulators, EditorsLayOutBesideTheStripAndTheWheelScrollsIt)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    ThemePalette::resetToDefaultsForTesting();
    for (const char* type : {"gain", "gate", "compressor", "visualizer", "multiband", "tuner", "delay", "echo"})
    {
        RackChainComponent chain;
        chain.setSize (2200, 260);
        auto v = audioTrack (0);
        auto slot = audioSlot (v.owner, 0, type);
        slot.modulatorsOpen = true;
        v.audioSlots.push_back (slot);
        chain.setViewModel (v);
        chain.resized();
        auto* host = chain.findSlotHost (RackSlotKind::AudioEffect, 0);
        ASSERT_NE (host, nullptr) << type;
        auto* panel = host->getPanel();
        ASSERT_NE (panel, nullptr) << type;
        auto* strip = host->getModulatorStrip();
        ASSERT_NE (strip, nullptr) << type;
        const int stripWidth = strip->getModulatorAreaWidth (host->getHeight());
        EXPECT_GT (stripWidth, 0) << type;
        EXPECT_EQ (panel->getX(), stripWidth) << type;
        EXPECT_EQ (host->getWidth(), stripWidth + panel->getWidth()) << type;
        for (auto* child : panel->getChildren())
        {
            if (child->isVisible() && !child->getBounds().isEmpty())
            {
                EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << type << ": " << child->getName();
            }
        }

        const auto at = juce::Point<float> (20.0f, 100.0f);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -1.0f;
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  host, host, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        host->mouseWheelMove (e, wheel);
        EXPECT_GT (strip->getScrollOffset(), 0) << type;
    }
}

// The strip keeps its slots and open slot while the stored slots and the
// engine objects stay (its own edit coming back included); a recreated engine
// track restores it from the stored slots.
TEST (RackSlotModulators, TheStripResetsOnlyWhenItsSlotsOrEngineObjectsChange)
{
    RackChainComponent chain;
    chain.setSize (900, 260);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    int firstTrack = 0, secondTrack = 0; // only compared
    auto v = audioTrack (0);
    auto slot = audioSlot (v.owner, 0);
    slot.modulatorsOpen = true;
    slot.modulatorSlots = juce::JSON::parse (R"([{"slot": 0, "type": 1}])");
    slot.engineAux = reinterpret_cast<Track*> (&firstTrack);
    v.audioSlots.push_back (slot);
    chain.setViewModel (v);
    RackSlotHost* host = chain.findSlotHost (RackSlotKind::AudioEffect, 0);
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    ASSERT_NE (strip, nullptr);
    strip->setSlotSelected (0, true);
    chain.setViewModel (v);
    EXPECT_EQ (strip->getOpenSlot(), 0) << "the same slots for the same objects";

    strip->applyKindChoice (3, 4); // a step sequencer, opened
    const auto reports = intentsOf<SetModulatorStateIntent> (sent);
    ASSERT_EQ (reports.size(), 1u);
    v.audioSlots[0].modulatorSlots = reports[0].state;
    chain.setViewModel (v);
    EXPECT_EQ (strip->getOpenSlot(), 3) << "the echo of its own edit";

    // A change the strip holds but never reported survives the same update...
    strip->slot (3).stepCount = 5;
    chain.setViewModel (v);
    EXPECT_EQ (strip->getSlots()[3].stepCount, 5);
    // ...and goes when the engine track is a new one: the stored slots return.
    v.audioSlots[0].engineAux = reinterpret_cast<Track*> (&secondTrack);
    chain.setViewModel (v);
    EXPECT_EQ (strip->getSlots()[3].stepCount, 16);
    EXPECT_EQ (strip->getSlots()[3].type, 4);
    EXPECT_EQ (host->getModulatorStrip(), strip);
}

TEST (RackSlotModulators, TheModulatorKeyNamesSlotsObjectsNumberAndStrip)
{
    int a = 0, b = 0;
    const auto slots = juce::JSON::parse (R"([{"slot": 1, "type": 2, "rateHz": 0.1}])");
    const auto key = RackSlotHost::makeModulatorKey (slots, &a, nullptr, &b, nullptr, 3, 17);
    const auto parts = juce::StringArray::fromTokens (key, "|", "");
    ASSERT_EQ (parts.size(), 7);
    EXPECT_EQ (parts[0], juce::JSON::toString (slots, true, 15));
    EXPECT_FALSE (parts[0].containsChar ('\n'));
    EXPECT_EQ (parts[1], juce::String::toHexString ((juce::pointer_sized_int) &a));
    EXPECT_EQ (parts[2], "0");
    EXPECT_EQ (parts[5], "3");
    EXPECT_EQ (parts[6], "17");
    EXPECT_TRUE (RackSlotHost::makeModulatorKey ({}, nullptr, nullptr, nullptr, nullptr, 0, 1).startsWith ("|"))
        << "no slots: empty text";
    EXPECT_NE (key, RackSlotHost::makeModulatorKey (slots, &a, nullptr, &b, nullptr, 3, 18)) << "another strip";
}

// A note held on a MIDI monitor's keys is let go while its host still
// stands when the chain rebuilds: a panel's own teardown would call back into
// a host being destroyed.
TEST (RackSlotPanels, ANoteHeldOnAMidiMonitorEndsBeforeItsHostGoes)
{
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1400, 300);
    auto v = instrumentTrack (1, 0);
    v.midiSlots[0].isInternal = true;
    v.midiSlots[0].internalPluginId = "midi_monitor";
    v.midiSlots[0].pluginPath = {};
    chain.setViewModel (v);
    auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, 0);
    ASSERT_NE (host, nullptr);
    auto* monitor = dynamic_cast<MidiMonitorMidiEffect*> (host->getPanel());
    ASSERT_NE (monitor, nullptr);
    monitor->setSize (400, 260);
    const auto keys = monitor->getKeyboardBounds();
    ASSERT_FALSE (keys.isEmpty());
    juce::WeakReference<RackSlotHost> weakHost (host);
    std::vector<std::pair<bool, bool>> offs; // (note on, host still alive)
    monitor->onPreviewNote = [&] (int, bool on, int) { offs.push_back ({on, weakHost != nullptr}); };
    monitor->mouseDown (VirodadTest::mouseEventOn (*monitor, keys.getCentre().toFloat(),
                                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    ASSERT_TRUE (monitor->isKeyboardHeld());

    auto rebuilt = v;
    rebuilt.audioSlots.push_back (audioSlot (v.owner, 0));
    chain.setViewModel (rebuilt);
    ASSERT_EQ (offs.size(), 2u);
    EXPECT_TRUE (offs[0].first);
    EXPECT_FALSE (offs[1].first);
    EXPECT_TRUE (offs[1].second) << "released while the host stood";
}
