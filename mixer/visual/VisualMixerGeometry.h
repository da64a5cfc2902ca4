#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the visual mixer draws things: the volume plot's puck squares and
// the room view's camera and projection. Pure functions.
namespace Virodad::VisualMixer
{
// 0 at 20 Hz and below, 1 at 20480 Hz: ten octaves.
float frequencyAxisPosition (float hz);
float frequencyToRoomHeight (float hz);
// -33 dB and quieter at the back wall (1), -9 dB and louder at the front (-1).
float depthFromLevelDb (float db);

struct Camera
{
    float yaw = 0.0f, pitch = 0.0f;
};
constexpr float lowestPitch = -1.5702963f;
// Modes 1 "Front", 2 "Top", 3 "Side", 4 "Orbit".
Camera roomCameraPreset (int mode);
Camera clampCameraPitch (Camera c);
Camera smoothCamera (Camera current, Camera target, double dtSeconds, double rate);

struct Projected
{
    juce::Point<float> screen;
    float depth = 0.0f, scale = 1.0f;
};
Projected projectRoomPoint (Camera camera, juce::Rectangle<float> area, float x, float y, float z);

// How far a puck's drawing reaches from its centre: half its 30-pixel square
// and its widest glow ring past the square.
constexpr int puckGlowReach = 22;
constexpr int puckReach = 15 + puckGlowReach;
// The part of the volume plot that pan and gain map onto: the plot less a
// puck's reach on every side (at most a quarter of the plot), so that a puck
// panned hard or at either end of the gain is drawn whole inside the plot,
// clear of the panel's edges and of the master strip beside the plot.
juce::Rectangle<int> puckField (juce::Rectangle<int> plot);
// The 30 x 30 square of a puck in the volume plot: pan across, gain 0..2 up.
juce::Rectangle<int> flatPuckBounds (juce::Rectangle<int> plot, float pan, float volume);
// The point of the plot standing for a pan and gain (ghost trails, the master marker).
juce::Point<float> plotPoint (juce::Rectangle<int> plot, float pan, float gain);
// The line from a puck's edge to where its track's meters put it now, and the box holding it
// with the ring at its end; none when that point lies within 17 pixels of the puck's centre.
struct MotionLine
{
    bool shown = false;
    juce::Line<float> line;
    juce::Rectangle<int> area;
};
MotionLine motionLine (juce::Rectangle<int> square, juce::Point<float> now);
// The label moved down, just far enough to cover none of the boxes (empty ones ignored).
juce::Rectangle<float> movedDownClearOf (juce::Rectangle<float> label, std::initializer_list<juce::Rectangle<int>> boxes);
// The pan and gain a point of the plot stands for.
std::pair<float, float> panAndVolumeAt (juce::Rectangle<int> plot, juce::Point<float> p);
} // namespace Virodad::VisualMixer
