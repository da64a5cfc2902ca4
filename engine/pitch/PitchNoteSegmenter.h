#pragma once

#include "engine/pitch/PitchContour.h"

#include <vector>

// Cuts a pitch contour into notes: stretches of voiced frames holding one
// pitch, each with a robust centre and, when long enough, vibrato and drift.
// Pure; any thread but the audio thread.
class PitchNoteSegmenter
{
public:
    struct Params
    {
        float minClarity = 0.5f;
        float minLevelDb = -80.0f;
        int medianWindowFrames = 5;
        double maxGapSeconds = 0.03;
        double minNoteSeconds = 0.05;
        float toleranceCents = 50.0f;
        double minSplitSeconds = 0.03;
        float stableRangeCents = 15.0f;
        double sustainSeconds = 0.1;
        float maxToleranceCents = 180.0f;
        float madMultiplier = 2.5f;
        double edgeTrimDb = 18.0;
        float onsetDipDb = 7.0f;
        double onsetWindowSeconds = 0.12;
    };

    struct Segment
    {
        int startFrame = 0;
        int endFrame = 0; // exclusive
        double midi = 0.0;
        double frequencyHz = 0.0;
        float vibratoRateHz = 0.0f;
        float vibratoDepthCents = 0.0f;
        float driftSemitones = 0.0f;
    };

    static std::vector<Segment> segment (const Virodad::PitchContour& contour, const Params& params);
};
