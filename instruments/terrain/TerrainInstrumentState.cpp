// The terrain instrument's parameters: targets, setters, JSON state and the factory presets.

#include "instruments/terrain/TerrainInstrumentEngine.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

using Virodad::readJsonBool;
using Virodad::readJsonFloat;
using Virodad::readJsonInt;

// Carries the parameters between state objects, the clamped base values and the worker's copies.
// Twenty base values are bound here to their live partners, the floats that render reads. setState
// clamps what it reads into the base values, sets the switches and the camera beside them, and
// ends with publishWorkerValues, which copies six values for the table build and marks the terrain
// dirty. getState writes base values under the same keys, so its result can go back into setState.
// The presets are state objects of that form too, with some keys left out.
void TerrainInstrumentEngine::registerTargets()
{
    // The two member-pointer types differ, so a base field and a live field cannot be swapped by
    // mistake. The pair must still name the same parameter, which the compiler does not check.
    const auto add = [this] (const char* id, BaseFloat BaseValues::*baseMember, float Values::*liveMember, float lo,
                             float hi, int mapping = 0)
    {
        // BaseFloat derives from std::atomic<float>, so its address converts to a pointer to the
        // atomic. It points into this engine and is valid only as long as the engine lives.
        std::atomic<float>* shared = &(base.*baseMember);
        addBoundModulationTarget (id, shared, &(live.*liveMember), lo, hi, mapping);
    };
    add ("morph", &BaseValues::morph, &Values::morph, 0.0f, 1.0f);
    add ("radius", &BaseValues::radius, &Values::radius, 5.0f, 45.0f);
    add ("height", &BaseValues::height, &Values::height, 0.1f, 5.0f);
    add ("speed", &BaseValues::speed, &Values::speed, 0.1f, 10.0f);
    // This is the one target with a mapping other than the default 0.
    add ("cutoff", &BaseValues::cutoff, &Values::cutoff, 20.0f, 20000.0f, 1);
    add ("resonance", &BaseValues::resonance, &Values::resonance, 0.0f, 1.2f);
    // The bottom of this range is silence, because renderVoices mutes at -59.999 dB and below.
    // setState accepts values down to -100 dB, which are just as silent.
    add ("volume", &BaseValues::volumeDb, &Values::volumeDb, -60.0f, 6.0f);
    add ("ampAttack", &BaseValues::ampAttack, &Values::ampAttack, 1.0f, 5000.0f);
    add ("ampDecay", &BaseValues::ampDecay, &Values::ampDecay, 1.0f, 5000.0f);
    add ("ampSustain", &BaseValues::ampSustain, &Values::ampSustain, 0.0f, 1.0f);
    add ("ampRelease", &BaseValues::ampRelease, &Values::ampRelease, 1.0f, 8000.0f);
    add ("filtEnvAttack", &BaseValues::filtEnvAttack, &Values::filtEnvAttack, 1.0f, 5000.0f);
    add ("filtEnvDecay", &BaseValues::filtEnvDecay, &Values::filtEnvDecay, 1.0f, 5000.0f);
    add ("filtEnvSustain", &BaseValues::filtEnvSustain, &Values::filtEnvSustain, 0.0f, 1.0f);
    add ("filtEnvRelease", &BaseValues::filtEnvRelease, &Values::filtEnvRelease, 1.0f, 8000.0f);
    add ("filtEnvAmount", &BaseValues::filtEnvAmount, &Values::filtEnvAmount, -1.0f, 1.0f);
    add ("unisonDetune", &BaseValues::unisonDetune, &Values::unisonDetune, 0.0f, 50.0f);
    add ("filterKeyTrack", &BaseValues::keyTrack, &Values::keyTrack, 0.0f, 1.0f);
    add ("filterDrive", &BaseValues::drive, &Values::drive, 0.0f, 1.0f);
    add ("stereo", &BaseValues::stereo, &Values::stereo, 0.0f, 1.0f);
}

// Times are in milliseconds and become seconds where the envelopes are set. The limits equal those
// in registerTargets and must change together with them. The four stores are separate, so a reader
// on another thread can meet new and old values side by side.
void TerrainInstrumentEngine::setAmpEnvelope (float attackMs, float decayMs, float sustain, float releaseMs) noexcept
{
    base.ampAttack = std::clamp (attackMs, 1.0f, 5000.0f);
    base.ampDecay = std::clamp (decayMs, 1.0f, 5000.0f);
    base.ampSustain = std::clamp (sustain, 0.0f, 1.0f);
    base.ampRelease = std::clamp (releaseMs, 1.0f, 8000.0f);
}

// The amount is signed: in renderVoices a positive one moves the cutoff towards 20000 Hz as the
// envelope rises, a negative one towards 20 Hz. It is a share of the distance in octaves, not in
// hertz.
void TerrainInstrumentEngine::setFilterEnvelope (float attackMs, float decayMs, float sustain, float releaseMs,
                                                 float amount) noexcept
{
    base.filtEnvAttack = std::clamp (attackMs, 1.0f, 5000.0f);
    base.filtEnvDecay = std::clamp (decayMs, 1.0f, 5000.0f);
    base.filtEnvSustain = std::clamp (sustain, 0.0f, 1.0f);
    base.filtEnvRelease = std::clamp (releaseMs, 1.0f, 8000.0f);
    base.filtEnvAmount = std::clamp (amount, -1.0f, 1.0f);
}

// The resonance serves as the filter's Q, which renderVoices raises to at least 0.01. The cutoff
// must stay above zero because its logarithm is taken there.
void TerrainInstrumentEngine::setFilter (float cutoff, float resonance, float keyTrack, float drive) noexcept
{
    base.cutoff = std::clamp (cutoff, 20.0f, 20000.0f);
    base.resonance = std::clamp (resonance, 0.0f, 1.2f);
    base.keyTrack = std::clamp (keyTrack, 0.0f, 1.0f);
    base.drive = std::clamp (drive, 0.0f, 1.0f);
}

// The azimuth is kept as given; only distance and elevation are limited. The terrain is not marked
// dirty, since no camera value is among those copied for the worker. These are plain floats,
// unlike the base values.
void TerrainInstrumentEngine::setCamera (float distance, float azimuth, float elevation) noexcept
{
    cameraDistance = std::clamp (distance, 8.0f, 80.0f);
    cameraAzimuth = azimuth;
    cameraElevation = std::clamp (elevation, -1.2f, 1.2f);
}

namespace
{
// A stored 0 is turned into 9 before the clamp, so the "Init" preset, whose table row has 0, loads
// as 9 and getState then writes 9. Numbers above 20 become 20.
int readAlgorithm (const juce::var& state, const char* key, int fallback)
{
    const int a = readJsonInt (state, key, fallback);
    return a == 0 ? 9 : std::clamp (a, 0, 20);
}
} // namespace

// A missing key sets its parameter to the default given here, so a partial state resets everything
// it leaves out. The preset name is the exception and keeps its old value. Something that is not
// an object changes nothing.
void TerrainInstrumentEngine::setState (const juce::var& state)
{
    if (!state.isObject())
        return;
    algorithmA = readAlgorithm (state, "algorithm", 9);
    algorithmB = readAlgorithm (state, "algorithmB", 5);
    base.morph = std::clamp (readJsonFloat (state, "terrainMorph", 0.0f), 0.0f, 1.0f);
    base.radius = std::clamp (readJsonFloat (state, "circleRadius", 20.0f), 5.0f, 45.0f);
    base.height = std::clamp (readJsonFloat (state, "height", 2.5f), 0.1f, 5.0f);
    base.speed = std::clamp (readJsonFloat (state, "motionSpeed", 1.05f), 0.1f, 10.0f);
    autoMotion = readJsonBool (state, "autoMotionEnabled", true);
    motionMode = std::clamp (readJsonInt (state, "motionMode", 2), 0, 3);
    // Each amp key has a second, shorter name as its fallback: "ampAttackMs" wins, then
    // "attackMs", then 10 ms. getState writes only the long names.
    setAmpEnvelope (readJsonFloat (state, "ampAttackMs", readJsonFloat (state, "attackMs", 10.0f)),
                    readJsonFloat (state, "ampDecayMs", readJsonFloat (state, "decayMs", 80.0f)),
                    readJsonFloat (state, "ampSustain", readJsonFloat (state, "sustain", 0.7f)),
                    readJsonFloat (state, "ampReleaseMs", readJsonFloat (state, "releaseMs", 200.0f)));
    setFilterEnvelope (readJsonFloat (state, "filtEnvAttackMs", 10.0f), readJsonFloat (state, "filtEnvDecayMs", 300.0f),
                       readJsonFloat (state, "filtEnvSustain", 0.0f), readJsonFloat (state, "filtEnvReleaseMs", 300.0f),
                       readJsonFloat (state, "filtEnvAmount", 0.0f));
    unisonVoices = std::clamp (readJsonInt (state, "unisonVoices", 1), 1, 8);
    base.unisonDetune = std::clamp (readJsonFloat (state, "unisonDetune", 8.0f), 0.0f, 50.0f);
    setFilter (readJsonFloat (state, "filterCutoff", 20000.0f), readJsonFloat (state, "filterResonance", 0.0f),
               readJsonFloat (state, "filterKeyTrack", 0.0f), readJsonFloat (state, "filterDrive", 0.0f));
    filterBypass = readJsonBool (state, "filterBypass", false) ? 1 : 0;
    filterEnvBypass = readJsonBool (state, "filterEnvBypass", false) ? 1 : 0;
    ampEnvBypass = readJsonBool (state, "ampEnvBypass", false) ? 1 : 0;
    pitchEnvBypass = readJsonBool (state, "pitchEnvBypass", false) ? 1 : 0;
    // A level in decibels wins over the linear "volume", which is looked at only when "volumeDb"
    // is absent.
    if (state.hasProperty ("volumeDb"))
        base.volumeDb = std::clamp (readJsonFloat (state, "volumeDb", -3.0982f), -100.0f, 6.0f);
    else
    {
        const float linear = readJsonFloat (state, "volume", 0.7f);
        // The threshold 0.00001 is exactly -100 dB, so the two branches meet there and the
        // logarithm never sees zero or a negative number. A linear 0.5 gives about -6.02 dB; 2.0
        // would give 6.02 and is cut to 6.
        base.volumeDb = linear > 0.00001f ? std::clamp (20.0f * std::log10 (linear), -100.0f, 6.0f) : -100.0f;
    }
    base.stereo = std::clamp (readJsonFloat (state, "stereoSeparation", 0.1f), 0.0f, 1.0f);
    // This only records the wish. render compares it with preparedHighQuality in its next block
    // and makes the switch on the audio thread.
    highQuality = readJsonBool (state, "hqMode", false);
    setCamera (readJsonFloat (state, "camRadius", 18.0f), readJsonFloat (state, "camAzimuth", 0.0f),
               readJsonFloat (state, "camElevation", 0.45f));
    if (state.hasProperty ("presetName"))
        presetName.set (Virodad::readJsonString (state, "presetName", {}));
    // This has to come last, since it copies the base values and algorithms set above.
    publishWorkerValues();
}

// render stores the same six copies from its live values at the start of every block, so what is
// written here lasts until then. Without it the copies would stay stale while no block is
// rendered.
void TerrainInstrumentEngine::publishWorkerValues() noexcept
{
    workerMorph.store (base.morph, std::memory_order_relaxed);
    workerRadius.store (base.radius, std::memory_order_relaxed);
    workerHeight.store (base.height, std::memory_order_relaxed);
    workerStereo.store (base.stereo, std::memory_order_relaxed);
    workerAlgorithmA.store (algorithmA, std::memory_order_relaxed);
    workerAlgorithmB.store (algorithmB, std::memory_order_relaxed);
    // The flag follows the copies. Its default memory order lets a thread that sees it set also
    // see the values stored before it.
    terrainDirty.store (true);
}

// Base values are saved, not live ones, so modulation that happens to be running does not end up
// in the state.
juce::var TerrainInstrumentEngine::getState()
{
    // The object is reference counted and has no owner until the var in the return statement takes
    // it, so an early return in between would leak it.
    auto* o = new juce::DynamicObject();
    const auto put = [o] (const char* key, float v) { o->setProperty (key, (double)v); };
    o->setProperty ("algorithm", (int)algorithmA);
    o->setProperty ("algorithmB", (int)algorithmB);
    put ("terrainMorph", base.morph);
    put ("circleRadius", base.radius);
    put ("height", base.height);
    put ("motionSpeed", base.speed);
    o->setProperty ("autoMotionEnabled", (bool)autoMotion);
    o->setProperty ("motionMode", (int)motionMode);
    put ("ampAttackMs", base.ampAttack);
    put ("ampDecayMs", base.ampDecay);
    put ("ampSustain", base.ampSustain);
    put ("ampReleaseMs", base.ampRelease);
    put ("filtEnvAttackMs", base.filtEnvAttack);
    put ("filtEnvDecayMs", base.filtEnvDecay);
    put ("filtEnvSustain", base.filtEnvSustain);
    put ("filtEnvReleaseMs", base.filtEnvRelease);
    put ("filtEnvAmount", base.filtEnvAmount);
    o->setProperty ("unisonVoices", (int)unisonVoices);
    put ("unisonDetune", base.unisonDetune);
    put ("filterCutoff", base.cutoff);
    put ("filterResonance", base.resonance);
    put ("filterKeyTrack", base.keyTrack);
    put ("filterDrive", base.drive);
    // The bypass keys are written only when set. setState reads a missing one as false, so the
    // round trip still holds.
    if (filterBypass != 0)
        o->setProperty ("filterBypass", true);
    if (filterEnvBypass != 0)
        o->setProperty ("filterEnvBypass", true);
    if (ampEnvBypass != 0)
        o->setProperty ("ampEnvBypass", true);
    if (pitchEnvBypass != 0)
        o->setProperty ("pitchEnvBypass", true);
    put ("volumeDb", base.volumeDb);
    put ("stereoSeparation", base.stereo);
    o->setProperty ("hqMode", (bool)highQuality);
    put ("camRadius", cameraDistance);
    put ("camAzimuth", cameraAzimuth);
    put ("camElevation", cameraElevation);
    o->setProperty ("presetName", presetName.get());
    return juce::var (o);
}

// Needs no engine, being static, and builds new objects on each call. Keys outside the table, such
// as "filterDrive" and "hqMode", fall to setState's defaults when a preset is loaded; the name is
// returned beside the object and not stored in it.
juce::Array<std::pair<juce::String, juce::var>> TerrainInstrumentEngine::factoryPresets()
{
    static const char* const keys[] = {"algorithm", "algorithmB", "terrainMorph", "circleRadius", "height", "motionSpeed",
                                       "motionMode", "filterCutoff", "filterResonance", "filterKeyTrack", "ampAttackMs",
                                       "ampDecayMs", "ampSustain", "ampReleaseMs", "filtEnvAttackMs", "filtEnvDecayMs",
                                       "filtEnvSustain", "filtEnvReleaseMs", "filtEnvAmount", "unisonVoices",
                                       "unisonDetune", "stereoSeparation", "volumeDb"};
    // Columns follow the order of keys, one row per name. A new parameter needs its key, a value
    // in every row and both counts of 23 raised; a row that is too short would be filled with
    // zeros without an error.
    static const double table[5][23] = {
        {0, 5, 0, 20, 2.5, 1.05, 2, 20000, 0, 0, 10, 80, 0.7, 200, 10, 300, 0, 300, 0, 1, 8, 0.1, -3.0982},
        {4, 9, 0.4, 24, 2.0, 0.5, 1, 1200, 0.35, 0.4, 900, 400, 0.9, 2500, 1200, 2500, 0.6, 2000, 0.6, 4, 14, 0.6, -6},
        {1, 7, 0.15, 12, 3.2, 0.3, 0, 400, 0.25, 0.7, 2, 250, 0.6, 150, 2, 180, 0.1, 150, 0.7, 1, 0, 0, -3},
        {6, 12, 0.5, 18, 2.8, 1.8, 2, 3500, 0.45, 0.3, 5, 180, 0.8, 350, 5, 400, 0.4, 500, 0.5, 2, 6, 0.3, -4},
        {3, 10, 0.3, 20, 2.5, 0.8, 3, 2000, 0.15, 0.5, 8, 600, 0.5, 700, 8, 800, 0.3, 800, 0.4, 2, 4, 0.25, -4}};
    static const char* const names[] = {"Init", "Pad", "Bass", "Lead", "Keys"};
    juce::Array<std::pair<juce::String, juce::var>> presets;
    for (int p = 0; p < 5; ++p)
    {
        auto* o = new juce::DynamicObject();
        for (int k = 0; k < 23; ++k)
        {
            const juce::String key (keys[k]);
            // The table holds doubles, so the whole-number parameters are named here to be stored
            // as int, as getState stores them. A new one must be added to this test.
            const bool integer = key == "algorithm" || key == "algorithmB" || key == "motionMode" || key == "unisonVoices";
            o->setProperty (key, integer ? juce::var ((int)table[p][k]) : juce::var (table[p][k]));
            // The table has no column for this switch, so it is added beside the speed, the same
            // place it has in getState.
            if (key == "motionSpeed")
                o->setProperty ("autoMotionEnabled", true);
        }
        presets.add ({names[p], juce::var (o)});
    }
    return presets;
}
