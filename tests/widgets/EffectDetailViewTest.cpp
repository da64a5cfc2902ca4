/*
 * Builds detail views around a recording editor and a fake processor, then checks what the view
 * passes from one to the other. The editor reaches the view through the effect registry, so
 * registerTestEditor has to run before a view is constructed with the test type id. State,
 * modulator slots and spectrum frames go in through the view's public calls, and the editor's
 * counters show what arrived. Timer ticks are made by calling timerCallback directly, which keeps
 * the frame counts exact.
 */
#include "widgets/EffectDetailView.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::EffectDetailView;

// A registered editor that records what the view hands it.
struct RecordingEditor : InternalEffectComponent
{
    // The registry's factory takes no arguments, so the width comes from a static that can be read
    // during construction.
    RecordingEditor() { setPanelWidth (panelWidthToUse); }
    void setState (const juce::var& s) override { state = s; ++stateCalls; }
    void setModulatorsFromVar (const juce::var&) override { ++slotLoads; }
    void rebindConnectionTargets (const std::vector<juce::Component*>& targets) override
    {
        // Adds up the list lengths, not the calls: one call with two targets raises it by 2.
        rebinds += (int) targets.size();
    }
    bool showsSpectrum() const override { return true; }
    void setSpectrumSampleRate (double rate) override { sampleRate = rate; }
    // Counts each frame, and separately those flagged as new, so a test can tell fresh processor
    // data from a frame that merely clears the display. The first bin is read without a check, so
    // bins must point to at least one value.
    void updateSpectrum (const float* bins, bool isNew) override
    {
        ++frames;
        firstBin = bins[0];
        newFrames += isNew ? 1 : 0;
    }
    int getModulatorStripWidth (int) const override { return stripWidth; }

    static inline int panelWidthToUse = 400;
    int stripWidth = 0;
    juce::var state;
    int stateCalls = 0, slotLoads = 0, rebinds = 0, frames = 0, newFrames = 0;
    float firstBin = -1.0f;
    double sampleRate = 0.0;
};

struct SpectrumProcessor : InternalEffectProcessor
{
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    bool hasSpectrum() const override { return true; }
    bool copySpectrum (float* bins) override
    {
        // Fills 96 bins with a constant, so a first bin of 0.5 in the editor proves that the data
        // came from here.
        for (int i = 0; i < 96; ++i)
            bins[i] = 0.5f;
        return true;
    }
    double getSampleRate() const override { return 48000.0; }
};

const juce::String testTypeId = "detailviewtest";

void registerTestEditor()
{
    registerAllInternalEffects();
    // The registry is a singleton that outlives each test, so a later call finds the type id in
    // place and leaves without registering it twice.
    if (InternalEffectRegistry::instance().findByTypeId (testTypeId) != nullptr)
        return;
    InternalEffectRegistry::Entry entry;
    entry.typeId = testTypeId;
    entry.displayName = "Detail test";
    entry.editorFactory = [] { return std::make_unique<RecordingEditor>(); };
    InternalEffectRegistry::instance().registerEffect (std::move (entry));
}

RecordingEditor& editorOf (EffectDetailView& view)
{
    // Valid only for a view built with the test type id. For an unknown type getEditor returns
    // null, and dereferencing the cast would be undefined.
    return *dynamic_cast<RecordingEditor*> (view.getEditor());
}

TEST (EffectDetailView, SizesWithAndWithoutHeaderAndUnknownTypes)
{
    registerTestEditor();
    // An unknown type still gets usable sizes: 344 is the 320 body plus a 24 header, and 360 is
    // the width floor. With no editor to refresh, the timer stays off.
    EffectDetailView unknown ("no-such-effect", true);
    EXPECT_EQ (unknown.getEditor(), nullptr);
    EXPECT_EQ (unknown.preferredHeight(), 344);
    EXPECT_EQ (unknown.preferredWidth(), 360);
    EXPECT_EQ (unknown.getWidth(), 980);
    EXPECT_EQ (unknown.getHeight(), 480);
    EXPECT_FALSE (unknown.isTimerRunning());
    unknown.applySlotState ("x", juce::Colours::red, 0.5f, 0.0f, true, false, false); // nothing to do, no crash

    EffectDetailView bare (testTypeId, false);
    ASSERT_NE (bare.getEditor(), nullptr);
    EXPECT_EQ (bare.preferredHeight(), 320);
    EXPECT_TRUE (bare.isTimerRunning());
    EXPECT_TRUE (bare.getEditor()->getLayoutFlag());
    EXPECT_EQ (bare.preferredWidth(), 400);
    bare.getEditor()->setCollapsed (true);
    EXPECT_EQ (bare.preferredWidth(), 360); // the collapsed 26 never wins over the floor

    // An editor wider than the view overflows to the right; it never gets less than 320 high.
    auto& wide = editorOf (bare);
    wide.setCollapsed (false);
    // The preferred width is panel plus strip, 400 + 900 = 1300, which beats the view's 1000.
    // Assigning the field triggers no layout, so the setSize that follows is what makes the view
    // place the editor again.
    wide.stripWidth = 900;
    bare.setSize (1000, 200);
    EXPECT_EQ (wide.getBounds(), juce::Rectangle<int> (0, 0, 1300, 320));
    EXPECT_EQ (bare.preferredWidth(), 1300);

    EffectDetailView headed (testTypeId, true);
    headed.setSize (1000, 500);
    // The header takes the top 24 pixels and leaves 500 - 24 = 476. An editor narrower than the
    // view is stretched to the full 1000.
    EXPECT_EQ (headed.getEditor()->getBounds(), juce::Rectangle<int> (0, 24, 1000, 476));
}

TEST (EffectDetailView, SlotChoicesShowTheBoxForTwoOrMoreAndPickOnlyKnownIds)
{
    registerTestEditor();
    EffectDetailView view (testTypeId, true);
    juce::StringArray chosen;
    view.onSlotChosen = [&] (const juce::String& id) { chosen.add (id); };
    // The view offers no accessor for its choice box, so it is looked up by type among the
    // children. Null means there is none, and the assertion below stops the test before it is
    // used.
    auto* box = [&]() -> juce::ComboBox*
    {
        for (auto* c : view.getChildren())
            if (auto* b = dynamic_cast<juce::ComboBox*> (c))
                return b;
        return nullptr;
    }();
    ASSERT_NE (box, nullptr);

    view.setSlotChoices ({ "EQ 1" }, { "fx1" }, 0);
    EXPECT_FALSE (box->isVisible());
    view.setSlotChoices ({ "EQ 1", "EQ 2" }, { "fx1", "fx2" }, 1);
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getSelectedItemIndex(), 1);
    EXPECT_EQ (box->getRight(), view.getWidth() - 24 - 44 - 2); // left of X and Pin, inset by 2
    // The slot is 220 wide and loses 2 pixels on each side. In the default 980 wide view the box
    // therefore spans 694 to 910.
    EXPECT_EQ (box->getWidth(), 220 - 4);
    EXPECT_TRUE (chosen.isEmpty()) << "selection is set without notification";

    // Same names: the box keeps its items; the ids and selection still update.
    view.setSlotChoices ({ "EQ 1", "EQ 2" }, { "a" }, 0);
    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getSelectedItemIndex(), 0);

    box->setSelectedItemIndex (1, juce::sendNotificationSync); // index 1 has no id now
    EXPECT_TRUE (chosen.isEmpty());
    // The box has to be on another index first, as it was just now, because a combo box sends no
    // change when the same item is selected again.
    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (chosen, juce::StringArray ({ "a" }));

    EXPECT_FALSE (view.isPinned());
    view.setPinned (true);
    EXPECT_TRUE (view.isPinned());
    // Without a header, pinning has no effect and the view keeps reporting unpinned.
    EffectDetailView bare (testTypeId, false);
    bare.setPinned (true);
    EXPECT_FALSE (bare.isPinned());
}

TEST (EffectDetailView, SameModulatorBindingLoadsTheSlotsOnce)
{
    registerTestEditor();
    EffectDetailView view (testTypeId, false);
    auto& editor = editorOf (view);
    SpectrumProcessor processor;
    juce::var slots = juce::JSON::parse (R"([{"shape": 2, "rate": 0.333333333333333}])");

    view.applyModulatorBinding (nullptr, &processor, nullptr, slots);
    // The second binding carries a freshly parsed copy that shares no objects with the first. One
    // load therefore shows that slots are compared by content, and that the fraction survives the
    // trip through text.
    view.applyModulatorBinding (nullptr, &processor, nullptr, juce::JSON::parse (juce::JSON::toString (slots)));
    EXPECT_EQ (editor.slotLoads, 1);
    EXPECT_EQ (editor.getLiveProcessor(), &processor);
    view.applyModulatorBinding (nullptr, nullptr, nullptr, slots); // another processor: reload
    EXPECT_EQ (editor.slotLoads, 2);
    EXPECT_EQ (editor.getLiveProcessor(), nullptr);
    // Rebinding is waited for with the message loop running, for at most 2000 ms, instead of being
    // expected straight after the call.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.rebinds >= 2; }, 2000));

    // State is pushed with the applying flag up, and the editor expands.
    bool sawFlag = false;
    // Collapsing comes before the callback is installed, so the callback sees just the expansion
    // made by applySlotState. If the editor were already open there would be no change to report,
    // and sawFlag would stay false.
    editor.setCollapsed (true);
    editor.onCollapsedChanged = [&] (bool) { sawFlag = view.isApplyingState(); };
    view.applySlotState ("s", juce::Colours::orange, 0.25f, -0.5f, true, true, false);
    EXPECT_TRUE (sawFlag);
    EXPECT_FALSE (view.isApplyingState());
    EXPECT_FALSE (editor.isCollapsed());
    EXPECT_EQ (editor.state, juce::var ("s"));
    EXPECT_TRUE (editor.isMuted() && editor.isSoloed());
    EXPECT_FLOAT_EQ (editor.getMix(), 0.25f);
    EXPECT_FLOAT_EQ (editor.getPan(), -0.5f);
    EXPECT_EQ (editor.getAccentColour(), juce::Colours::orange);
}

TEST (EffectDetailView, ClockFeedsTheSpectrumFromALiveProcessorOnly)
{
    registerTestEditor();
    EffectDetailView view (testTypeId, true);
    auto& editor = editorOf (view);
    int ticks = 0;
    view.onTick = [&] { ++ticks; };
    auto processor = std::make_unique<SpectrumProcessor>();
    view.setProcessor (processor.get());

    // One tick calls onTick, then hands the editor the processor's sample rate and a frame marked
    // as new.
    view.timerCallback();
    EXPECT_EQ (ticks, 1);
    EXPECT_EQ (editor.newFrames, 1);
    EXPECT_FLOAT_EQ (editor.firstBin, 0.5f);
    EXPECT_DOUBLE_EQ (editor.sampleRate, 48000.0);

    processor.reset(); // its token turns false: the view never touches it again
    view.timerCallback();
    // After the processor is gone the editor still gets a frame, but one of zeros that is not
    // marked new, so the old curve does not linger.
    EXPECT_EQ (editor.frames, 2);
    EXPECT_EQ (editor.newFrames, 1);
    EXPECT_FLOAT_EQ (editor.firstBin, 0.0f);

    // A placeholder drops the binding, hides the editor and stops the refresh.
    auto second = std::make_unique<SpectrumProcessor>();
    // This processor stays alive to the end of the test. When new frames stop later, that can only
    // come from the placeholder's release, not from the processor's deletion.
    view.setProcessor (second.get());
    view.setPlaceholder (true, "No EQ on this track");
    EXPECT_FALSE (editor.isVisible());
    view.timerCallback();
    // onTick still fires under a placeholder; the frame count staying at 2 shows that the editor
    // refresh is what stops.
    EXPECT_EQ (ticks, 3);
    EXPECT_EQ (editor.frames, 2);
    view.setPlaceholder (false, {});
    EXPECT_TRUE (editor.isVisible());
    view.timerCallback();
    EXPECT_EQ (editor.newFrames, 1) << "the placeholder released the processor";

    view.closeRequested = true;
    view.timerCallback();
    // Frame 3 came from the tick after the placeholder was lifted. Once a close is requested, a
    // further tick adds none.
    EXPECT_EQ (editor.frames, 3);
}

TEST (EffectDetailView, HeaderScreenshot)
{
    registerTestEditor();
    EffectDetailView view (testTypeId, true);
    view.setTitle ("Track 2 FX 1: EQ");
    view.setSlotChoices ({ "EQ", "EQ 2" }, { "a", "b" }, 0);
    view.setPlaceholder (true, "No EQ on this track");
    auto image = view.createComponentSnapshot (view.getLocalBounds());
    juce::PNGImageFormat png;
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("effect-detail-view.png");
    // FileOutputStream appends to an existing file, so an image left by an earlier run has to be
    // deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    png.writeImageToStream (image, out);
    // The point lies well below the 24 pixel header, where the placeholder has hidden the editor.
    // Alpha is forced to 1 on both sides so that just the colour is compared.
    EXPECT_EQ (image.getPixelAt (500, 200).withAlpha (1.0f),
               ThemePalette::instance().app.pluginWindow.background.withAlpha (1.0f));
}
} // namespace
