// The impulse-response editor as the rack makes it: its knobs' captions and
// colours, and the pan knobs' shared pan look.

#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/IRInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

// Makes the impulse-response editor through the registry's factory for "ir" and reads fonts,
// justification and colours directly from its controls, without painting. The palette is reset
// before the editor is built, so the colours compared are the default theme's. Each of the four
// slots then goes through the same checks.
TEST (IREditorKnobStyle, CaptionsAreSmallLabelsKnobsTakeTheLabelColourAndPanKnobsThePanLook)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    registerAllInternalEffects();
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("ir");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->editorFactory);
    auto made = entry->editorFactory();
    auto* editor = dynamic_cast<IRInternalEffect*> (made.get());
    ASSERT_NE (editor, nullptr);
    const auto& palette = ThemePalette::instance();

    for (int s = 0; s < 4; ++s)
    {
        auto& slot = editor->getSlot (s);
        // The members are references because JUCE components cannot be copied; the loop reads the
        // slot's live controls.
        struct Knob
        {
            MappedKnob& knob;
            juce::Label& caption;
        };
        for (const auto& k : {Knob {slot.level, slot.levelCaption}, Knob {slot.pan, slot.panCaption},
                              Knob {slot.delay, slot.delayCaption}})
        {
            EXPECT_FLOAT_EQ (k.caption.getFont().getHeight(), 8.0f) << s << " " << k.knob.getName();
            EXPECT_EQ (k.caption.getJustificationType(), juce::Justification::centred);
            EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxTextColourId), palette.text.label) << k.knob.getName();
            // Only alpha is compared, so a fully transparent outline passes whatever its RGB
            // value.
            EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0) << k.knob.getName();
        }
        EXPECT_EQ (slot.level.findColour (juce::Slider::rotarySliderFillColourId), palette.accent.primary);
        // The pan knob wears the shared pan look: a grey fill over the arc background.
        const auto panFill = slot.pan.findColour (juce::Slider::rotarySliderFillColourId);
        EXPECT_NE (panFill, palette.accent.primary) << s;
        // Zero saturation means equal red, green and blue, so a grey of any brightness passes.
        EXPECT_EQ (panFill.getSaturation(), 0.0f) << s;
        // The cast asks only whether custom colours are set, not which ones they are.
        EXPECT_TRUE ((bool) slot.pan.customColours) << s;
    }
}
