#pragma once

#include <array>

// The arpeggiator's step divisions and groove templates, shared by the
// processor and its editor's labels and pattern preview.
struct ArpSyncDivision
{
    double beatsPerStep;
    const char* label;
};

extern const std::array<ArpSyncDivision, 8> arpSyncDivisions;

struct ArpGrooveStep
{
    bool on = false;
    float velocityScale = 1.0f;
    float gateScale = 1.0f;
};

struct ArpGrooveTemplate
{
    const char* name = "";
    bool chord = false;
    float gateScale = 1.0f;
    int suggestedDivision = 4;
    int stepCount = 0;
    std::array<ArpGrooveStep, 16> steps{};
};

constexpr int arpGrooveCount = 36;

// The 36 templates; "groove" n is entry n - 1.
extern const std::array<ArpGrooveTemplate, arpGrooveCount> arpGrooveTemplates;

// Template 1..36 ("groove" n); nullptr for 0 or anything out of range.
const ArpGrooveTemplate* arpGrooveTemplate (int groove) noexcept;
