#pragma once

#include "Common/EffectRoutines.h"

#include <juce_core/juce_core.h>

// The "pan3d" effect's state record; every value limited as it is read.
struct Pan3DState
{
    bool enabled = true;
    int preset = 0;     // motion path 0..8
    float speed = 0.1f; // cycles per second
    float lx = -0.3f, ly = 0.0f, lz = 0.5f;
    float rx = 0.3f, ry = 0.0f, rz = 0.5f;
    bool monoInput = true;
    float strength = 1.0f;
    bool tempoSync = true;
    int syncDivision = 8;

    void limit() noexcept;
    // A missing "tempoSync" reads as off, although a new processor starts with it on.
    static Pan3DState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The motion paths live with the shared routines (Virodad::pan3dMotionPositions).
using Virodad::Pan3DPositions;
