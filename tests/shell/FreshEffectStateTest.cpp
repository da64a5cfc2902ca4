/*
 * Checks that the state lookups for audio and MIDI effects build an editor, hand back the state it
 * reports and destroy it again, and that they give an empty var where no editor can be built. Stub
 * editors are swapped into the process-wide registries, and a shared count of living stubs shows
 * whether one outlived the call. The registries have to be filled before an entry is replaced,
 * since entries are looked up by id.
 */
#include "shell/FreshEffectState.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/ModulatableSlotComponent.h"

#include <gtest/gtest.h>

namespace
{
int liveEditors = 0;

struct StubEditor : InternalEffectComponent
{
    StubEditor() { ++liveEditors; }
    ~StubEditor() override { --liveEditors; }
    juce::String getEffectTypeId() const override { return "delay"; }
    juce::var getState() const override
    {
        // The var returned below holds a reference count on the object, so the raw new is released
        // with the last var.
        auto* o = new juce::DynamicObject();
        o->setProperty ("time", 0.25);
        return o;
    }
};

struct StubMidiEditor : InternalMidiEffectComponent
{
    StubMidiEditor() { ++liveEditors; }
    ~StubMidiEditor() override { --liveEditors; }
    juce::String getDisplayName() const override { return "Pitch"; }
    int getPreferredWidth() const override { return 360; }
    // A bare number rather than an object, so the test also covers a state without properties.
    juce::var getState() const override { return 7; }
};

// Installs an editor factory on a registered entry for one test and puts the
// old one back.
template <typename Registry, typename Editor>
struct FactoryOverride
{
    // at() throws for an id that is not registered. The entry is kept by reference, so the
    // destructor restores the very element that was changed.
    explicit FactoryOverride (const char* id) : entry (Registry::instance().entries.at (id))
    {
        saved = entry.editorFactory;
        entry.editorFactory = [] { return std::make_unique<Editor>(); };
    }
    ~FactoryOverride() { entry.editorFactory = saved; }
    typename std::remove_reference_t<decltype (Registry::instance().entries.at (""))>& entry;
    decltype (entry.editorFactory) saved;
};

TEST (FreshEffectState, TakesANewEditorsStateAndDropsTheEditor)
{
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    {
        FactoryOverride<InternalEffectRegistry, StubEditor> delay ("delay");
        const auto state = freshEffectState ("delay");
        EXPECT_DOUBLE_EQ ((double)state["time"], 0.25);
        // The stub's constructor raised the count to 1 during the call, so zero here means its
        // destructor has run.
        EXPECT_EQ (liveEditors, 0);
        EXPECT_TRUE (freshEffectState ("Delay").isVoid()); // exact, case-sensitive ids
    }
    {
        FactoryOverride<InternalMidiEffectRegistry, StubMidiEditor> pitch ("midi_pitch");
        EXPECT_EQ ((int)freshMidiEffectState ("midi_pitch"), 7);
        EXPECT_EQ (liveEditors, 0);
        EXPECT_TRUE (freshEffectState ("midi_pitch").isVoid()); // not an audio effect
    }
}

TEST (FreshEffectState, UnknownTypesAndTypesWithoutAnEditorGiveAnEmptyVar)
{
    EXPECT_TRUE (freshEffectState ("no_such_effect").isVoid());
    EXPECT_TRUE (freshMidiEffectState ("").isVoid());
    // Registered, but no editor factory installed for it.
    registerAllInternalEffects();
    auto& entry = InternalEffectRegistry::instance().entries.at ("gain");
    const auto saved = entry.editorFactory;
    // The registry outlives this test, so the factory is put back below for whichever test runs
    // next.
    entry.editorFactory = nullptr;
    EXPECT_TRUE (freshEffectState ("gain").isVoid());
    entry.editorFactory = saved;
}
} // namespace
