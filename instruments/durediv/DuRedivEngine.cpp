/*
 * Plays decoded patches as a polyphonic synth and manages the patch list, mix settings and saved
 * state around it. Control methods change the patch list under a mutex and then publish an
 * immutable copy as a snapshot; render picks up the newest one without locking. Each snapshot
 * carries a generation number: a new patch, library or restored state raises it and silences
 * sounding voices, while an edit keeps it and lets them ring on. Render splits each block at its
 * MIDI events, mixes the voices into the buffer, then applies the master gain and updates the
 * level meters. Partials are indexed everywhere as upper 1, upper 2, lower 1, lower 2.
 */
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/ChannelMidiBytes.h"

#include "Common/JsonReaders.h"
#include "instruments/durediv/DuRedivError.h"

#include <algorithm>
#include <cmath>

namespace Virodad::DURediv
{
namespace
{
// After the attack the envelope falls towards sustainLevel and stays there until the voice is
// released.
constexpr float attackSeconds = 0.005f, decaySeconds = 0.6f, sustainLevel = 0.8f, releaseSeconds = 0.3f;

// Correction that rounds off a waveform's jump at phase 0, spread over one sample step either
// side. It runs from 0 up to 1 just before the wrap, then from -1 back to 0 after it. With dt =
// 0.01 and t = 0.005, t becomes 0.5 and the result is 0.5 + 0.5 - 0.25 - 1 = -0.25. Away from the
// jump it is 0.
double polyBlep (double t, double dt) noexcept
{
    if (dt <= 0.0)
        return 0.0;
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Amplitude, not power: 20 dB gives 10 and -20 dB gives 0.1.
float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
} // namespace

// Builds raw bytes and decodes them instead of filling in fields, so the fields and the saved
// image start out equal.
Patch Engine::initialPatch()
{
    // Whole key mode; both tones: structure 1, partial 1 sawtooth, partial 2 square, both on.
    std::array<std::uint8_t, patchBytes> raw {};
    const std::uint8_t name[] = {9, 14, 9, 20}; // "INIT"
    std::copy (std::begin (name), std::end (name), raw.begin() + 384);
    raw[384 + 19] = 24;  // split at C3
    raw[384 + 22] = 24;  // key shifts 0
    raw[384 + 23] = 24;
    raw[384 + 24] = 50;  // fine tunes 0
    raw[384 + 25] = 50;
    raw[384 + 26] = 2;   // bender range
    raw[384 + 27] = 12;  // after bend 0
    raw[384 + 32] = 100; // total volume
    raw[384 + 33] = 50;  // tone balance
    for (int common : {128, 320})
    {
        // Bit 0 is partial 1 and bit 1 is partial 2, the same mask setPartialsOn writes.
        raw[(size_t)common + 46] = 3;  // both partials on
        raw[(size_t)common + 47] = 50; // partial balance
    }
    // Only partial 1 needs a value here: startVoice takes a zero in byte 6 as square, which the
    // cleared array already gives partial 2.
    raw[6] = 1;       // upper partial 1: sawtooth
    raw[192 + 6] = 1; // lower partial 1: sawtooth
    return decodePatch (raw.data());
}

Engine::Engine()
{
    for (int i = 0; i < 4; ++i)
    {
        diagnosticGainDb[(size_t)i].store (0.0f);
        diagnosticGain[(size_t)i].store (1.0f);
        partialLevels[(size_t)i].store (0.0f);
    }
    // publishPatch expects the lock to be held. The list gets its first patch here and must never
    // become empty, because the getters index it without a check.
    std::lock_guard<std::mutex> guard (lock);
    patches.push_back (initialPatch());
    publishPatch (patches.front(), false);
}

Engine::~Engine() = default;

// The caller must hold the lock. Copies the patch and the library pointer into a new snapshot,
// makes it current, then frees the snapshots that are neither current nor held by the renderer. At
// most two remain, and the freeing happens on the calling thread, not in render.
void Engine::publishPatch (const Patch& patch, bool isEdit)
{
    // An edit reuses the generation so that notes keep sounding. An edit published straight after
    // a patch change still carries the new generation, so render notices the change even if it
    // skipped the snapshot between.
    if (!isEdit)
        ++snapshotGeneration;
    auto snapshot = std::make_unique<PatchSnapshot>();
    snapshot->patch = patch;
    snapshot->pcmLibrary = pcmLibrary;
    snapshot->isEdit = isEdit;
    snapshot->generation = snapshotGeneration;
    auto* published = snapshot.get();
    snapshots.push_back (std::move (snapshot));
    // This store must come before the load of renderSnapshot, and both keep the default
    // sequentially consistent order. With weaker ordering the renderer could confirm a snapshot
    // that is being erased here.
    currentSnapshot.store (published);
    const auto* held = renderSnapshot.load();
    snapshots.erase (std::remove_if (snapshots.begin(), snapshots.end(),
                                     [&] (const std::unique_ptr<PatchSnapshot>& s)
                                     { return s.get() != published && s.get() != held; }),
                     snapshots.end());
}

// The snapshot returned stays valid until the next call, since renderSnapshot goes on naming it.
// The loop repeats only when a publish lands between the two loads of currentSnapshot.
const PatchSnapshot* Engine::acquireSnapshot() noexcept
{
    // Announce, then confirm it is still current: publishPatch stores the new
    // current before it reads what the renderer holds, so what is confirmed
    // here survives the retire step.
    for (;;)
    {
        auto* s = currentSnapshot.load();
        renderSnapshot.store (s);
        if (currentSnapshot.load() == s)
            return s;
    }
}

std::size_t Engine::getSnapshotCount() const
{
    std::lock_guard<std::mutex> guard (lock);
    return snapshots.size();
}

juce::StringArray Engine::getPatchNames() const
{
    std::lock_guard<std::mutex> guard (lock);
    juce::StringArray names;
    for (const auto& p : patches)
        names.add (juce::String (p.name));
    return names;
}

int Engine::getSelectedPatchIndex() const
{
    std::lock_guard<std::mutex> guard (lock);
    return selectedPatchIndex;
}

juce::String Engine::getSelectedPatchName() const
{
    std::lock_guard<std::mutex> guard (lock);
    return juce::String (patches[(size_t)selectedPatchIndex].name);
}

Patch Engine::getSelectedPatch() const
{
    std::lock_guard<std::mutex> guard (lock);
    return patches[(size_t)selectedPatchIndex];
}

// Edits are made in the list itself, so returning to a patch brings back its edited form. A bad
// index changes nothing but the error text.
bool Engine::selectPatch (int index, juce::String& error)
{
    std::lock_guard<std::mutex> guard (lock);
    if (index < 0 || index >= (int)patches.size())
    {
        error = "The selected DU Rediv patch is unavailable.";
        return false;
    }
    selectedPatchIndex = index;
    publishPatch (patches[(size_t)index], false);
    return true;
}

bool Engine::loadSysExFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock block;
    if (!file.existsAsFile() || !file.loadFileAsData (block))
    {
        error = "Could not read the selected SysEx file.";
        return false;
    }
    std::vector<std::uint8_t> bytes (static_cast<const std::uint8_t*> (block.getData()),
                                     static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    // Parsing works on locals before the lock is taken, so a rejected file leaves the current bank
    // playing and other callers don't wait for the parse.
    PatchImport imported;
    try
    {
        imported = importPatches (bytes.data(), bytes.size());
    }
    catch (const std::exception& e)
    {
        error = juce::String (e.what());
        return false;
    }
    std::lock_guard<std::mutex> guard (lock);
    patches = std::move (imported.patches);
    isBank = imported.isBank;
    deviceId = imported.deviceId;
    sysExData = std::move (bytes);
    sysExFile = file;
    selectedPatchIndex = 0;
    // Needs an import with at least one patch, as front() is read without a check.
    publishPatch (patches.front(), false);
    return true;
}

std::array<int, 3> Engine::getBalances() const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto& p = patches[(size_t)selectedPatchIndex];
    return {p.toneBalance, p.upper.partialBalance, p.lower.partialBalance};
}

void Engine::setBalances (int tone, int upper, int lower)
{
    std::lock_guard<std::mutex> guard (lock);
    // A reference into the list, so the edit is kept there as well as in the published copy.
    auto& p = patches[(size_t)selectedPatchIndex];
    p.setBalances (tone, upper, lower);
    publishPatch (p, true);
}

std::array<bool, 4> Engine::getPartialsOn() const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto& p = patches[(size_t)selectedPatchIndex];
    return {p.upper.partial1On, p.upper.partial2On, p.lower.partial1On, p.lower.partial2On};
}

// Writes the switches in three forms: the flags that renderVoice reads, the tone's common byte and
// the patch's raw byte. Partial 1 off with partial 2 on gives the mask 2.
void Engine::setPartialsOn (bool upper1, bool upper2, bool lower1, bool lower2)
{
    std::lock_guard<std::mutex> guard (lock);
    auto& p = patches[(size_t)selectedPatchIndex];
    p.upper.partial1On = upper1;
    p.upper.partial2On = upper2;
    p.lower.partial1On = lower1;
    p.lower.partial2On = lower2;
    const auto upperMask = (std::uint8_t)((upper2 ? 2 : 0) + (upper1 ? 1 : 0));
    const auto lowerMask = (std::uint8_t)((lower2 ? 2 : 0) + (lower1 ? 1 : 0));
    p.upper.common[46] = upperMask;
    p.lower.common[46] = lowerMask;
    // The raw offsets are each tone's common block plus 46: 128 + 46 = 174 and 320 + 46 = 366.
    p.raw[174] = upperMask;
    p.raw[366] = lowerMask;
    publishPatch (p, true);
}

float Engine::getDiagnosticGainDb (int index) const noexcept
{
    return index >= 0 && index < 4 ? diagnosticGainDb[(size_t)index].load (std::memory_order_relaxed) : 0.0f;
}

// Stores the value twice: in dB for the getter and as a linear factor for renderVoice, which is
// spared a power function. A NaN or infinite value becomes 0 dB, since clamp would let NaN
// through.
void Engine::setDiagnosticGainDb (int index, float db) noexcept
{
    if (index < 0 || index >= 4)
        return;
    db = std::isfinite (db) ? std::clamp (db, -60.0f, 30.0f) : 0.0f;
    diagnosticGainDb[(size_t)index].store (db, std::memory_order_relaxed);
    diagnosticGain[(size_t)index].store (dbToGain (db), std::memory_order_relaxed);
}

// The four loads are independent, so the result can mix levels from two blocks.
std::array<float, 4> Engine::getPartialLevels() const noexcept
{
    std::array<float, 4> levels {};
    for (size_t i = 0; i < 4; ++i)
        levels[i] = partialLevels[i].load (std::memory_order_relaxed);
    return levels;
}

bool Engine::hasPcmLibrary() const
{
    std::lock_guard<std::mutex> guard (lock);
    return pcmLibrary != nullptr;
}

juce::File Engine::getRomDirectory() const
{
    std::lock_guard<std::mutex> guard (lock);
    return romDirectory;
}

// Published as a new patch, not an edit, because a voice decides at note start whether its PCM
// partials can sound. Clearing the voices keeps renderVoice from following a null library. The old
// library lives on in any snapshot that still holds it.
void Engine::setPcmLibrary (std::shared_ptr<const PcmLibrary> library, const juce::File& directory)
{
    std::lock_guard<std::mutex> guard (lock);
    pcmLibrary = std::move (library);
    romDirectory = directory;
    publishPatch (patches[(size_t)selectedPatchIndex], false);
}

juce::String Engine::getStatusText() const
{
    return hasPcmLibrary() ? "Development ROMs loaded" : "DU Rediv synth-only mode";
}

bool Engine::isBankLoaded() const
{
    std::lock_guard<std::mutex> guard (lock);
    return isBank;
}

int Engine::getDeviceId() const
{
    std::lock_guard<std::mutex> guard (lock);
    return deviceId;
}

juce::File Engine::getSysExFile() const
{
    std::lock_guard<std::mutex> guard (lock);
    return sysExFile;
}

// State: the bank's bytes as they are now (edits included, since the edits keep
// each patch's raw bytes equal to its fields), the selection, the mix and the ROM folder.
juce::var Engine::getState()
{
    auto* o = new juce::DynamicObject();
    {
        // The lock covers the patch list and file fields. The mix settings below are atomics and
        // are read outside it.
        std::lock_guard<std::mutex> guard (lock);
        juce::MemoryBlock bank;
        for (const auto& p : patches)
            bank.append (p.raw.data(), p.raw.size());
        o->setProperty ("bank", bank.toBase64Encoding());
        o->setProperty ("isBank", isBank);
        o->setProperty ("deviceId", deviceId);
        o->setProperty ("selectedPatch", selectedPatchIndex);
        o->setProperty ("sysExFile", sysExFile.getFullPathName());
        o->setProperty ("romDirectory", romDirectory.getFullPathName());
    }
    o->setProperty ("ringModMode", ringModMode.load());
    o->setProperty ("partialGenerator", partialGenerator.load());
    o->setProperty ("masterLevelDb", (double)masterLevelDb.load());
    juce::Array<juce::var> gains;
    for (int i = 0; i < 4; ++i)
        gains.add ((double)getDiagnosticGainDb (i));
    o->setProperty ("diagnosticGainDb", gains);
    o->setProperty ("chorusBypassed", chorusBypassed.load());
    o->setProperty ("reverbBypassed", reverbBypassed.load());
    return juce::var (o);
}

void Engine::setState (const juce::var& state)
{
    std::vector<Patch> restored;
    juce::MemoryBlock bank;
    const auto text = Virodad::readJsonString (state, "bank", {});
    // Accepts only whole patches, from 1 to 64 of them: 896 bytes give two patches, while 900
    // bytes are refused and the initial patch is used.
    if (text.isNotEmpty() && bank.fromBase64Encoding (text) && bank.getSize() > 0 && bank.getSize() % patchBytes == 0
        && bank.getSize() / patchBytes <= 64)
    {
        try
        {
            for (size_t at = 0; at < bank.getSize(); at += patchBytes)
                restored.push_back (decodePatch (static_cast<const std::uint8_t*> (bank.getData()) + at));
        }
        catch (const std::exception&)
        {
            restored.clear(); // a damaged bank keeps the initial patch
        }
    }
    if (restored.empty())
        restored.push_back (initialPatch());

    ringModMode.store (std::clamp (Virodad::readJsonInt (state, "ringModMode", 0), 0, 3));
    partialGenerator.store (std::clamp (Virodad::readJsonInt (state, "partialGenerator", 0), 0, 1));
    auto master = Virodad::readJsonFloat (state, "masterLevelDb", 0.0f);
    masterLevelDb.store (std::isfinite (master) ? std::clamp (master, -60.0f, 6.0f) : 0.0f);
    const auto gains = state.getProperty ("diagnosticGainDb", {});
    // A missing or non-numeric entry resets that partial to 0 dB.
    for (int i = 0; i < 4; ++i)
        setDiagnosticGainDb (i, gains.isArray() && i < gains.size() && (gains[i].isDouble() || gains[i].isInt())
                                    ? (float)(double)gains[i]
                                    : 0.0f);
    chorusBypassed.store (Virodad::readJsonBool (state, "chorusBypassed", false));
    reverbBypassed.store (Virodad::readJsonBool (state, "reverbBypassed", false));

    std::lock_guard<std::mutex> guard (lock);
    patches = std::move (restored);
    // The bank flag is believed only when all 64 patches were restored.
    isBank = Virodad::readJsonBool (state, "isBank", false) && patches.size() == 64;
    deviceId = std::clamp (Virodad::readJsonInt (state, "deviceId", 0), 0, 15);
    // Clamped against the restored list, so an index saved with a larger bank still points at a
    // patch.
    selectedPatchIndex = std::clamp (Virodad::readJsonInt (state, "selectedPatch", 0), 0, (int)patches.size() - 1);
    // The saved state has no original file bytes, so those of an earlier load must not remain
    // beside the restored bank.
    sysExData.clear();
    const auto sysExPath = Virodad::readJsonString (state, "sysExFile", {});
    sysExFile = juce::File::isAbsolutePath (sysExPath) ? juce::File (sysExPath) : juce::File();
    const auto romPath = Virodad::readJsonString (state, "romDirectory", {});
    // The library itself is not part of the state: the panel loads it from the folder again.
    if (!juce::File::isAbsolutePath (romPath) || juce::File (romPath) != romDirectory)
        pcmLibrary.reset();
    romDirectory = juce::File::isAbsolutePath (romPath) ? juce::File (romPath) : juce::File();
    publishPatch (patches[(size_t)selectedPatchIndex], false);
}

// A rate of zero or less falls back to 44100, as the increments and filter tuning divide by it.
void Engine::prepare (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    reset();
}

// Takes no lock, so it must not overlap render, which works on the same voices.
void Engine::reset()
{
    for (auto& v : voices)
        v = Voice {};
    sustainDown = false;
    bend = 1.0f;
    for (auto& l : partialLevels)
        l.store (0.0f, std::memory_order_relaxed);
}

// Sets up all four partials for a note, using the snapshot's key mode, tuning and waveforms. The
// envelope is not reset, so a stolen voice starts its attack from its present level instead of
// dropping to zero.
void Engine::startVoice (Voice& v, int note, float velocity, const PatchSnapshot& s) noexcept
{
    const auto& p = s.patch;
    const int mode = p.keyMode;
    bool upper = true, lower = false;
    // Modes 1 and 4 sound both tones, 0 and 3 the upper alone. Any other mode splits the keyboard:
    // with a split point of 60, note 60 plays the upper tone and note 59 the lower.
    if (mode == 1 || mode == 4)
        lower = true;
    else if (mode != 0 && mode != 3)
    {
        upper = note >= p.splitPoint;
        lower = !upper;
    }
    v.note = note;
    v.held = true;
    v.velocity = velocity;
    v.stage = 1;
    // A rising counter, so the smallest age is the oldest note when noteOn looks for a voice to
    // take.
    v.age = ++noteCounter;
    v.upperRing = p.upper.ringModulation;
    v.lowerRing = p.lower.ringModulation;
    const PatchTone* tones[2] = {&p.upper, &p.lower};
    const bool sounding[2] = {upper, lower};
    const int shifts[2] = {p.upperKeyShift, p.lowerKeyShift};
    const int fine[2] = {p.upperFineTune, p.lowerFineTune};
    for (int t = 0; t < 2; ++t)
    {
        const auto& tone = *tones[t];
        // Note 69 is 440 Hz. Key shift is in semitones and fine tune in hundredths of one: note 69
        // with a shift of 12 gives 880 Hz.
        const double freq = 440.0 * std::pow (2.0, (note + shifts[t] + fine[t] / 100.0 - 69) / 12.0);
        for (int k = 0; k < 2; ++k)
        {
            auto& partial = v.partials[t * 2 + k];
            const auto& block = k == 0 ? tone.partial1 : tone.partial2;
            partial = Partial {};
            partial.levelIndex = t * 2 + k;
            partial.pcm = k == 0 ? tone.partial1IsPcm : tone.partial2IsPcm;
            // The on/off switches are left out here: renderVoice applies them as gains, so they
            // also act on notes already sounding.
            partial.active = sounding[t] && (!partial.pcm || s.pcmLibrary != nullptr);
            partial.square = block[6] == 0;
            // The phase has two units. For PCM it counts stored samples, which play at 32000 per
            // second at middle C, or about 0.726 per output sample at 44100 Hz. For the
            // oscillators it counts cycles and stays within 0 to 1.
            if (partial.pcm)
                partial.increment = freq / 261.6255653 * 32000.0 / sampleRate;
            else
                partial.increment = freq / sampleRate;
        }
    }
}

// Takes the first idle voice. With none idle it takes the oldest releasing voice, or failing that
// the oldest among those in the same stage as the first voice.
void Engine::noteOn (int note, int velocity) noexcept
{
    const auto* s = renderSnapshot.load (std::memory_order_relaxed);
    if (s == nullptr)
        return;
    Voice* chosen = nullptr;
    for (auto& v : voices)
        if (v.stage == 0)
        {
            chosen = &v;
            break;
        }
    if (chosen == nullptr)
        for (auto& v : voices)
            if (chosen == nullptr || (v.stage == 3 && chosen->stage != 3) || (v.stage == chosen->stage && v.age < chosen->age))
                chosen = &v;
    startVoice (*chosen, note, velocity / 127.0f, *s);
}

// Releases each held voice on this note. With the pedal down a voice only loses its held mark and
// keeps its stage; render starts its release when the pedal comes up.
void Engine::noteOff (int note) noexcept
{
    for (auto& v : voices)
        if (v.note == note && v.held)
        {
            v.held = false;
            if (!sustainDown)
                v.stage = 3;
        }
}

// Adds n samples of one voice to the buffers and raises the peaks in levels. Balances and switches
// come from the current snapshot, not the voice, so an edit is heard from the next block.
void Engine::renderVoice (Voice& v, float* left, float* right, int n, const PatchSnapshot& s, float* levels) noexcept
{
    const auto& p = s.patch;
    // At 50 both sides have full gain, and moving away lowers only one. At 75 the upper tone gets
    // 25 / 50 = 0.5 and the lower stays at 1. The partial balances work the same way.
    const float upperGain = std::min (1.0f, (100 - p.toneBalance) / 50.0f);
    const float lowerGain = std::min (1.0f, p.toneBalance / 50.0f);
    const PatchTone* tones[2] = {&p.upper, &p.lower};
    float gains[4];
    for (int t = 0; t < 2; ++t)
    {
        const auto& tone = *tones[t];
        const float toneGain = t == 0 ? upperGain : lowerGain;
        gains[t * 2] = toneGain * std::min (1.0f, (100 - tone.partialBalance) / 50.0f) * (tone.partial1On ? 1.0f : 0.0f);
        gains[t * 2 + 1] = toneGain * std::min (1.0f, tone.partialBalance / 50.0f) * (tone.partial2On ? 1.0f : 0.0f);
    }
    for (int i = 0; i < 4; ++i)
        gains[i] *= diagnosticGain[(size_t)i].load (std::memory_order_relaxed);

    const int ring = ringModMode.load (std::memory_order_relaxed);
    const bool la32 = partialGenerator.load (std::memory_order_relaxed) == 1;
    // Linear attack: at 44100 Hz the step is 1 / 220.5, so full level takes 221 samples from
    // silence.
    const double attackStep = 1.0 / (attackSeconds * sampleRate);
    const auto decayCoefficient = (float)(1.0 - std::exp (-1.0 / (decaySeconds * sampleRate)));
    // exp(-4.6) is about 0.01, so the level falls to 1% in releaseSeconds. From the sustain level
    // of 0.8, the 1e-4 cut-off below comes after about 0.59 s.
    const auto releaseCoefficient = (float)std::exp (-4.6 / (releaseSeconds * sampleRate));

    // One resonant low-pass per partial, tuned once a block: it follows the key.
    float a1[4], a2[4], a3[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto& partial = v.partials[i];
        // Recovers the note's frequency from the increment, undoing the scaling done in
        // startVoice. Pitch bend is not included, so it leaves the cutoff alone.
        const double freq = partial.pcm ? partial.increment * sampleRate / 32000.0 * 261.6 : partial.increment * sampleRate;
        // A 440 Hz partial gets 2000 + 4400 = 6400 Hz, or 1200 + 2640 = 3840 Hz with la32. The cap
        // keeps tan below its pole at half the sample rate.
        const double fc = std::min (0.45 * sampleRate, (la32 ? 1200.0 : 2000.0) + freq * (la32 ? 6.0 : 10.0));
        const double g = std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
        const double k = 1.0 / 1.4;
        a1[i] = (float)(1.0 / (1.0 + g * (g + k)));
        a2[i] = (float)(g * a1[i]);
        a3[i] = (float)(g * a2[i]);
    }
    const auto* library = s.pcmLibrary.get();
    const double b = bend;

    for (int j = 0; j < n; ++j)
    {
        if (v.stage == 1)
        {
            v.envelope += (float)attackStep;
            if (v.envelope >= 1.0f)
            {
                v.envelope = 1.0f;
                v.stage = 2;
            }
        }
        else if (v.stage == 2)
            v.envelope += (sustainLevel - v.envelope) * decayCoefficient;
        else if (v.stage == 3)
        {
            v.envelope *= releaseCoefficient;
            // The exponential never reaches zero by itself, so this floor is what frees the voice
            // for noteOn.
            if (v.envelope < 1e-4f)
            {
                v.stage = 0;
                v.note = -1;
                return;
            }
        }

        float out[4] {};
        for (int i = 0; i < 4; ++i)
        {
            auto& partial = v.partials[i];
            if (!partial.active)
                continue;
            float x = 0.0f;
            const double inc = partial.increment * b;
            if (partial.pcm)
            {
                // Byte 7 of the partial's block picks the waveform. The cap at 99 means the
                // library must hold at least 100 entries.
                const auto& wave = library->waveforms[(size_t)std::min<int> ((i % 2 == 0 ? tones[i / 2]->partial1
                                                                                         : tones[i / 2]->partial2)[7], 99)];
                const auto length = (double)wave.length;
                if (partial.phase >= length)
                {
                    if (!wave.loops)
                    {
                        // A one-shot wave that has ended stays silent until startVoice sets the
                        // partial up again.
                        partial.active = false;
                        continue;
                    }
                    // Keeps the fraction past the end so the loop stays in tune: phase 1000.7 in a
                    // wave of 1000 becomes 0.7. It also copes with steps longer than the wave.
                    partial.phase = std::fmod (partial.phase, length);
                }
                const auto at = (std::size_t)partial.phase;
                const auto frac = (float)(partial.phase - (double)at);
                const auto base = (std::size_t)wave.start;
                const float s0 = library->samples[base + at];
                // The last sample blends into the first when the wave loops, otherwise into
                // itself, so the read never leaves this waveform.
                const float s1 = library->samples[base + (at + 1 < wave.length ? at + 1 : (wave.loops ? 0 : at))];
                x = s0 + (s1 - s0) * frac;
                partial.phase += inc;
            }
            else
            {
                const double t = partial.phase;
                if (partial.square)
                {
                    double sq = t < 0.5 ? 1.0 : -1.0;
                    // The square jumps twice per cycle: up at phase 0 and down at 0.5. The second
                    // correction is therefore shifted by half a cycle and subtracted.
                    sq += polyBlep (t, inc);
                    sq -= polyBlep (std::fmod (t + 0.5, 1.0), inc);
                    x = (float)sq;
                }
                else
                    x = (float)(2.0 * t - 1.0 - polyBlep (t, inc));
                partial.phase += inc;
                partial.phase -= std::floor (partial.phase);
            }
            // One step of a state-variable low-pass. Both outputs must be computed from the old s1
            // and s2 before either is updated.
            const float h = x - partial.s2;
            const float bp = a1[i] * partial.s1 + a2[i] * h;
            const float lp = partial.s2 + a2[i] * partial.s1 + a3[i] * h;
            partial.s1 = 2.0f * bp - partial.s1;
            partial.s2 = 2.0f * lp - partial.s2;
            out[i] = lp;
        }
        for (int t = 0; t < 2; ++t)
        {
            const bool isRing = t == 0 ? v.upperRing : v.lowerRing;
            // The product replaces partial 2 while partial 1 is still heard beside it. Mode 2
            // leaves the pair unmultiplied and mode 3 blends partial 2 and the product equally.
            // Gains come later, so a partial 1 that is switched off still feeds the product.
            if (isRing && ring != 2)
            {
                float product = out[t * 2] * out[t * 2 + 1];
                // Rounds to steps of 1/2048: 0.3 * 0.3 = 0.09 becomes 184 / 2048, about 0.0898.
                if (ring == 1)
                    product = std::round (product * 2048.0f) / 2048.0f; // the chip's coarse multiplier
                out[t * 2 + 1] = ring == 3 ? 0.5f * (out[t * 2 + 1] + product) : product;
            }
        }
        float mix = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float y = out[i] * gains[i];
            // The meter peak includes the partial's gain and envelope but not velocity or master
            // level.
            levels[i] = std::max (levels[i], std::abs (y) * v.envelope);
            mix += y;
        }
        // The factor 0.25 leaves room for four partials at full level.
        const float sample = mix * v.envelope * v.velocity * 0.25f;
        left[j] += sample;
        if (right != nullptr)
            right[j] += sample;
    }
}

// Adds voices to what the buffer already holds and then scales all of it, so the caller should
// pass a cleared buffer.
void Engine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const auto* snapshot = acquireSnapshot();
    if (snapshot->generation != renderedGeneration)
    {
        // A new patch (or library): what sounded belongs to the old one.
        for (auto& v : voices)
            v = Voice {};
        renderedGeneration = snapshot->generation;
    }

    const int n = output.getNumSamples();
    const int channels = output.getNumChannels();
    float levels[4] {};
    int position = 0;
    // Renders from the last position up to end. Events on the same sample give an empty stretch
    // and are handled one after another with no audio between.
    auto renderUpTo = [&] (int end)
    {
        if (end <= position || channels == 0)
            return;
        float* left = output.getWritePointer (0, position);
        float* right = channels > 1 ? output.getWritePointer (1, position) : nullptr;
        for (auto& v : voices)
            if (v.stage != 0)
                renderVoice (v, left, right, end - position, *snapshot, levels);
        position = end;
    };

    for (const auto metadata : midi)
    {
        // Audio before the event is rendered first, so the event takes effect at its own sample.
        // Positions outside the block are clamped into it.
        renderUpTo (std::clamp (metadata.samplePosition, 0, n));
        // Judged in place: a long SysEx never becomes a message, which would allocate.
        if (!isShortChannelMessage (metadata.data, metadata.numBytes))
            continue;
        const auto m = metadata.getMessage();
        // JUCE reports a note-on with velocity 0 as a note-off, so it reaches the second branch.
        if (m.isNoteOn())
            noteOn (m.getNoteNumber(), m.getVelocity());
        else if (m.isNoteOff())
            noteOff (m.getNoteNumber());
        else if (m.isSustainPedalOn())
            sustainDown = true;
        else if (m.isSustainPedalOff())
        {
            sustainDown = false;
            // Releases the voices whose keys came up while the pedal was down; keys still held
            // keep sounding.
            for (auto& v : voices)
                if (!v.held && v.stage != 0)
                    v.stage = 3;
        }
        else if (m.isPitchWheel())
            bend = (float)std::pow (2.0, (m.getPitchWheelValue() - 8192) / 8192.0
                                             * std::max (1, snapshot->patch.benderRange) / 12.0);
        else if (m.isAllNotesOff() || m.isAllSoundOff())
            for (auto& v : voices)
                v = Voice {};
    }
    renderUpTo (n);

    const float master = dbToGain (masterLevelDb.load (std::memory_order_relaxed)) * snapshot->patch.totalVolume / 100.0f;
    output.applyGain (master);
    for (size_t i = 0; i < 4; ++i)
    {
        // A meter rises at once and falls by a tenth per block: from 1.0 to 0.9, then 0.81.
        const float previous = partialLevels[i].load (std::memory_order_relaxed);
        partialLevels[i].store (std::clamp (std::max (levels[i], previous * 0.9f), 0.0f, 1.0f), std::memory_order_relaxed);
    }
}
} // namespace Virodad::DURediv
