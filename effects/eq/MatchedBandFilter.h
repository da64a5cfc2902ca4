#pragma once

#include <array>
#include <cstddef>
#include <vector>

// One second-order section designed from an analog prototype: poles and
// zeros mapped by z = exp(s T), numerator (1, c1, c2), denominator (1, a1, a2),
// and a three-tap FIR that restores the prototype's magnitude at DC, fs / 6,
// fs / 3 and Nyquist.
struct MatchedSectionDesign
{
    std::array<double, 3> numerator{1.0, 0.0, 0.0};
    std::array<double, 3> denominator{1.0, 0.0, 0.0};
    std::array<double, 3> fir{1.0, 0.0, 0.0};
    bool firOn = false;

    // Linear magnitude of section and FIR at f Hz.
    double magnitudeAt (double frequency, double sampleRate) const noexcept;
};

// Design kinds: 0 bell, 1 low shelf, 2 high shelf, 3 low-pass, 4 high-pass,
// 11 band-pass, 12 notch; any other value the all-pass.
MatchedSectionDesign designMatchedSection (double frequency, double gainDb, double q, int designKind,
                                           double sampleRate) noexcept;

// A section run as a topology-preserving state-variable filter whose three
// outputs are mixed back into the designed transfer function.
struct SvfSection
{
    float g = 1.0f, k = 2.0f, h = 0.25f;
    float mixHp = 1.0f, mixBp = 2.0f, mixLp = 1.0f;
    float t0 = 1.0f, t1 = 0.0f, t2 = 0.0f;
    bool firOn = false;
};

// Sections in series, with per-channel states (two integrators and the
// section's last two outputs for its FIR).
class SvfCascade
{
public:
    SvfCascade() = default;
    SvfCascade (int channels, int sections);

    // The design becomes the one section; states are kept unless the section count changed.
    void setSection (const MatchedSectionDesign& design);
    // One pointer per channel of the cascade; a null pair skips that channel.
    // Inputs and outputs may be the same arrays.
    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    void clear() noexcept;

    int getNumChannels() const noexcept { return (int)states.size(); }
    int getNumSections() const noexcept { return (int)sections.size(); }
    const SvfSection& section (int i) const noexcept { return sections[(size_t)i]; }

private:
    struct SectionState
    {
        float s1 = 0.0f, s2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    std::vector<SvfSection> sections;
    std::vector<std::vector<SectionState>> states;
};

// One equaliser or filter band. The owner sets kind, mode, sample rate and
// (through setChannels, which allocates) the channel count, then calls
// setParameters when a value changes; section states survive parameter changes.
class MatchedBandFilter
{
public:
    enum Kind
    {
        off = 0,
        lowPass = 1,
        highPass = 2,
        bandPass = 3,
        notch = 4,
        lowShelf = 5,
        highShelf = 6,
        bell = 7
    };
    static constexpr double secondSectionQ = 0.70710677;

    // Two fresh cascades of one section each.
    void setChannels (int numChannels);
    // Designs both sections; nothing is designed for a band that is off. Never allocates.
    void setParameters (float frequency, float q, float linearGain) noexcept;
    float magnitudeAt (float frequency) const noexcept;
    void clear() noexcept;

    static int designKindFor (int kind) noexcept;

    int kind = off;
    int mode = 0; // 0 one section, 1 a second section (Q 0.7071) in series
    int channels = 0;
    double sampleRate = 44100.0;
    float frequency = 2000.0f, q = 0.7071f, gain = 0.0f;
    std::array<MatchedSectionDesign, 2> designs{};
    std::array<SvfCascade, 2> cascades{};

private:
    double gainDb() const noexcept;
};
