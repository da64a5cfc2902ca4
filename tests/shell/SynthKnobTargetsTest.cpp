#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"

#include "instrumentpanels/synth/SynthPanel.h"
#include "widgets/WaveformPickerPopup.h"
#include "widgets/WaveformCatalogue.h"
#include "instruments/synth/SynthOscillator.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// The running window with the synth on track 2 shown in the Rack tab.
class SynthKnobTargets : public VirodadTest::DemoShellWindowFixture
{
protected:
    SynthPanel* synth = nullptr;
    Virodad::Rack::RackSlotHost* host = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        auto& store = shell->getStore();
        store.dispatch (LoadInternalInstrumentAction{1, "synth", {}, makeActionUndoInfo ("Load instrument", true, false)});
        store.dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* s = dynamic_cast<SynthPanel*> (chain.getHost (i)->getInstrumentPanel()))
                {
                    synth = s;
                    host = chain.getHost (i);
                }
            return synth != nullptr && synth->isShowing();
        }));
    }

};
} // namespace

// Scripts name the synth's controls and section titles by "knob/<name>"; the
// area is the control's own, in the window; unknown names find nothing.
TEST_F (SynthKnobTargets, KnobPathsResolveToTheSynthsControlsAndTitles)
{
    struct Case
    {
        const char* target;
        juce::Component* expected;
    };
    const Case cases[] = {{"knob/cutoff", &synth->cutoff}, {"knob/ Resonance ", &synth->resonance},
                          {"knob/osc2", &synth->osc[1].bar}, {"knob/volume", &synth->master}};
    for (const auto& c : cases)
    {
        juce::Rectangle<float> area;
        juce::Component* found = nullptr;
        ASSERT_TRUE (shell->resolveUiTarget (c.target, area, &found)) << c.target;
        EXPECT_EQ (found, c.expected) << c.target;
        EXPECT_EQ (area, shell->getLocalArea (c.expected, c.expected->getLocalBounds()).toFloat()) << c.target;
    }

    // A title is found once it has been painted, as a part of its display.
    VirodadTest::pumpMessages (300);
    juce::Rectangle<float> title;
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("knob/filtertitle", title, &found));
    EXPECT_EQ (found, nullptr);
    EXPECT_TRUE (shell->getLocalArea (&synth->filterDisplay, synth->filterDisplay.getLocalBounds()).toFloat().contains (title));

    juce::Rectangle<float> none;
    EXPECT_FALSE (shell->resolveUiTarget ("knob/nothing", none));
    EXPECT_FALSE (shell->resolveUiTarget ("knob/cut", none));
}

// The instrument's modulator toggle is found by name and opens the strip when
// clicked there; the slots' squares exist only while the strip is open.
TEST_F (SynthKnobTargets, TheModulatorToggleOpensTheStripWhoseSquaresThenResolve)
{
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    ASSERT_NE (strip, nullptr);
    ASSERT_FALSE (strip->isExpanded());
    juce::Rectangle<float> area;
    EXPECT_FALSE (shell->resolveUiTarget ("modulator/slot/0/square", area)) << "closed strip";

    auto& toggle = host->getModulatorToggle();
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("modulator/toggle", area, &found));
    EXPECT_EQ (found, &toggle);
    EXPECT_EQ (area, shell->getLocalArea (&toggle, toggle.getLocalBounds()).toFloat());
    const auto centre = area.getCentre().toInt();
    ASSERT_EQ (shell->getComponentAt (centre), &toggle) << "nothing covers it";

    // A click where the anchor points opens the strip through the store.
    toggle.mouseUp (VirodadTest::mouseEventOn (toggle, toggle.getLocalPoint (shell, centre).toFloat()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return strip->isExpanded() && host->isShowing(); }));
    VirodadTest::pumpMessages (10);

    juce::Rectangle<float> first, third;
    found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("modulator/slot/0/square", first, &found));
    ASSERT_TRUE (shell->resolveUiTarget ("modulator/slot/2/square", third, &found));
    EXPECT_EQ (found, nullptr) << "a square is a part of the strip";
    EXPECT_EQ (first, shell->getLocalArea (host, strip->slotButtonBounds (0)).toFloat());
    EXPECT_EQ (third, shell->getLocalArea (host, strip->slotButtonBounds (2)).toFloat());
    EXPECT_FALSE (first.isEmpty());
    EXPECT_GT (third.getY(), first.getBottom()) << "slots stack downwards";
    EXPECT_TRUE (host->getLocalBounds().contains (strip->slotButtonBounds (2))) << "inside the instrument's cell";

    for (const auto* none : {"modulator/slot/8/square", "modulator/slot/-1/square", "modulator/toggle/x"})
        EXPECT_FALSE (shell->resolveUiTarget (none, area)) << none;
}

namespace
{
WaveformPickerPopup* findOpenWaveformPicker()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* picker = dynamic_cast<WaveformPickerPopup*> (child))
                    return picker;
    return nullptr;
}
} // namespace

// A click on an oscillator's waveform bar opens the searchable picker in a
// call-out; typed text narrows it, the arrows apply each waveform at once,
// Return keeps one and closes, and Escape puts back the one it opened with.
TEST_F (SynthKnobTargets, TheWaveformBarsPickerSearchesBrowsesAndRevertsInTheEngine)
{
    auto* engine = synth->liveEngine();
    ASSERT_NE (engine, nullptr);
    auto& bar = synth->osc[0].bar;
    ASSERT_EQ (bar.getWaveform(), 2);
    auto openPicker = [&] {
        const auto centre = bar.getLocalBounds().getCentre().toFloat();
        bar.mouseDown (VirodadTest::mouseEventOn (bar, centre));
        WaveformPickerPopup* picker = nullptr;
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return (picker = findOpenWaveformPicker()) != nullptr; }));
        return picker;
    };

    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getWidth(), 474) << "27 shapes: search and categories";
    for (const char* c = "bell"; *c != 0; ++c)
        EXPECT_TRUE (picker->keyPressed (juce::KeyPress (0, juce::ModifierKeys(), (juce::juce_wchar) *c)));
    VirodadTest::pumpMessages (5); // the search box reports its text change from the message loop
    // "bell" matches RING, BELL FM and MALLET by their keywords, in display order.
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (engine->fixed.waveform[0], 16) << "RING applied while browsing";
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() == nullptr; })) << "closed";
    EXPECT_EQ (engine->fixed.waveform[0], 18) << "BELL FM kept";
    EXPECT_EQ (bar.getWaveform(), 19);

    picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (engine->fixed.waveform[0], 16) << "RING, the tile before BELL FM (J-NO is hidden)";
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return findOpenWaveformPicker() == nullptr; }));
    EXPECT_EQ (engine->fixed.waveform[0], 18) << "Escape restored the opening waveform";
    EXPECT_EQ (bar.getWaveform(), 19);
}

namespace
{
std::vector<juce::Point<float>> iconPoints (int id, float shape, juce::Rectangle<float> area, int points)
{
    juce::Path path;
    buildWaveformIconPath (path, id, area, shape, points);
    std::vector<juce::Point<float>> out;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            out.push_back ({it.x1, it.y1});
    return out;
}
} // namespace

// In the running program the icons of the oscillator-drawn shapes are the
// synth's own oscillator; NOISE tilts and rescales its contour, and 4-BIT SINE
// is drawn in flat steps joined by vertical lines.
TEST_F (SynthKnobTargets, WaveformIconsAreDrawnFromTheSynthsOscillator)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 128.0f, 100.0f);
    const float cy = 50.0f, A = 42.0f;

    // VOWEL at shape 0.5: one cycle at 375 Hz after 512 samples, unscaled.
    SynthOscillator oscillator;
    oscillator.setSampleRate (48000.0);
    oscillator.seed (1);
    oscillator.setWaveform (21);
    oscillator.shapeTarget = 0.5f;
    oscillator.noteStart (375.0);
    oscillator.update();
    for (int i = 0; i < 512; ++i)
        oscillator.nextSample();
    const auto vowel = iconPoints (22, 0.5f, area, 24);
    ASSERT_EQ (vowel.size(), 129u);
    for (size_t k = 0; k < vowel.size(); ++k)
        ASSERT_NEAR (vowel[k].y, cy - A * (float) oscillator.nextSample(), 0.01f) << "sample " << k;

    // DRAWBAR and NOISE (tilted bright) reach exactly 0.9 of the height at their peak.
    for (auto [id, shape] : {std::pair{25, 0.5f}, std::pair{4, 0.95f}, std::pair{4, 0.1f}})
    {
        float largest = 0.0f;
        for (auto p : iconPoints (id, shape, area, 24))
            largest = std::max (largest, std::abs (cy - p.y) / A);
        EXPECT_NEAR (largest, 0.9f, 0.001f) << id << " at " << shape;
    }

    // 4-BIT SINE: every segment is flat or vertical.
    const auto steps = iconPoints (6, 0.5f, area, 78);
    ASSERT_GT (steps.size(), 79u);
    for (size_t k = 1; k < steps.size(); ++k)
        EXPECT_TRUE (std::abs (steps[k].x - steps[k - 1].x) < 0.001f || std::abs (steps[k].y - steps[k - 1].y) < 0.001f)
            << "segment " << k;
}
