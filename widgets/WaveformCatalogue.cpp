/*
 * Holds the table of the synth's waveforms and draws an icon for each one. Names, labels,
 * categories and keywords all come from that table, in which a waveform's id is its row number
 * plus one. The icon builder turns an id and a shape value into a path: most ids have a formula
 * here, while a group of them runs the oscillator callback given to setOscillatorSource, or draws
 * a sine as long as none is set. drawWaveformIcon fills and strokes that path at the middle shape
 * value.
 */
#include "widgets/WaveformCatalogue.h"

#include "theme/ThemedDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rows are addressed by position, so a new waveform belongs at the end; inserting one earlier
// would renumber those after it, as well as the cases of the icon builder.
struct Row
{
    const char* name;
    const char* label;
    const char* tooltip;
    int category;
    const char* keywords;
};

// clang-format off
const Row rows[WaveformCatalogue::count] = {
    {"SQUARE", "PW", "Pulse width - adjusts square pulse duty cycle.", 0, "pulse pwm hollow square chip"},
    {"SAW", "PW", "Saw shape - shifts the phase bend for PWM-like saw movement.", 0, "ramp sawtooth saw bass lead brass"},
    {"SUPERSAW", "DETUNE", "Supersaw detune - spread of the stacked saws.", 0, "hoover trance unison wide detune jp8000"},
    {"NOISE", "COLOR", "Noise color - tilts the spectrum from a dark rumble, through flat white at the centre, to a bright hiss.", 4, "white pink hiss wind snare percussion"},
    {"NES TRI", "CRUSH", "Chip DAC crush - the readout clock falls toward a fixed low rate below the centre; above it the chip filter opens.", 1, "chip 8-bit nes nintendo stepped triangle bass crush downsample lofi"},
    {"4-BIT SINE", "STEPS", "Phase steps per cycle - fewer steps read the sine off a shorter, coarser wave table.", 1, "chip bitcrush lofi quantize gameboy stepped"},
    {"HALF SINE", "RECT", "Rectification - a plain sine at the bottom, half-wave at the centre, full-wave an octave up at the top.", 0, "rectified organ nasal half"},
    {"RESO", "SWEEP", "Resonance sweep rate - speed of the formant LFO.", 1, "cz casio phase distortion resonant formant sweep"},
    {"SINE", "WARP", "Sine warp - bends the phase so the wave leans, brightening it toward a narrow lobe against a broad one.", 0, "pure fundamental sub bass sine"},
    {"TRI", "SKEW", "Triangle skew - moves the trough off centre so the shape leans toward a ramp.", 0, "triangle flute soft mellow"},
    {"FOLDER", "FOLD", "Wavefold drive - more drive folds the sine into richer harmonics.", 4, "wavefolder fold west coast buchla serge timbre"},
    {"FM", "INDEX", "FM index - modulation depth, higher = brighter/more metallic.", 2, "operator dx7 frequency modulation electric piano"},
    {"PWM SAW", "SHAPE", "Saw shape - shifts the phase bend for PWM-like saw movement.", 0, "pwm saw ramp legacy"},
    {"SINE SUB", "SUB", "Sub level - blends in the octave-down sine.", 0, "octave down sub weight 808 bass"},
    {"PLUCK", "DAMP", "Pluck damping - shortens the attack transient and mutes the upper harmonics.", 4, "karplus strong string guitar harp physical"},
    {"SYNC", "SYNC", "Sync ratio - higher values create brighter hard-sync harmonics.", 2, "hard sync lead tear"},
    {"RING", "RATIO", "Ring ratio - sets the metallic partner oscillator ratio.", 2, "ring modulation metallic clang bell inharmonic"},
    {"J-NO", "DRIFT", "J-NO drift - blends detuned saw width and sub weight.", 0, "juno chorus drift legacy"},
    {"BELL FM", "INDEX", "Bell index - modulation depth of the inharmonic bell partials.", 2, "metallic inharmonic gong chime tine bell"},
    {"AM SYNC", "RATIO", "AM sync ratio - sweeps a synced saw with internal amplitude modulation.", 2, "amplitude modulation tremolo gritty sync"},
    {"FEEDBACK", "FEEDBACK", "Feedback - feeds the oscillator back into its phase for brassy and raspy tones.", 2, "brass rasp growl phase feedback"},
    {"VOWEL", "VOWEL", "Vowel - moves through oo, oh, ah, eh and ee formants.", 3, "formant talk voice speech choir vowel"},
    {"HARMONIC SCAN", "SCAN", "Harmonic scan - moves a bright cluster through the harmonics above a steady fundamental.", 3, "sweep cluster partial additive harmonic"},
    {"PULSAR", "WIDTH", "Pulsar width - expands a short, buzzy waveform burst into a rounded full-cycle tone.", 3, "grain buzz granular pulsaret burst"},
    {"DRAWBAR", "REGISTER", "Drawbar registration - scans the organ's drawbars from a flute, through jazz and gospel settings, to the full organ.", 0, "organ hammond b3 tonewheel drawbars additive gospel jazz church"},
    {"LFSR", "LENGTH", "Shift-register length - short loops are a pitched metallic buzz, long ones are noise whose colour follows the keyboard.", 1, "chip noise nes atari tia shift register periodic metallic buzz 8-bit"},
    {"UNDERTONE", "DEPTH", "Undertone depth - adds phase-locked saws below the note, one at a time: an octave down, then a twelfth, down to a sixth of the pitch.", 0, "subharmonic trautonium subharmonicon divide down mixture sub bass"},
    {"MALLET", "MATERIAL", "Mallet material - a short wooden bar at the bottom, a ringing metal bar at the centre, glass at the top.", 4, "modal marimba vibraphone glockenspiel bell bar struck glass physical percussion"},
    {"STACK", "CHORD", "Chord - stacks saws above the note: octave, fifth, power, major, minor, minor 7, major 7, sus 4.", 0, "chord memory stab rave fifth octave power major minor seventh interval"},
};
// clang-format on

const Row& rowOf (int id)
{
    // Ids out of range are pulled to the nearest row, so category and keywords always have an
    // answer: id 0 reads as the first row. The display name and shape info test the range
    // themselves and answer with a placeholder instead.
    return rows[juce::jlimit (1, WaveformCatalogue::count, id) - 1];
}

float frac (float x)
{
    // Rounding down makes the result 0 or more for negative input too: -0.16 gives 0.84, which the
    // supersaw icon relies on.
    return x - std::floor (x);
}

WaveformCatalogue::OscillatorSource& oscillatorSource()
{
    // One source shared by all icons, created on first use, so it exists no matter when the first
    // caller asks.
    static WaveformCatalogue::OscillatorSource source;
    return source;
}

// Scales values so that the largest magnitude is 0.9 (left alone when it is 0.0001 or less).
template <size_t n> void scaleToPointNine (std::array<float, n>& values)
{
    // The peak has to be known before anything is scaled, hence two passes. The threshold keeps a
    // silent curve from being divided by zero.
    float largest = 0.0f;
    for (float v : values)
        largest = std::max (largest, std::abs (v));
    if (largest > 0.0001f)
        for (auto& v : values)
            v *= 0.9f / largest;
}
} // namespace

namespace WaveformCatalogue
{
const char* categoryName (int category)
{
    static const char* const names[] = {"Analog", "Digital", "FM & Sync", "Formant", "Texture"};
    // A number outside 0..4 reads "All", so a list can use such a number for its unfiltered entry.
    return category >= 0 && category < 5 ? names[category] : "All";
}

int categoryOf (int id)
{
    return rowOf (id).category;
}

const char* keywordsOf (int id)
{
    return rowOf (id).keywords;
}

const std::array<int, count>& displayOrder()
{
    static const std::array<int, count> order = [] {
        // The first ten places are ordered by hand and hold each id from 1 to 10 once. The places
        // after them start as 0 and are filled by the loop with the id that matches their
        // position, so id 11 goes to index 10 and a new row joins at the end without a change
        // here.
        std::array<int, count> o{2, 1, 10, 5, 9, 6, 3, 4, 7, 8};
        for (int id = 11; id <= count; ++id)
            o[(size_t) id - 1] = id;
        return o;
    }();
    return order;
}

void setOscillatorSource (OscillatorSource source)
{
    oscillatorSource() = std::move (source);
}
} // namespace WaveformCatalogue

juce::String waveformDisplayName (int id)
{
    return id >= 1 && id <= WaveformCatalogue::count ? juce::String (rows[id - 1].name) : juce::String ("UNKNOWN");
}

WaveformCatalogue::WaveformShapeInfo waveformShapeInfo (int id)
{
    // An unknown id gets the pulse-width label with the flag off, so the caller still has text to
    // show.
    if (id < 1 || id > WaveformCatalogue::count)
        return {"PW", "Pulse width - inactive for this waveform.", false};
    return {rows[id - 1].label, rows[id - 1].tooltip, true};
}

void buildWaveformIconPath (juce::Path& path, int id, juce::Rectangle<float> area, float shape, int points)
{
    // An area under 2 px leaves the path as it was. Otherwise the curve is appended, so a caller
    // who wants only this icon passes an empty path.
    if (area.getWidth() < 2.0f || area.getHeight() < 2.0f)
        return;
    const float cx = area.getCentreX(), cy = area.getCentreY();
    const float G = 0.48f * area.getWidth(), A = 0.42f * area.getHeight();
    // Maps a cycle position t in 0..1 and a value v in -1..1 to the area. The curve takes 96 % of
    // the width and 84 % of the height, and y is flipped because it grows downwards on screen.
    auto at = [&] (float t, float v) { return juce::Point<float> (cx - G + 2.0f * G * t, cy - A * v); };
    const int N = juce::jlimit (8, 256, points);
    // Three readings of one control: s is the raw shape, S stays off the edges so that no segment
    // collapses, and b is centred, with shape 0.05 giving -1, 0.5 giving 0 and 0.95 giving 1.
    const float s = shape, S = juce::jlimit (0.05f, 0.95f, shape), b = juce::jlimit (-1.0f, 1.0f, (shape - 0.5f) / 0.45f);
    constexpr float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;

    auto polyline = [&] (std::initializer_list<juce::Point<float>> pts) {
        bool first = true;
        for (auto p : pts)
        {
            const auto q = at (p.x, p.y);
            if (first)
                path.startNewSubPath (q);
            else
                path.lineTo (q);
            first = false;
        }
    };
    auto sampled = [&] (auto&& value) {
        for (int k = 0; k <= N; ++k)
        {
            const float t = (float) k / (float) N;
            // The value is limited to -1..1, so a formula may overshoot without leaving the icon.
            // There are N + 1 points, because both ends of the cycle are drawn.
            const auto q = at (t, juce::jlimit (-1.0f, 1.0f, value (t)));
            if (k == 0)
                path.startNewSubPath (q);
            else
                path.lineTo (q);
        }
    };
    // A narrower version of S, running from 0.15 to 0.85, for the shapes whose corner should not
    // come too close to the edge.
    const float B = (S - 0.5f) * 0.7777778f + 0.5f;

    switch (id)
    {
        case 1: polyline ({{0, 1}, {S, 1}, {S, -1}, {1, -1}}); break;
        case 2:
        case 13: polyline ({{0, -1}, {S, 0}, {1, 1}}); break;
        case 3:
            // Five saws, each raised or lowered by c / 2 and shifted in phase by q, which grows
            // with the shape. At shape 0.5 the outer two are shifted by 0.16 of a cycle either way
            // and the middle one not at all.
            for (int j = 0; j < 5; ++j)
            {
                const float c = 0.25f * (float) j - 0.5f;
                const float R = juce::jlimit (-1.0f, 1.0f, c / 2 - 0.58f), T = juce::jlimit (-1.0f, 1.0f, c / 2 + 0.58f);
                const float q = c * (0.12f + 0.4f * s);
                // Without a shift there is no drop inside the cycle, so a single ramp is enough.
                if (std::abs (q) < 0.0001f)
                {
                    polyline ({{0, R}, {1, T}});
                    continue;
                }
                const float start = juce::jlimit (-1.0f, 1.0f, c / 2 + (2 * frac (q) - 1) * 0.58f);
                // Where the saw wraps: a start phase of 0.16 reaches the end at 0.84, and a shift
                // of -0.16 means a start at 0.84 and a wrap at 0.16.
                const float drop = q > 0 ? 1 - q : -q;
                polyline ({{0, start}, {drop, T}, {drop, R}, {1, start}});
            }
            break;
        case 5:
        {
            const float p = b < 0 ? b * b : (s < 0.05f ? 1.0f : 0.0f);
            // The width of one held step. At the centre and above it is 1/32 of the cycle; below,
            // it grows with the square of b up to 8/32 at shape 0.05, which leaves four steps.
            const float w = juce::jmax (1.0f + 7.0f * p, 1.0f) / 32.0f;
            bool first = true;
            for (float t = 0.0f; t < 1.0f; t += w)
            {
                const int q = juce::jlimit (0, 31, (int) std::floor (32.0f * t));
                // The 32 positions count down from 15 to 0 and up again from 0 to 15, so the
                // lowest level is held twice. Centring and scaling put the ends at +0.9375 and
                // -0.9375.
                const float level = ((float) (q < 16 ? 15 - q : q - 16) - 7.5f) / 8.0f;
                const auto p1 = at (t, level), p2 = at (juce::jmin (t + w, 1.0f), level);
                if (first)
                    path.startNewSubPath (p1);
                else
                    path.lineTo (p1);
                path.lineTo (p2);
                first = false;
            }
            break;
        }
        case 6:
        {
            // The steps per cycle go from 8 at b = -1 through 32 at the centre towards 128, but
            // never above the number of points drawn. With the 24 points of drawWaveformIcon the
            // centre value is cut to 24 and the phase is not held at all; the levels are still
            // rounded to quarters.
            const int M = juce::jlimit (2, N, (int) std::round (32.0f * std::pow (4.0f, b)));
            float previous = 0.0f;
            for (int k = 0; k <= N; ++k)
            {
                const float t = (float) k / (float) N;
                const float tt = M < N ? std::floor ((float) M * t) / (float) M : t;
                const float level = std::round (4.0f * std::sin (twoPi * tt)) / 4.0f;
                if (k == 0)
                    path.startNewSubPath (at (t, level));
                else
                {
                    // A change of level is drawn as a vertical edge at the new position; without
                    // the extra point the steps would turn into slopes.
                    if (std::abs (level - previous) > 0.01f)
                        path.lineTo (at (t, previous));
                    path.lineTo (at (t, level));
                }
                previous = level;
            }
            break;
        }
        // b scales the negative half: -1 leaves the sine alone, 0 removes that half, and 1 turns
        // it up into full-wave rectification.
        case 7: sampled ([&] (float t) { const float x = std::sin (twoPi * t); return juce::jmax (x, 0.0f) - juce::jmin (x, 0.0f) * b; }); break;
        // From 1 to 9 cycles as b runs from -1 to 1, fading in a straight line to zero at the end.
        case 8: sampled ([&] (float t) { return std::cos (twoPi * t * (5 + 4 * b)) * (1 - t); }); break;
        case 9:
            sampled ([&] (float t) {
                // The first half of the sine is fitted into the part before B and the second half
                // into the rest, so the curve passes zero at B and stays continuous.
                const float p = t < B ? t / B * 0.5f : 0.5f + (t - B) / (1 - B) * 0.5f;
                return std::sin (twoPi * p);
            });
            break;
        case 10: polyline ({{0, 0}, {(1 - B) / 2, 1}, {(1 + B) / 2, -1}, {1, 0}}); break;
        // The drive runs from 1 to 6. Once the inner sine passes a quarter turn, about 1.57, the
        // outer one bends back, and that makes the folds.
        case 11: sampled ([&] (float t) { return std::sin (std::sin (twoPi * t) * (1 + 5 * s)); }); break;
        case 12: sampled ([&] (float t) { return std::sin (twoPi * t + 4 * s * std::sin (2 * twoPi * t)); }); break;
        // Dividing by the sum of the two weights keeps the mix within -1..1 at any blend.
        case 14: sampled ([&] (float t) { const float a = 0.2f + 0.6f * s; return (a * std::sin (pi * t) + std::sin (twoPi * t)) / (a + 1); }); break;
        case 15: sampled ([&] (float t) { return std::exp (-t * (2 + 10 * s)) * std::sin (10 * pi * t) + 0.35f * std::sin (twoPi * t); }); break;
        // One ramp at shape 0 and eight at shape 1; in between the last ramp is cut off by the
        // edge, so shape 0.5 shows four and a half.
        case 16: sampled ([&] (float t) { return 2 * frac (t * (1 + 7 * s)) - 1; }); break;
        case 17: sampled ([&] (float t) { return std::sin (twoPi * t * (1.5f + 6 * s)) * std::sin (twoPi * t); }); break;
        case 18:
        {
            // Three separate lines: a full ramp, a second one that grows steeper as the shape
            // rises, and a square whose height follows the shape as well.
            const float a = 0.12f + 0.28f * s;
            polyline ({{0, -0.82f}, {1, 0.82f}});
            polyline ({{0.02f + 0.08f * s, -0.55f}, {juce::jlimit (0.0f, 1.0f, 1 - 0.08f * s), 0.6f}});
            polyline ({{0, a}, {0.5f, a}, {0.5f, -a}, {1, -a}});
            break;
        }
        case 19: sampled ([&] (float t) { return std::sin (twoPi * t + 5 * s * std::sin (7 * pi * t)); }); break;
        case 28:
        {
            // As a goes from 0 to 1 the upper partial drops from 4 to 2.3 times the lower one and
            // the decay slows from -6 to -1.5. The upper partial fades 2.2 times as fast as the
            // lower. Their weights add up to 1.08, so the limit in sampled can come into play.
            const float a = juce::jlimit (0.0f, 1.0f, (s - 0.05f) / 0.9f), r = 4 - 1.7f * a, k = -(6 - 4.5f * a);
            sampled ([&] (float t) {
                return 0.36f * std::exp (2.2f * k * t) * std::sin (5 * pi * r * t) + 0.72f * std::exp (k * t) * std::sin (5 * pi * t);
            });
            break;
        }
        case 4:
        {
            // A fixed list stands in for random numbers, so the noise icon looks the same at every
            // repaint.
            static const float table[] = {0.3f, -0.7f, 0.1f, -0.5f, 0.8f, -0.2f, 0.6f, -0.9f, 0.2f,
                                          -0.6f, 0.9f, -0.3f, 0.5f, -0.8f, 0.4f, -0.1f, 0.3f};
            std::array<float, 25> values{};
            for (int k = 0; k <= 24; ++k)
            {
                const float pos = 16.0f * (float) k / 24.0f;
                // The index stops at 15 because the next entry is read too: the last point has
                // position 16 and becomes entry 15 plus the full way to entry 16.
                const int i0 = juce::jmin ((int) pos, 15);
                values[(size_t) k] = table[i0] + (table[i0 + 1] - table[i0]) * (pos - (float) i0);
            }
            if (b != 0.0f)
            {
                // Tilted: the slow part and the fast part weighted against each other.
                const float follow = juce::jlimit (0.05f, 1.0f, 0.35f * std::pow (4.0f, b));
                // The two gains are reciprocal. At b = -1 the fast part is multiplied by 0.126 and
                // the slow part by 7.94, which leaves a smooth, slow curve.
                const float fast = std::pow (10.0f, 0.9f * b), slow = std::pow (10.0f, -0.9f * b);
                float m = 0.0f;
                for (auto& v : values)
                {
                    // m is updated from the untouched value before v is overwritten, so the
                    // running average follows the input and not the tilted result.
                    m += (v - m) * follow;
                    v = (v - m) * fast + m * slow;
                }
                // The gains can push values far beyond 1, and this branch does not limit them when
                // drawing, so they are scaled back first.
                scaleToPointNine (values);
            }
            for (int k = 0; k <= 24; ++k)
            {
                const auto q = at ((float) k / 24.0f, values[(size_t) k]);
                if (k == 0)
                    path.startNewSubPath (q);
                else
                    path.lineTo (q);
            }
            break;
        }
        case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 29:
        {
            // One cycle of the oscillator: 128 samples a cycle at 48 kHz.
            std::array<float, 129> values{};
            const auto& source = oscillatorSource();
            const bool scaled = id >= 25;
            if (source.run)
            {
                // 375 Hz fits one cycle into 128 samples; a multiple of 2 therefore shows two
                // cycles, and 4 shows four.
                double multiple = 1.0;
                if (id == 25)
                    multiple = 2.0;
                else if (id == 26)
                    multiple = 16.0 / juce::jmax (1, source.lfsrClockMultiple ? source.lfsrClockMultiple (s) : 1);
                else if (id == 27)
                    multiple = 6.0;
                else if (id == 29)
                    multiple = 4.0;
                source.run (id, S, 375.0 * multiple, scaled ? 0 : 512, values.data(), (int) values.size());
            }
            else
                for (size_t k = 0; k < values.size(); ++k)
                    values[k] = std::sin (twoPi * (float) k / 128.0f);
            if (scaled)
                scaleToPointNine (values);
            for (size_t k = 0; k < values.size(); ++k)
            {
                const auto q = at ((float) k / 128.0f, values[k]);
                if (k == 0)
                    path.startNewSubPath (q);
                else
                    path.lineTo (q);
            }
            break;
        }
        default:
            // An id without a shape gets a flat line on the centre, so the path is not left empty.
            polyline ({{0, 0}, {1, 0}});
            break;
    }
}

void drawWaveformIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.getWidth() < 2.0f || area.getHeight() < 2.0f)
        return;
    juce::Path path;
    // At 0.5 the centred control is 0, so each icon shows its waveform in the neutral setting.
    buildWaveformIconPath (path, id, area, 0.5f, 24);
    // The fill works on a copy that is closed along the centre line; the original stays open, so
    // the stroke on top does not show that base line. For icons made of several lines the closing
    // corners join only the last of them.
    auto filled = path;
    filled.lineTo (area.getRight(), area.getCentreY());
    filled.lineTo (area.getX(), area.getCentreY());
    filled.closeSubPath();
    Virodad::fillPathWithFadeGradient (g, filled, area, colour);
    Virodad::strokeGlowPath (g, path, colour, 1.0f);
}
