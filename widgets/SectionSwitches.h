#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <functional>
#include <vector>

// Device panels group controls into sections whose titles can switch them
// out of the signal path: the title's state and drawing, a label that acts
// as such a title, the panel's table of up to five switches with the refresh
// that brings titles, visualizers and controls in line, and the visualizer
// base that draws dimmed while its panel, section or slot is off.
// Message thread.
namespace Virodad
{
std::array<juce::Colour, 5> accentAlphaRamp();

class SectionTitleLabel : public juce::Label
{
public:
    struct Style
    {
        explicit Style (juce::Component* owner);

        void paintTitle (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification,
                         std::optional<juce::Font> font = std::nullopt);
        bool hitTest (juce::Point<float> p) const;
        bool handleMouseMove (juce::Point<float> p);
        bool handleMouseExit();
        bool handleMouseDown (juce::Point<float> p);
        bool handleMouseUp (juce::Point<float> p);
        void repaintOwner() const;

        std::function<void()> onClick;
        juce::Component* owner;
        std::array<juce::Colour, 5> colours;
        juce::String title, switchTooltip;
        bool switchable = false, struck = false, enabled = true, hovered = false, pressed = false;
        juce::String cachedText;
        juce::Font cachedFont{1.0f};
        float cachedTextWidth = 0.0f;
        juce::Rectangle<float> hitRect;
    };

    SectionTitleLabel (const juce::String& name = {}, const juce::String& text = {});

    void setSwitchAction (const juce::String& tooltip, std::function<void()> onClick);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

    Style style{this};
};

// Draws its content dimmed and desaturated while any of its three off flags is set.
class MutedVisualizerComponent : public juce::Component
{
public:
    void paint (juce::Graphics& g) final;
    virtual void paintContent (juce::Graphics& g) = 0;

    void setMutedByPanel (bool on) { setFlag (mutedByPanel, on); }
    void setSectionOff (bool on) { setFlag (sectionOff, on); }
    void setSlotOff (bool on) { setFlag (slotOff, on); }
    bool isDimmed() const noexcept { return mutedByPanel || sectionOff || slotOff; }

private:
    void setFlag (bool& flag, bool on)
    {
        if (flag == on)
            return;
        flag = on;
        repaint();
    }
    bool mutedByPanel = false, sectionOff = false, slotOff = false;
};

struct SectionSwitch
{
    bool off = false;
    MutedVisualizerComponent* visualizer = nullptr;
    SectionTitleLabel::Style* title = nullptr;
    std::vector<std::pair<juce::Component*, juce::Component*>> controls;
};
using SectionSwitchTable = std::array<SectionSwitch, 5>;

bool sectionSwitchSet (SectionSwitchTable& table, int index, bool off);
void sectionSwitchToggle (SectionSwitchTable& table, int index);
void sectionSwitchBind (SectionSwitchTable& table, int index, MutedVisualizerComponent* visualizer,
                        SectionTitleLabel::Style* title);
void sectionSwitchAddControl (SectionSwitchTable& table, int index, juce::Component* control, juce::Component* label);
void refreshSectionSwitches (SectionSwitchTable& table);

// Multiplies every visible pixel's saturation and brightness in place.
void scaleImageSaturationAndBrightness (juce::Image& image, float saturationFactor, float brightnessFactor);
// Draws a dimmed snapshot of the component over it.
void drawDimmedSnapshot (juce::Graphics& g, juce::Component& component);
} // namespace Virodad
