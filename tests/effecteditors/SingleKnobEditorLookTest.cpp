// The one-knob editors as the rack makes them (the registry's editor
// factories): the name caption's font and the value box's colours.

#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/MaximizeInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
class SingleKnobEditorLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The assertions compare against the palette singleton, so it is put back to its defaults
        // before an editor is made.
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        registerAllInternalEffects();
        registerBuiltInEffectEditors();
    }
};
} // namespace

TEST_F (SingleKnobEditorLook, CaptionIsASmallLabelAndTheValueBoxUsesTheLabelColour)
{
    struct Case
    {
        const char* typeId;
        const char* name;
        float captionHeight; // the constructor's size less two
        bool bold;
    };
    for (const auto& c : {Case {"maximize", "Maximize", 9.0f, true}, Case {"exciter", "Exciter", 8.0f, false}})
    {
        // The editor comes out of the registry entry, so both registrations in SetUp must have run
        // by now.
        const auto* entry = InternalEffectRegistry::instance().findByTypeId (c.typeId);
        ASSERT_NE (entry, nullptr) << c.typeId;
        // The factory is called next, so an entry without one has to end the test here.
        ASSERT_TRUE (entry->editorFactory) << c.typeId;
        auto editor = entry->editorFactory();
        editor->setBounds (0, 0, 100, 320);
        // The knob is found by its component ID, which equals the effect's name; the caption is
        // found by its text among the editor's direct children.
        auto* knob = dynamic_cast<MappedKnob*> (editor->findChildWithID (c.name));
        ASSERT_NE (knob, nullptr) << c.typeId;
        juce::Label* caption = nullptr;
        for (auto* child : editor->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == c.name)
                caption = l;
        ASSERT_NE (caption, nullptr) << c.typeId;
        EXPECT_FLOAT_EQ (caption->getFont().getHeight(), c.captionHeight) << c.typeId;
        EXPECT_EQ (caption->getFont().isBold(), c.bold) << c.typeId;
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId), ThemePalette::instance().text.label) << c.typeId;
        // Only the alpha counts: at 0 no outline shows, whatever its red, green and blue are.
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0) << c.typeId;
        EXPECT_EQ (knob->getTooltip(), "How much of the effect is applied.");
        EXPECT_EQ (knob->getTextValueSuffix(), "%");
    }
}
