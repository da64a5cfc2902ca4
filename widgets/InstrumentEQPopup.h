#pragma once

#include "widgets/MappedControlHelpers.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// A five-band parametric EQ editor for a call-out box: high-pass, three
// peaks and low-pass over a 20 Hz - 20 kHz log axis with the live response,
// draggable handles, wheel control of Q, per-band menus with controller links
// and a table of the values. Edits stay in the pop-up and are reported
// through onChange; the opener carries them on. Message thread.
class InstrumentEQPopup : public juce::Component, public Virodad::UiClockedTimer
{
public:
    struct Band
    {
        int kind = 1; // 0 high-pass, 1 peak, 2 low-pass
        float frequency = 1000.0f;
        float gain = 0.0f; // dB, peaks only
        float q = 0.707f;
    };
    using Bands = std::array<Band, 5>;

    static constexpr int popupWidth = 468, popupHeight = 340;
    static constexpr int handleSize = 22;

    InstrumentEQPopup();
    ~InstrumentEQPopup() override;

    std::function<void()> onChange;

    static Bands flatBands();
    void setBands (const Bands& bands);
    const Bands& getBands() const noexcept { return bands; }

    // The call-out background shared by every EQ pop-up.
    static juce::LookAndFeel& getCallOutLookAndFeel();
    static juce::Colour bandColour (int band);

    // Geometry, from the current size.
    juce::Rectangle<int> getPlotArea() const;
    juce::Rectangle<float> getGraphArea() const; // left, top, width, usable height
    juce::Point<float> bandPoint (int band) const;
    int hitTestBand (juce::Point<int> p) const;
    void moveBandTo (int band, juce::Point<float> p);
    int getDraggedBand() const noexcept { return draggedBand; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    juce::Component* getHandle (int band) const;
    MappedControlHelpers::KeyboardMappedControl* getMappedControl (int parameter, int band) const;
    // The items of a handle's right-click menu (for tests: ids and texts).
    juce::PopupMenu makeBandMenu (int band) const;
    void applyBandMenuResult (int band, int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    class EQHandle;
    class EQBandMappedControl;
    class CallOutLF;

private:
    friend class EQHandle;
    friend class EQBandMappedControl;

    void placeHandles();
    void changed();
    void setHovered (int band);
    void addWheelToQ (int band, float delta);
    void writeBand (int band, const Band& value);
    void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> graph) const;
    void drawResponseCurve (juce::Graphics& g, juce::Rectangle<float> graph) const;
    void drawBandTable (juce::Graphics& g, juce::Rectangle<int> strip) const;

    Bands bands = flatBands();
    int draggedBand = -1, hoveredBand = -1;
    bool handlesStale = false;
    juce::TextButton resetButton{"Reset"};
    std::array<std::unique_ptr<EQHandle>, 5> handles;
    std::array<std::array<std::unique_ptr<EQBandMappedControl>, 5>, 3> mapped; // frequency, gain, Q rows

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstrumentEQPopup)
    JUCE_DECLARE_NON_COPYABLE (InstrumentEQPopup)
};
