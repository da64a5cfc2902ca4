/*
 * Runs each editor panel of the family table, audio and MIDI, through the same checks on its
 * state, its controls and its slot. Test bodies build a fresh panel with make, drive it through
 * the Made wrapper or its controls, and compare the result as JSON text with what EditorFamily
 * reads or gives as default for the same type id. The published count tells silent changes from
 * announced ones: loading a state must leave it alone, while a user's change or a reset adds one.
 * A last test pins widths, the row count and special default keys of the table itself, without a
 * panel.
 */
#include "EditorTestSupport.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using EditorTest::make;

juce::String json (const juce::var& v) { return juce::JSON::toString (v, true); }

// Every number in the state pushed far out of range; flags flipped.
juce::var outOfRange (const juce::var& state, double value)
{
    // The var returned at the end takes a counted reference to this object, so nothing deletes it
    // by hand. A state that is not an object gives an empty object.
    auto* o = new juce::DynamicObject();
    if (auto* src = state.getDynamicObject())
    {
        for (const auto& p : src->getProperties())
        {
            // A bool var is none of these three types, so flags are copied as they are, like
            // strings and arrays. Integer keys receive a double.
            const bool number = p.value.isDouble() || p.value.isInt() || p.value.isInt64();
            o->setProperty (p.name, number ? juce::var (value) : p.value);
        }
    }
    return juce::var (o);
}

class EveryEditor : public ::testing::TestWithParam<const EditorFamily::Row*>
{
protected:
    void SetUp() override { VirodadTest::prepareDesktopForWindows(); }
};

TEST_P (EveryEditor, DefaultStateRoundTripsWithoutPublishing)
{
    auto m = make (*GetParam());
    ASSERT_NE (m, nullptr);
    const auto defaults = m->getDefaultState();
    ASSERT_TRUE (defaults.isObject());
    m->setState (defaults);
    EXPECT_EQ (json (m->getState()), json (defaults));
    EXPECT_EQ (m->published, 0);
    // The record's own keys, in its writer's order, and nothing else.
    EXPECT_EQ (json (m->getState()), json (EditorFamily::readState (GetParam()->typeId, GetParam()->midi, defaults)));
}

TEST_P (EveryEditor, MissingAndOutOfRangeKeysReadClamped)
{
    auto m = make (*GetParam());
    ASSERT_NE (m, nullptr);
    const auto* row = GetParam();
    // Four inputs: no keys at all, every number far too high, every number far too low, and a
    // value that is no object. The panel must settle on the same state as the family's reader for
    // each.
    for (const auto& input : {juce::var (new juce::DynamicObject()), outOfRange (m->getDefaultState(), 1.0e9),
                              outOfRange (m->getDefaultState(), -1.0e9), juce::var ("not an object")})
    {
        m->setState (input);
        EXPECT_EQ (json (m->getState()), json (EditorFamily::readState (row->typeId, row->midi, input))) << json (input);
        // What was read reads back to itself.
        const auto once = m->getState();
        m->setState (once);
        EXPECT_EQ (json (m->getState()), json (once));
    }
    EXPECT_EQ (m->published, 0);
}

TEST_P (EveryEditor, EachControlChangePublishesOneWholeState)
{
    auto m = make (*GetParam());
    ASSERT_NE (m, nullptr);
    m->setState (m->getDefaultState());
    for (const auto& c : m->controls->all())
    {
        // Taken afresh for each control, because the count keeps growing over the loop.
        const int before = m->published;
        switch (c->kind)
        {
        case EditorControls::Kind::knob:
        {
            auto& k = *c->knob;
            // Jumps to the end farther from the current value, since a slider set to the value it
            // already has sends nothing. On a range of 0 to 1, 0.7 goes to 0 and 0.5 goes to 1.
            const double target = k.getValue() > (k.getMinimum() + k.getMaximum()) / 2 ? k.getMinimum() : k.getMaximum();
            k.setValue (target, juce::sendNotificationSync);
            break;
        }
        case EditorControls::Kind::choice:
        {
            auto& b = *c->combo;
            // Steps to the next item and wraps at the end: with three items, index 2 gives (2 + 1)
            // % 3 = 0. The change is only real if the box has at least two items.
            const int next = b.getItemId ((b.indexOfItemId (b.getSelectedId()) + 1) % b.getNumItems());
            b.setSelectedId (next, juce::sendNotificationSync);
            break;
        }
        case EditorControls::Kind::toggle:
            c->toggle->setToggleState (!c->toggle->getToggleState(), juce::sendNotificationSync);
            break;
        case EditorControls::Kind::buttons:
            // triggerClick posts a message instead of clicking at once, so the loop has to run
            // before the count is read.
            c->buttons.back()->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            break;
        }
        EXPECT_EQ (m->published, before + 1) << c->name;
        EXPECT_EQ (json (m->last), json (m->getState())) << c->name;
        // The published state is whole: the record written again, every key it writes.
        EXPECT_EQ (json (m->last), json (EditorFamily::readState (GetParam()->typeId, GetParam()->midi, m->last)))
            << c->name;
    }
}

TEST_P (EveryEditor, MutedAndCollapsedRulesOverEveryControl)
{
    auto m = make (*GetParam());
    ASSERT_NE (m, nullptr);
    m->setState (m->getDefaultState());
    // Both lists go back to false, so leaving the muted or collapsed state is checked as well as
    // entering it.
    for (bool muted : {false, true, false})
        for (bool collapsed : {false, true, false})
        {
            m->setMuted (muted);
            m->slot->setCollapsed (collapsed);
            m->panel->setBounds (0, 0, collapsed ? 26 : m->slot->getPanelWidth(), 320); // the rack's full slot height
            // Called by hand because setBounds lays out again only when the size changes, and a
            // step that changes just the muting can keep the same size.
            m->panel->resized();
            for (const auto& c : m->controls->all())
                for (auto* part : c->parts())
                {
                    // isVisible reads the part's own flag, so this works although the panel is on
                    // no desktop.
                    EXPECT_EQ (part->isVisible(), !collapsed && c->isShownNow()) << c->name;
                    EXPECT_EQ (part->isEnabled(), (!muted || c->staysEnabledWhenMuted) && c->isEnabledNow()) << c->name;
                }
            if (m->visualizer != nullptr)
            {
                EXPECT_EQ (m->visualizer->isDimmed(), muted);
                EXPECT_EQ (m->visualizer->isVisible(), !collapsed);
            }
        }
}

TEST_P (EveryEditor, ResetRestoresTheFamilyDefault)
{
    auto m = make (*GetParam());
    ASSERT_NE (m, nullptr);
    // Moves the numbers away from their defaults first, silently, so the single publish counted
    // below comes from the reset.
    m->setState (outOfRange (m->getDefaultState(), 1.0e9));
    if (auto* a = dynamic_cast<AudioEditorPanel*> (m->slot))
        a->resetToDefaults();
    else
        dynamic_cast<InternalMidiEffectComponent*> (m->slot)->onResetToDefaults();
    EXPECT_EQ (m->published, 1);
    const auto expected = EditorFamily::defaultState (GetParam()->typeId, GetParam()->midi);
    if (juce::String (GetParam()->typeId) != "midi_monitor") // a new instance id each time
    {
        EXPECT_EQ (json (m->last), json (expected));
    }
}

// The suffix names each test after its row's editor class. GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Family, EveryEditor, ::testing::ValuesIn (EditorTest::rowsWithPanels()),
                          [] (const auto& info) { return EditorTest::rowName (*info.param).toStdString(); });

TEST (EditorFamilyTable, WidthsAndDefaultsOfTheFamily)
{
    struct Case
    {
        const char* typeId;
        bool midi;
        int width;
    };
    for (const auto& c : {Case{"reverb2", false, 280}, Case{"microshift", false, 280}, Case{"tube", false, 210},
                          Case{"limiter", false, 210}, Case{"tape", false, 228}, Case{"vinyl", false, 228},
                          Case{"midi_random", true, 116}, Case{"midi_monitor", true, 380}})
    {
        const auto* r = EditorFamily::find (c.typeId, c.midi);
        ASSERT_NE (r, nullptr) << c.typeId;
        EXPECT_EQ (r->width, c.width) << c.typeId;
    }
    EXPECT_EQ (EditorFamily::rows().size(), 35u);
    EXPECT_EQ (EditorFamily::find ("filter", true), nullptr); // audio ids are not MIDI ids

    const auto limiter = EditorFamily::defaultState ("limiter", false);
    EXPECT_FALSE (limiter.hasProperty ("colour"));
    EXPECT_EQ ((int) limiter["optoVersion"], 2);
    auto* legacy = new juce::DynamicObject();
    legacy->setProperty ("optoVersion", 1);
    // An optoVersion of 1 is dropped on reading, while a new limiter carries 2.
    EXPECT_FALSE (EditorFamily::readState ("limiter", false, juce::var (legacy)).hasProperty ("optoVersion"));

    for (const char* id : {"reverb", "reverb2"})
    {
        const auto d = EditorFamily::defaultState (id, false);
        EXPECT_EQ ((int) d["stateVersion"], 1) << id;
        EXPECT_EQ (d["presetName"].toString(), "") << id;
    }
    // Two calls give two ids, which is why the reset test cannot compare this editor's whole
    // state.
    EXPECT_NE (EditorFamily::defaultState ("midi_monitor", true)["instanceId"].toString(),
               EditorFamily::defaultState ("midi_monitor", true)["instanceId"].toString());
    EXPECT_TRUE (EditorFamily::defaultState ("nope", false).isVoid());
}
} // namespace
