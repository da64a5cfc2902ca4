// Built-in audio editors as the rack's registry makes them: the size each
// starts at before a slot lays it out, and the bitcrusher's labels and switch.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"

#include "Screenshots.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<InternalEffectComponent> madeByRegistry (const char* typeId)
{
    VirodadTest::prepareDesktopForWindows();
    registerAllInternalEffects();
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
    if (entry == nullptr || !entry->editorFactory)
        return {};
    return entry->editorFactory();
}
} // namespace

TEST (EditorStartingShape, EachAudioEditorStartsAtItsOwnSize)
{
    const struct
    {
        const char* typeId;
        int width, height;
    } cases[] = {{"bitcrusher", 140, 320}, {"filter", 298, 320}, {"limiter", 210, 320},
                 {"overdrive", 186, 320},  {"reverb", 260, 320},  {"reverb2", 280, 360},
                 {"tape", 228, 320},       {"tube", 210, 320},    {"vinyl", 228, 320}};
    for (const auto& c : cases)
    {
        auto editor = madeByRegistry (c.typeId);
        ASSERT_NE (editor, nullptr) << c.typeId;
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.typeId;
    }
}

// The four knob labels are bold 10; the switch is the themed, mappable toggle
// button, and a click on it writes "preventAliasing".
TEST (EditorStartingShape, BitcrusherLabelsAreBoldAndTheSwitchIsTheThemedToggle)
{
    ThemePalette::resetToDefaultsForTesting();
    auto made = madeByRegistry ("bitcrusher");
    auto* editor = dynamic_cast<BitcrusherInternalEffect*> (made.get());
    ASSERT_NE (editor, nullptr);
    auto& c = editor->getControls();
    for (const auto* name : {"Bit Depth", "Sample Rate", "Noise", "Jitter"})
    {
        const auto font = c.find (name)->label->getFont();
        EXPECT_FLOAT_EQ (font.getHeight(), 10.0f) << name;
        EXPECT_TRUE (font.isBold()) << name;
    }
    auto* toggle = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (c.find ("Prevent Aliasing")->toggle.get());
    ASSERT_NE (toggle, nullptr) << "the switch is the themed toggle button";
    EXPECT_EQ (toggle->getButtonText(), "Prevent Aliasing");
    EXPECT_EQ (toggle->getTooltip(), "Filters above the reduced Nyquist before resampling. Needs Rate below Full.");
    int published = 0;
    editor->onStateChanged = [&published] (const juce::var&) { ++published; };
    toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE ((bool) editor->getState()["preventAliasing"]);
    EXPECT_TRUE (editor->display.view.smoothing) << "the display follows the switch";
    EXPECT_EQ (published, 1);
    editor->setState (editor->getDefaultState());
    EXPECT_FALSE (toggle->getToggleState()) << "a restored state turns the switch off";
    EditorTest::saveShot (*editor, "bitcrusher_start");
}

// Each editor starts in its own accent, before the rack gives it the slot's colour.
TEST (EditorStartingShape, EachAudioEditorStartsInItsOwnAccent)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    const struct
    {
        const char* typeId;
        juce::Colour accent;
    } cases[] = {{"bitcrusher", p.internalEffects.bitcrusher}, {"overdrive", p.internalEffects.overdrive},
                 {"reverb", p.internalEffects.reverb},         {"reverb2", juce::Colour (0xff44ccdd)},
                 {"tape", p.internalEffects.tape},             {"tube", p.internalEffects.tube},
                 {"vinyl", p.internalEffects.vinyl},           {"multiband", p.accent.primary}};
    for (const auto& c : cases)
    {
        auto editor = madeByRegistry (c.typeId);
        ASSERT_NE (editor, nullptr) << c.typeId;
        EXPECT_EQ (editor->getAccentColour(), c.accent) << c.typeId;
    }
}

// An editor without a colour of its own still draws its slot frame in the
// panel's default slate, never in a transparent one.
TEST (EditorStartingShape, EveryAudioEditorStartsWithAnOpaqueAccent)
{
    VirodadTest::prepareDesktopForWindows();
    registerAllInternalEffects();
    registerBuiltInEffectEditors();
    int made = 0;
    for (const auto* entry : listInternalEffects())
    {
        if (!entry->editorFactory)
            continue;
        auto editor = entry->editorFactory();
        if (editor == nullptr)
            continue;
        ++made;
        EXPECT_TRUE (editor->getAccentColour().isOpaque()) << entry->typeId;
        if (entry->typeId == "gain")
        {
            editor->setSize (juce::jmax (120, editor->getWidth()), juce::jmax (200, editor->getHeight()));
            EditorTest::saveShot (*editor, "gain_default_accent");
        }
    }
    EXPECT_GT (made, 10);
}

// The velocity curve's default is the straight line named "Init", so a reset
// and a new panel show the "Init" preset.
TEST (EditorStartingShape, TheVelocityCurveDefaultIsTheInitPreset)
{
    VirodadTest::prepareDesktopForWindows();
    registerAllInternalMidiEffects();
    registerBuiltInEffectEditors();
    const auto* entry = InternalMidiEffectRegistry::instance().findByTypeId ("midi_velocity_curve");
    ASSERT_NE (entry, nullptr);
    auto editor = entry->editorFactory();
    ASSERT_NE (editor, nullptr);
    const auto defaults = editor->getDefaultState();
    EXPECT_EQ (defaults["presetName"].toString(), "Init");
    const auto* x = defaults["nodeX"].getArray();
    ASSERT_NE (x, nullptr);
    ASSERT_EQ (x->size(), 4);
    EXPECT_NEAR ((double) (*x)[1], 1.0 / 3.0, 1e-6);
    EXPECT_EQ (editor->getState()["presetName"].toString(), "Init") << "a new panel starts from it";
}

// The reverb's knobs are drawn in the reverb's own colour, and keep it when
// the look changes (a theme switch re-styles every knob).
TEST (EditorStartingShape, TheReverbKnobsAreDrawnInTheReverbColour)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto reverb = ThemePalette::instance().internalEffects.reverb;
    ASSERT_NE (reverb, ThemePalette::instance().accent.primary);
    auto editor = madeByRegistry ("reverb");
    ASSERT_NE (editor, nullptr);
    editor->setSize (260, 320);
    editor->sendLookAndFeelChange();
    auto* panel = dynamic_cast<AudioEditorPanel*> (editor.get());
    ASSERT_NE (panel, nullptr);
    auto* room = panel->getControls().find ("Room");
    ASSERT_NE (room, nullptr);
    auto& knob = *room->knob;
    knob.setValue (100.0, juce::dontSendNotification); // the whole arc lit
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), reverb);

    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto area = editor->getLocalArea (&knob, knob.getLocalBounds());
    int inReverb = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto px = shot.getPixelAt (x, y);
            if (std::abs (px.getRed() - reverb.getRed()) < 24 && std::abs (px.getGreen() - reverb.getGreen()) < 24
                && std::abs (px.getBlue() - reverb.getBlue()) < 24)
                ++inReverb;
        }
    EXPECT_GT (inReverb, 20) << "the lit arc shows the reverb colour";
    EditorTest::saveShot (*editor, "reverb_knob_colour");
}
