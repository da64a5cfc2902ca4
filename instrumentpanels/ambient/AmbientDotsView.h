#pragma once

#include "widgets/Scene3D.h"
#include "instruments/InstrumentEngineRef.h"
#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "widgets/SectionSwitches.h"
#include "widgets/UiFrameClock.h"

#include <optional>
#include <vector>

// The ambient panel's "3D Space": the engine's sound objects orbiting a small
// listener's head over a floor grid, seen by an orbiting camera (drag to
// orbit, wheel to zoom), with a spinner while a theme loads. It copies the
// engine scene's published positions under the scene's spin lock on its own
// 30 Hz tick, which does nothing while hidden or dimmed. Message thread.
class AmbientDotsView : public Virodad::MutedVisualizerComponent, public Virodad::UiClockedTimer
{
public:
    explicit AmbientDotsView (AmbientInstrumentEngine* engine);
    ~AmbientDotsView() override;

    void paintContent (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    // Read by tests.
    const std::vector<AmbientInstrumentEngine::DotState>& getShownDots() const noexcept { return shown; }
    float getSpinnerAngle() const noexcept { return spinnerAngle; }
    float getDistance() const noexcept { return distance; }
    float getYaw() const noexcept { return yaw; }
    float getPitch() const noexcept { return pitch; }
    juce::Rectangle<int> getViewport() const noexcept { return viewport; }
    Scene3D& getScene() noexcept { return scene; }
    const Scene3D::Mesh* getMesh() const noexcept { return mesh; }
    // Where a scene point lands in the drawn picture, or nothing behind the camera.
    std::optional<juce::Point<float>> project (Scene3D::Vec3 p);
    juce::Rectangle<float> sceneArea() const;

private:
    void orbitCamera();
    void rebuildMesh();
    bool inViewport (const juce::MouseEvent& e) const;

    InstrumentEngineRef<AmbientInstrumentEngine> engineRef;
    std::vector<AmbientInstrumentEngine::DotState> shown, smoothed;
    float spinnerAngle = 0.0f;
    bool wasLoading = false; // the spinner was drawn: one more repaint takes it away
    bool dragging = false;
    float lastX = 0.0f, lastY = 0.0f;
    juce::Rectangle<int> viewport;
    float distance = 24.0f, yaw = juce::MathConstants<float>::pi, pitch = 0.28f;
    Scene3D scene;
    float lineThickness = 1.0f;
    Scene3D::Mesh* mesh = nullptr;
};
