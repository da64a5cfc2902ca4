#pragma once

#include "widgets/MappedControlHelpers.h"
#include "widgets/SectionSwitches.h"

#include <functional>

// The pointer handling of the scratch effect's turntable. Message thread.

// The scratch effect's platter motion: what a grab, a drag and a release do.
struct ScratchPlatter
{
    // 33 1/3 turns a minute, in radians a second.
    static constexpr float nominalSpeed = 3.4906235f;
    static constexpr float maxForward = 12.217182f, maxBackward = -22.689053f;
    static constexpr double shortestStep = 0.0020833334, longestStep = 0.033333335;

    bool grabbed = false, leftButtonMode = true, reversed = false;
    float lastAngle = 0.0f;
    double lastTimeSeconds = 0.0;
    // platterSpeed is the record's speed, platterSpeedSmoothed the motor
    // model's spin, targetSpeed where a slip drag pulls it.
    float platterSpeed = nominalSpeed, platterSpeedSmoothed = nominalSpeed, targetSpeed = nominalSpeed,
          motorSpeed = nominalSpeed;
    float activity = 0.0f, lastVelocity = 0.0f;
    int lastDirection = 1;

    // Clock state: the drawn angle, the speed control (1 = normal) and the
    // two controller axes (-1..1).
    float angle = 0.0f, speedValue = 1.0f, noSlipValue = 0.0f, slipValue = 0.0f;
    bool speedSnapArmed = false;

    // What one clock step hands the editor.
    struct Step
    {
        float rate = 1.0f;           // the processor's playback rate (with a processor)
        bool scratching = false;     // a hand or a controller works the record
        float intensity = 0.0f;      // 0..1
        bool reversal = false;       // a fast change of direction since the last step
        float fillLevel = 0.0f;      // the canvas's buffer bar, 0..0.98
        bool moveSpeedControl = false;
        float speedControlValue = 1.0f; // where the speed control goes, without notification
    };

    // One 1/60 s step of the platter. bufferFill is the processor's buffered
    // audio (0..1), negative without a live processor; speedControlHeld and
    // speedControlValue describe the speed control as it is now.
    Step advance (double nowSeconds, float bufferFill, bool speedControlHeld, float speedControlValue) noexcept;
    // Back to the motor's normal speed, axes idle.
    void resetMotion() noexcept;

    // A grab at a pointer angle (radians round the record's centre).
    void press (float pointerAngle, bool rightButton, double nowSeconds) noexcept;
    void release() noexcept;
};

// The turntable canvas: hands its mouse events to the editor's functions and
// draws the record at the platter's angle over the buffer's level bar, dimmed
// while the slot is bypassed.
class TurntableCanvas : public Virodad::MutedVisualizerComponent
{
public:
    std::function<void (const juce::MouseEvent&)> onMouseDown, onMouseDrag, onMouseUp;

    // Repaints only when the picture moves.
    void setMotion (float newAngle, float newFillLevel);
    // Pictures of the deck, the record and the stylus; a missing one is not drawn.
    void setImages (juce::Image deck, juce::Image record, juce::Image stylus);
    bool hasRecordImage() const noexcept { return recordImage.isValid(); }
    float getAngle() const noexcept { return angle; }
    float getFillLevel() const noexcept { return fillLevel; }
    // The level bar's filled part in local coordinates (empty at level 0).
    juce::Rectangle<float> levelBarFill() const;
    void paintContent (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (onMouseDown)
            onMouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (onMouseDrag)
            onMouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (onMouseUp)
            onMouseUp (e);
    }

private:
    juce::Rectangle<float> levelBarTrack() const;
    float angle = 0.0f, fillLevel = 0.0f;
    juce::Image deckImage, recordImage, stylusImage;
};

// One scratch axis as a mappable control standing for its button: keys step
// it, CC and sidechain links set it, -1..1.
class ScratchMappedAxisControl : public MappedControlHelpers::KeyboardMappedControl
{
public:
    explicit ScratchMappedAxisControl (juce::Component& pad) : pad (pad) {}
    ~ScratchMappedAxisControl() override { onAxisChanged = nullptr; }

    std::function<void (float)> onAxisChanged;
    float axisValue = 0.0f;

    juce::Component* getComponent() override { return &pad; }
    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override { return (axisValue + 1.0) * 0.5; }
    // The standard mapping menu at a screen position; its reset runs onReset.
    void showMappingMenu (juce::Point<int> screenPosition, std::function<void()> onReset)
    {
        showStandardContextMenu (screenPosition, std::move (onReset));
    }

private:
    void changed();
    juce::Component& pad;
};
