#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing routines shared by panels, buttons and sliders, and the component
// flags that grey out controls of muted devices and switched-off sections.
// They read the palette when they draw; the only state is in the component
// properties named here.
namespace Virodad
{
// Fills and outlines a panel with the theme's tinted gradient; the usual call
// has corner 3 or 4 and brightness, saturation and contrast 1.
void fillThemedPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float brightness = 1.0f,
                      float saturation = 1.0f, float contrast = 1.0f, bool reversed = false);
juce::Colour tintedPanelBase();

// The shadow around a button; repaints the surroundings when the pressed
// state changed since the last shadow, so the old one does not linger.
void drawButtonDropShadow (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float cornerSize,
                           bool pressed, juce::Colour shadowColour, bool uniform);
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool pressed,
                     juce::Colour colour, bool uniform);
void drawPressedInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool pressed,
                             juce::Colour colour);
int buttonShadowOverflow (float width, float height);
// A shadowed button paints unclipped, so JUCE paints it whenever its parent's
// clip box reaches it, even when every dirty rectangle misses it: true when
// nothing the button or its shadow would draw can land in the clip.
bool shadowedButtonMissesClip (const juce::Graphics& g, const juce::Component& button);
// Only tests call it: no rotary knob paints past its bounds yet; kept beside buttonShadowOverflow.
int rotaryShadowOverflow (float width, float height);
juce::Colour buttonShadowColour();
juce::Colour blendedButtonBorder (juce::Colour colour);

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);
void fillPathWithFadeGradient (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds,
                               juce::Colour colour);
void fillPathWithLevelGradient (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds, float levelY,
                                juce::Colour colour);
void fillPathWithPointGradient (juce::Graphics& g, const juce::Path& path, juce::Point<float> p1, juce::Point<float> p2,
                                float proportion, juce::Colour colour);

// Disabled (itself or an ancestor), "slotMuted" or "sectionOff".
bool isControlDimmed (const juce::Component& component);
void setControlFlag (juce::Component& component, const juce::Identifier& property, bool on);
void setSlotMuted (juce::Component& component, bool on);
void setSectionOff (juce::Component& component, bool on);
void setSimpleLinear (juce::Component& component, bool on);

namespace ControlFlags
{
inline const juce::Identifier slotMuted{"slotMuted"};
inline const juce::Identifier sectionOff{"sectionOff"};
inline const juce::Identifier simpleLinear{"simpleLinear"};
inline const juce::Identifier buttonShadowPressed{"virodadButtonShadowPressed"};
inline const juce::Identifier compactText{"compactText"};
inline const juce::Identifier faderCapThumb{"faderCapThumb"};
inline const juce::Identifier fillBelowThumb{"fillBelowThumb"};
inline const juce::Identifier fillBelowThumbColour{"fillBelowThumbColour"};
} // namespace ControlFlags
} // namespace Virodad
