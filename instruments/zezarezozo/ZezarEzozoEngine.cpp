/*
 * Keeps the sound settings of the instrument and carries them to the values and snapshots that are
 * played from. Setters write atomic base values; syncParameters and the bound modulation targets
 * connect these to the live ones. Choices that alter the wave material go through requestRebuild
 * to buildSnapshot instead. The recursive lock guards the tone, the profile, the names and the
 * selections, while buildLock guards the snapshots. setState applies profile, tone, selections and
 * single values in that order, as later steps override earlier ones.
 */
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

#include "Common/JsonReaders.h"
#include "Common/RememberedPaths.h"

#include <algorithm>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
using P = Engine::Parameters;
using B = Engine::BaseParameters;

// One row ties a state key to its live member, its atomic base member and its range, so that
// setters, saving and modulation share one list.
struct FloatParameter
{
    const char* key;
    float P::*member;
    std::atomic<float> B::*baseMember;
    float minimum, maximum;
    // True for rows that the constructor binds as modulation targets; syncParameters copies the
    // others itself.
    bool target;
};

// Relaxed order is enough for a value that stands alone. It promises nothing across several
// values, so a reader may meet a new cutoff beside an old resonance.
float get (const std::atomic<float>& value) noexcept { return value.load (std::memory_order_relaxed); }
void put (std::atomic<float>& value, float v) noexcept { value.store (v, std::memory_order_relaxed); }

// The member name must exist in both parameter structs. Key and name may differ, as with
// masterLevel and masterLevelDb.
#define VIRODAD_PARAMETER(key, name, minimum, maximum, target) {key, &P::name, &B::name, minimum, maximum, target}

// In modulation-target order first, then the pairs that are only copied.
const FloatParameter floatParameters[] = {
    VIRODAD_PARAMETER ("masterLevel", masterLevelDb, -60, 6, true),
    VIRODAD_PARAMETER ("cutoff", cutoff, 0, 127, true),
    VIRODAD_PARAMETER ("resonance", resonance, 0, 127, true),
    VIRODAD_PARAMETER ("vcfEnvMod", vcfEnvMod, 0, 127, true),
    VIRODAD_PARAMETER ("vcfLfoMod", vcfLfoMod, 0, 127, true),
    VIRODAD_PARAMETER ("vcfKeyFollow", vcfKeyFollow, 0, 127, true),
    VIRODAD_PARAMETER ("vcfAfterMod", vcfAfterMod, 0, 127, true),
    VIRODAD_PARAMETER ("dcoLfoMod", dcoLfoMod, 0, 127, true),
    VIRODAD_PARAMETER ("dcoEnvMod", dcoEnvMod, 0, 127, true),
    VIRODAD_PARAMETER ("dcoAfterMod", dcoAfterMod, 0, 127, true),
    VIRODAD_PARAMETER ("chorusRate", chorusRate, 0, 127, true),
    VIRODAD_PARAMETER ("lfoRate", lfoRate, 0, 127, true),
    VIRODAD_PARAMETER ("lfoDelay", lfoDelay, 0, 127, true),
    VIRODAD_PARAMETER ("vcaLevel", vcaLevel, 0, 127, true),
    VIRODAD_PARAMETER ("vcaAfterMod", vcaAfterMod, 0, 127, true),
    VIRODAD_PARAMETER ("pwmDepth", pwmDepth, 0, 127, true),
    VIRODAD_PARAMETER ("pwmRate", pwmRate, 0, 127, true),
    VIRODAD_PARAMETER ("envT1", envT1, 0, 127, true),
    VIRODAD_PARAMETER ("envL1", envL1, 0, 127, true),
    VIRODAD_PARAMETER ("envT2", envT2, 0, 127, true),
    VIRODAD_PARAMETER ("envL2", envL2, 0, 127, true),
    VIRODAD_PARAMETER ("envT3", envT3, 0, 127, true),
    VIRODAD_PARAMETER ("envL3", envL3, 0, 127, true),
    VIRODAD_PARAMETER ("envT4", envT4, 0, 127, true),
    VIRODAD_PARAMETER ("envKeyFollow", envKeyFollow, 0, 127, true),
    VIRODAD_PARAMETER ("vcaEnvMode", vcaEnvMode, 0, 3, false),
    VIRODAD_PARAMETER ("benderRange", benderRange, 0, 12, false),
    VIRODAD_PARAMETER ("portamento", portamento, 0, 127, false),
    VIRODAD_PARAMETER ("portamentoOn", portamentoOn, 0, 1, false),
    VIRODAD_PARAMETER ("chorusOn", chorusOn, 0, 1, false),
};
#undef VIRODAD_PARAMETER

const FloatParameter* findParameter (const juce::String& key)
{
    // States and setters say masterLevelDb, while the table carries the modulation key
    // masterLevel.
    const auto name = key == "masterLevelDb" ? juce::String ("masterLevel") : key;
    for (const auto& p : floatParameters)
        if (name == p.key)
            return &p;
    return nullptr;
}

// The tone value index that fills each parameter, -1 for none.
int toneIndexOf (const char* key)
{
    // Callers that use the result as an index must pass a key from toneValueKeys, since -1 would
    // become a huge size_t.
    for (int i = 0; i < 36; ++i)
        if (juce::String (toneValueKeys[i]) == key)
            return i;
    return -1;
}

// Hand-edited states may carry numbers as text; objects, arrays and a missing value count 0.
double numberOf (const juce::var& v)
{
    if (v.isDouble() || v.isInt() || v.isInt64() || v.isBool() || v.isString())
        return (double)v;
    return 0.0;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway (double v) { return (int)(v < 0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5)); }
} // namespace

// Raises the batch depth for a setState; the one rebuild runs when it ends.
struct RebuildBatch
{
    // Batches may nest; the outermost one to end does the work.
    explicit RebuildBatch (Engine& e) : engine (e) { ++engine.batchDepth; }
    ~RebuildBatch()
    {
        // The destructor also runs on an early return, so a rebuild asked for inside the batch is
        // not lost. The flag is cleared before the build starts.
        if (--engine.batchDepth == 0 && engine.rebuildPending)
        {
            engine.rebuildPending = false;
            engine.buildSnapshot();
        }
    }
    Engine& engine;
};

Engine::Engine()
{
    // Targets are registered in table order, so moving a row changes the order of the modulation
    // targets. The addresses handed over belong to members of this engine.
    for (const auto& p : floatParameters)
        if (p.target)
        {
            const auto& ramp = addBoundModulationTarget (p.key, &(base.*p.baseMember), &(live.*p.member), p.minimum,
                                                          p.maximum);
            if (p.member == &P::masterLevelDb)
                masterLevelRamp = &ramp;
        }
    juce::String error;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // The bundled profile comes first, so that one is in place if the remembered file is gone
        // or does not load.
        profile = Profile::loadBundled (error);
    }
    const auto remembered = getLastProfileFile();
    // The path is checked before a File is made from it, as JUCE expects absolute paths there. On
    // success loadProfileFile has already asked for the rebuild, hence the return.
    if (remembered.isNotEmpty() && juce::File::isAbsolutePath (remembered) && juce::File (remembered).existsAsFile()
        && loadProfileFile (remembered, error))
        return;
    if (profile != nullptr)
        requestRebuild();
}

Engine::~Engine() = default;

void Engine::syncParameters()
{
    InternalInstrumentProcessor::syncParameters();
    for (const auto& p : floatParameters)
        if (!p.target)
            live.*p.member = get (base.*p.baseMember);
    // These three selections have no row in the table. setSelection leaves their value in base,
    // and this copy makes it live without a rebuild.
    live.dcoEnvMode = get (base.dcoEnvMode);
    live.vcfEnvMode = get (base.vcfEnvMode);
    live.dcoRange = get (base.dcoRange);
}

void Engine::setParameter (const juce::String& key, float value)
{
    const auto* p = findParameter (key);
    // NaN has to be stopped here, because std::clamp would let it through.
    if (p == nullptr || !std::isfinite (value))
        return;
    const float old = get (base.*p->baseMember);
    const float clamped = std::clamp (value, p->minimum, p->maximum);
    put (base.*p->baseMember, clamped);
    // Going from 0 to 40 or back asks for a rebuild; going from 40 to 80 does not, as the depth
    // stays above zero.
    if (p->member == &P::pwmDepth && (old > 0.0f) != (clamped > 0.0f))
        requestRebuild();
}

float Engine::getParameter (const juce::String& key) const
{
    const auto* p = findParameter (key);
    // An unknown key reads as 0, just like a parameter that is set to 0.
    return p != nullptr ? get (base.*p->baseMember) : 0.0f;
}

// Writes a locked getter and a setter for one selection. The getter can return -1, which means
// that the selection follows the tone.
#define VIRODAD_SELECTION(Name, field, maximum, copy, rebuild)                                                         \
    int Engine::get##Name() const                                                                                      \
    {                                                                                                                  \
        const std::lock_guard<std::recursive_mutex> guard (lock);                                                      \
        return field;                                                                                                  \
    }                                                                                                                  \
    void Engine::set##Name (int value) { setSelection (field, value, maximum, copy, rebuild); }
// The last two arguments decide how a change takes effect: through an atomic copy that
// syncParameters picks up, or through a rebuild of the snapshot.
VIRODAD_SELECTION (SawWave, sawWave, 5, nullptr, true)
VIRODAD_SELECTION (PulseWave, pulseWave, 3, nullptr, true)
VIRODAD_SELECTION (SubWave, subWave, 5, nullptr, true)
VIRODAD_SELECTION (DcoRange, dcoRange, 3, &base.dcoRange, false)
VIRODAD_SELECTION (DcoEnvMode, dcoEnvMode, 3, &base.dcoEnvMode, false)
VIRODAD_SELECTION (VcfEnvMode, vcfEnvMode, 3, &base.vcfEnvMode, false)
VIRODAD_SELECTION (HpfCutoff, hpfCutoff, 3, nullptr, true)
VIRODAD_SELECTION (DcoSubLevel, dcoSubLevel, 3, nullptr, true)
VIRODAD_SELECTION (DcoNoiseLevel, dcoNoiseLevel, 3, nullptr, true)
#undef VIRODAD_SELECTION

void Engine::setSelection (int& field, int value, int maximum, std::atomic<float>* copy, bool rebuild)
{
    // The lower limit of 0 means that a setter cannot restore -1; applyTone and setState write
    // that directly.
    value = std::clamp (value, 0, maximum);
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // An unchanged value returns early and so spares a needless rebuild.
        if (field == value)
            return;
        field = value;
        if (copy != nullptr)
            put (*copy, (float)value);
    }
    // Asked for after the inner scope has released the lock taken there.
    if (rebuild)
        requestRebuild();
}

bool Engine::hasTone() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return toneApplied;
}

Tone Engine::getTone() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Returns a copy made under the lock, so the caller can read it while another tone is applied.
    return tone;
}

juce::String Engine::getPresetName() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return presetName;
}

void Engine::setPresetName (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    presetName = name;
}

float Engine::tableLookup (const Table128& t, double x) noexcept
{
    // Written as a negation so that NaN also ends here and not in the conversion to int.
    if (!(x >= 0.0))
        return t[0];
    x = std::min (x, 127.0);
    const int i = (int)x;
    // Reached at exactly 127, where the interpolation below would read one past the end.
    if (i > 126)
        return t[127];
    // Linear between neighbours: with 2 at index 10 and 6 at index 11, x = 10.25 gives 3.
    return (float)(t[(size_t)i] + (x - i) * (t[(size_t)i + 1] - t[(size_t)i]));
}

Engine::EnvelopeShape Engine::getEnvelopeShape (float t1, float l1, float t2, float l2, float t3, float l3, float t4) const
{
    const std::lock_guard<std::mutex> guard (buildLock); // no build frees it meanwhile
    const auto* s = published.load();
    if (s == nullptr)
        return {};
    // Time and level alternate in the arguments, but the result lists the four times first, then
    // the three levels. The final true marks a shape read from a snapshot.
    return {tableLookup (s->envT1, t1), tableLookup (s->envT2, t2), tableLookup (s->envT3, t3), tableLookup (s->envT4, t4),
            tableLookup (s->envL1, l1), tableLookup (s->envL2, l2), tableLookup (s->envL3, l3), true};
}

double Engine::getCutoffHz (double cutoff) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Without a profile the answer is 0 Hz.
    return profile != nullptr ? profile->vcfCornerHz (cutoff) : 0.0;
}

std::vector<std::pair<float, float>> Engine::getHpfResponse (int position) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    std::vector<std::pair<float, float>> points;
    if (profile == nullptr)
        return points;
    // The clamp also covers a selection of -1, which reads the shelf of position 0.
    const auto& shelf = profile->hpfShelves[(size_t)std::clamp (position, 0, 3)];
    if (!shelf.valid)
        return points;
    // 25 points spaced evenly on a logarithmic axis from 20 Hz to 20 kHz; point 8 lies at 200 Hz.
    for (int i = 0; i <= 24; ++i)
    {
        const double f = 20.0 * std::pow (1000.0, i / 24.0);
        points.emplace_back ((float)f, (float)shelf.magnitudeDb (sampleRate, f));
    }
    return points;
}

void Engine::loadToneParameters (const Tone& t)
{
    // A key listed here must be in both floatParameters and toneValueKeys, as neither lookup is
    // checked below.
    for (const char* key : {"cutoff", "resonance", "vcfEnvMod", "vcfLfoMod", "vcfKeyFollow", "vcfAfterMod", "dcoLfoMod",
                            "dcoEnvMod", "dcoAfterMod", "chorusRate", "lfoRate", "lfoDelay", "vcaLevel", "vcaAfterMod",
                            "pwmDepth", "pwmRate", "envT1", "envL1", "envT2", "envL2", "envT3", "envL3", "envT4",
                            "envKeyFollow", "vcaEnvMode", "benderRange"})
    {
        const auto* p = findParameter (key);
        // Writes base directly, not through setParameter, so a changed pwmDepth asks for no
        // rebuild of its own. A bender range of 15 is stored as 12.
        put (base.*p->baseMember, std::clamp ((float)t.values[(size_t)toneIndexOf (key)], p->minimum, p->maximum));
    }
    // Index 10 is chorusOn. It is handled apart because a nonzero value of whatever size means on.
    put (base.chorusOn, t.values[10] != 0 ? 1.0f : 0.0f);
}

void Engine::applyTone (const Tone& t, const juce::String& source)
{
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        tone = t;
        toneApplied = true;
        toneSource = source;
        // With -1 the selections follow the new tone; choices made for the previous one are
        // dropped.
        sawWave = pulseWave = subWave = dcoRange = dcoEnvMode = vcfEnvMode = hpfCutoff = dcoSubLevel = dcoNoiseLevel = -1;
    }
    // The parameters must be in place before the rebuild is requested, since outside a batch it
    // runs at once.
    loadToneParameters (t);
    requestRebuild();
}

bool Engine::loadProfileFile (const juce::String& path, juce::String& error)
{
    // The file is read before the lock is taken, and a failure leaves the current profile and path
    // as they were.
    auto loaded = Profile::loadFromFile (juce::File (path), error);
    if (loaded == nullptr)
        return false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        profile = std::move (loaded);
        profilePath = path;
    }
    requestRebuild();
    return true;
}

void Engine::requestRebuild()
{
    // Inside a batch the request is just noted, so several changes cost one build.
    if (batchDepth > 0)
    {
        rebuildPending = true;
        return;
    }
    buildSnapshot();
}

bool Engine::readToneFromState (const juce::var& state, Tone& t) const
{
    const auto values = state.getProperty ("toneValues", {});
    // Extra entries are ignored; a shorter list is refused with t unchanged.
    if (!values.isArray() || values.size() < 36)
        return false;
    // Fractions are cut here, so 12.9 becomes 12, while the newer format in setState rounds it to
    // 13.
    for (int i = 0; i < 36; ++i)
    {
        const auto& v = values[i];
        const double d = numberOf (v);
        // Clamped as a double first: a huge value does not fit an int.
        t.values[(size_t)i] = (std::uint8_t)(int)std::clamp (std::isfinite (d) ? d : 0.0, 0.0, 127.0);
    }
    t.name = state.getProperty ("toneName", {}).toString().substring (0, 10).toStdString();
    return true;
}

void Engine::setState (const juce::var& state)
{
    if (!state.isObject() || state.getDynamicObject() == nullptr)
        return;
    // Must come before the first change: the profile, the tone and each selection may ask for a
    // rebuild, and the destructor runs one for them together.
    RebuildBatch batch (*this);
    // Collects the message of a failed profile load, which does not stop the rest of the state
    // from being applied.
    juce::String error;
    if (const auto path = readJsonString (state, "profilePath", {}); path.isNotEmpty())
        loadProfileFile (path, error);
    const auto source = readJsonString (state, "toneSource", {});
    const int format = readJsonInt (state, "toneFormat", 0);
    // Older states hold the tone as a list of values or as Base64 SysEx, and the list wins if both
    // are there. If neither can be read, the current tone stays.
    if (format < 2)
    {
        Tone t;
        if (readToneFromState (state, t))
            applyTone (t, source);
        else
        {
            juce::MemoryBlock bytes;
            const auto text = readJsonString (state, "sysexData", {});
            if (text.isNotEmpty() && bytes.fromBase64Encoding (text) && bytes.getSize() > 0)
            {
                const auto parsed = parseToneSysEx (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
                if (parsed.error.empty())
                {
                    // A negative selection becomes 0. One past the last bulk tone falls back to
                    // the edit buffer, which is also how a dump holding just a single tone loads,
                    // since its list is empty.
                    const int selected = std::max (0, readJsonInt (state, "selectedTone", 0));
                    const auto name = readJsonString (state, "sysexName", {});
                    if (selected < (int)parsed.tones.size())
                        applyTone (parsed.tones[(size_t)selected], name);
                    else if (parsed.hasEditBuffer)
                        applyTone (parsed.editBuffer, name);
                }
            }
        }
    }
    else
    {
        Tone t;
        // A missing key counts as 0. Numbers are limited to a million either way before rounding,
        // because a larger one might not fit an int, and then to 0 to 127.
        for (int i = 0; i < 36; ++i)
        {
            const auto v = state.getProperty (toneValueKeys[i], {});
            int value = 0;
            // Switches such as chorusOn are saved as true or false and become 1 or 0 here.
            if (v.isBool())
                value = (bool)v ? 1 : 0;
            else if (const double d = numberOf (v); std::isfinite (d))
                value = roundHalfAway (std::clamp (d, -1.0e6, 1.0e6));
            t.values[(size_t)i] = (std::uint8_t)std::clamp (value, 0, 127);
        }
        // Resets the selections and overwrites the tone parameters, so it has to precede the
        // single keys read below.
        applyTone (t, source);
    }

    const std::pair<const char*, void (Engine::*) (int)> selections[] = {
        {"sawWave", &Engine::setSawWave},         {"pulseWave", &Engine::setPulseWave},
        {"subWave", &Engine::setSubWave},         {"dcoRange", &Engine::setDcoRange},
        {"dcoEnvMode", &Engine::setDcoEnvMode},   {"vcfEnvMode", &Engine::setVcfEnvMode},
        {"hpfCutoff", &Engine::setHpfCutoff},     {"dcoSubLevel", &Engine::setDcoSubLevel},
        {"dcoNoiseLevel", &Engine::setDcoNoiseLevel}};
    // A negative or absent value is passed over, because the setters would turn -1 into 0.
    for (const auto& [key, setter] : selections)
        if (state.hasProperty (key))
            if (const int v = readJsonInt (state, key, -1); v >= 0)
                (this->*setter) (v);
    // A stored -1 means "as the tone says": a selection made since (an undo
    // going back past it) must follow the tone again, or the engine keeps
    // what the stored state no longer holds.
    const std::pair<const char*, int*> followTone[] = {
        {"sawWave", &sawWave},       {"pulseWave", &pulseWave},   {"subWave", &subWave},
        {"dcoRange", &dcoRange},     {"dcoEnvMode", &dcoEnvMode}, {"vcfEnvMode", &vcfEnvMode},
        {"hpfCutoff", &hpfCutoff},   {"dcoSubLevel", &dcoSubLevel}, {"dcoNoiseLevel", &dcoNoiseLevel}};
    bool followsAgain = false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // Has an effect when no tone was applied above, since applyTone has already left the nine
        // fields at -1.
        for (const auto& [key, field] : followTone)
            if (state.hasProperty (key) && readJsonInt (state, key, 0) < 0 && *field != -1)
                *field = -1, followsAgain = true;
    }
    if (followsAgain)
        requestRebuild();

    // A state without a name clears the old one.
    setPresetName (readJsonString (state, "presetName", {}));
    // Unlike the keys in the next loop, a missing master level does not keep its current value but
    // returns to 0 dB.
    setParameter ("masterLevelDb", readJsonFloat (state, "masterLevelDb", 0.0f));
    // A missing key keeps what the tone or the earlier setting left in base.
    for (const char* key : {"cutoff", "resonance", "vcfEnvMod", "vcfLfoMod", "vcfKeyFollow", "vcfAfterMod", "dcoLfoMod",
                            "dcoEnvMod", "dcoAfterMod", "chorusRate", "lfoRate", "lfoDelay", "vcaLevel", "vcaEnvMode",
                            "vcaAfterMod", "pwmDepth", "pwmRate", "envT1", "envL1", "envT2", "envL2", "envT3", "envL3",
                            "envT4", "envKeyFollow"})
        if (state.hasProperty (key))
            setParameter (key, readJsonFloat (state, key, getParameter (key)));
    // Without its own key the range comes from value 35 of the tone, again limited to 12.
    setParameter ("benderRange", readJsonFloat (state, "benderRange", (float)getTone().values[35]));
    setParameter ("portamento", readJsonFloat (state, "portamento", 0.0f));
    // A state without the switch has it derived from the time: a portamento of 20 turns it on, 0
    // turns it off. The time must therefore be set first.
    if (state.hasProperty ("portamentoOn"))
        put (base.portamentoOn, readJsonBool (state, "portamentoOn", false) ? 1.0f : 0.0f);
    else
        put (base.portamentoOn, get (base.portamento) > 0.0f ? 1.0f : 0.0f);
    // Without the key the chorus stays as the tone set it.
    if (state.hasProperty ("chorusOn"))
        put (base.chorusOn, readJsonBool (state, "chorusOn", false) ? 1.0f : 0.0f);
}

juce::var Engine::getState()
{
    // Held to the end, so that tone, profile path and selections belong to the same moment.
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // A bare pointer until the return wraps it in a var, which then shares ownership by reference
    // count. An early return in between would leak it.
    auto* o = new juce::DynamicObject();
    if (profilePath.isNotEmpty())
        o->setProperty ("profilePath", profilePath);
    // Without a tone no format is written. setState then reads format 0, finds no tone data and
    // applies none.
    if (toneApplied)
    {
        o->setProperty ("toneFormat", 2);
        if (toneSource.isNotEmpty())
            o->setProperty ("toneSource", toneSource);
    }
    if (presetName.isNotEmpty())
        o->setProperty ("presetName", presetName);
    auto num = [&] (const char* key, float v) { o->setProperty (key, (double)v); };
    num ("masterLevelDb", get (base.masterLevelDb));
    // The lookup is not checked for null, so a key added here needs a row in floatParameters.
    for (const char* key : {"cutoff", "resonance", "vcfEnvMod", "vcfLfoMod", "vcfKeyFollow", "vcfAfterMod", "chorusRate",
                            "lfoRate", "lfoDelay", "vcaLevel", "vcaEnvMode", "benderRange", "portamento"})
        num (key, get (base.*findParameter (key)->baseMember));
    // Switches live as floats and are saved as bools, with the border at 0.5.
    o->setProperty ("portamentoOn", get (base.portamentoOn) >= 0.5f);
    for (const char* key : {"vcaAfterMod", "pwmDepth", "pwmRate"})
        num (key, get (base.*findParameter (key)->baseMember));
    o->setProperty ("chorusOn", get (base.chorusOn) >= 0.5f);
    for (const char* key : {"envT1", "envL1", "envT2", "envL2", "envT3", "envL3", "envT4", "envKeyFollow", "dcoLfoMod",
                            "dcoEnvMod", "dcoAfterMod"})
        num (key, get (base.*findParameter (key)->baseMember));
    // A selection that follows the tone is saved as -1, which setState understands as such.
    o->setProperty ("sawWave", sawWave);
    o->setProperty ("pulseWave", pulseWave);
    o->setProperty ("subWave", subWave);
    o->setProperty ("dcoRange", dcoRange);
    o->setProperty ("dcoEnvMode", dcoEnvMode);
    o->setProperty ("vcfEnvMode", vcfEnvMode);
    o->setProperty ("hpfCutoff", hpfCutoff);
    o->setProperty ("dcoSubLevel", dcoSubLevel);
    o->setProperty ("dcoNoiseLevel", dcoNoiseLevel);
    return juce::var (o);
}

void Engine::previewNoteOn (int note)
{
    previews.noteOn (note);
    // Cancels the countdown of startPreviewNote, so that it does not release a note that is now
    // held by hand.
    previews.timedPreviewNote = -1;
    previews.timedPreviewSamplesLeft = 0;
}

void Engine::previewNoteOff (int note) { previews.noteOff (note); }

void Engine::startPreviewNote()
{
    // A timed note that still sounds is released before the next one starts, so that each start
    // has its release.
    if (previews.timedPreviewNote >= 0 && previews.timedPreviewSamplesLeft > 0)
        previews.noteOff (previews.timedPreviewNote);
    previews.timedPreviewNote = 60;
    // Half a second, counted in samples: 24000 at 48 kHz.
    previews.timedPreviewSamplesLeft = (int)(sampleRate * 0.5);
    previews.noteOn (60);
}

std::size_t Engine::getOwnedSnapshotCount() const
{
    // A build may change the list of owned snapshots, so the count waits for it.
    const std::lock_guard<std::mutex> guard (buildLock);
    return owned.size();
}

Engine::VoiceView Engine::getVoice (int i) const noexcept
{
    // An index outside the range shows the first or last voice. The result is a copy of four
    // fields, taken without a lock.
    const auto& v = voices[std::clamp (i, 0, numVoices - 1)];
    return {v.active, v.keyHeld, v.note, v.serial};
}
} // namespace Virodad::ZezarEzozo
