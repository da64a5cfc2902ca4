/*
 * Plays recordings of a theme from a set of slowly orbiting points, each heard through its own
 * voice. A worker thread decodes a theme into a SampleSet and leaves it in the loader's pending
 * slot. render picks it up, moves the old set to the retired slot, and the message thread deletes
 * that one later, so the audio thread does not free sample memory. Held notes do not start voices:
 * they set one overall level and a brightness. Each block moves the scene, mixes the voices by the
 * points' positions, then applies a low-pass, reverb, saturation and the level.
 */
#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "instruments/ChannelMidiBytes.h"

#include "Common/AudioFormats.h"
#include "Common/JsonReaders.h"
#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

namespace
{
constexpr float twoPi = 6.2831855f;
// The sampler's rule: a damaged header can claim 2^31 frames; refuse before allocating.
constexpr juce::int64 maximumDecodedBytes = (juce::int64)1 << 30;

float readClamped (const juce::var& s, const char* key, float def, float lo, float hi)
{
    return Virodad::readJsonFloatInRange (s, key, def, lo, hi);
}
} // namespace

// The index is the theme number kept in the state, so both tables must stay in the same order.
const char* const AmbientInstrumentEngine::themeDisplayNames[5] = {"Beach", "Forest", "Meditation", "Rain", "Rainforest"};
const char* const AmbientInstrumentEngine::themeFolderNames[5] = {"beach", "forest", "meditation", "rain", "rainforest"};

//==============================================================================
AmbientInstrumentEngine::Scene::Scene()
{
    // Room for the largest count is taken here because resizeObjects and buildDotStates also run
    // in render, where growing a vector would allocate.
    objects.reserve (maxObjects);
    dots.reserve (maxObjects);
}

AmbientInstrumentEngine::SoundObject AmbientInstrumentEngine::Scene::newObject()
{
    SoundObject o;
    o.angle = random.nextFloat() * twoPi;
    o.radiusFactor = random.nextFloat() * 0.65f + 0.35f;
    // Drawn from the height range at this moment, up to 30 percent of it either way. A later
    // change of range does not rescale the offsets of existing objects.
    o.heightOffset = (random.nextFloat() - 0.5f) * heightRange * 0.6f;
    o.speedFactor = random.nextFloat() * 0.8f + 0.2f;
    o.amplitude = random.nextFloat() * 0.65f + 0.35f;
    o.wobblePhase = random.nextFloat() * twoPi;
    o.heightPhase = random.nextFloat() * twoPi;
    o.fadePhase = random.nextFloat() * twoPi;
    // Its result is unused, but dropping the call would shift the values that later objects get
    // from the same generator.
    random.nextFloat(); // the ninth draw of a new object
    // The same formula as in advance with the clock at zero, so a new object does not wait for a
    // move to have its fade.
    o.fade = 0.5f - 0.5f * std::cos (o.fadePhase);
    return o;
}

void AmbientInstrumentEngine::Scene::resizeObjects()
{
    // Objects leave and join at the end, so the remaining ones keep their orbits when the count
    // changes.
    while ((int)objects.size() > objectCount)
        objects.pop_back();
    while ((int)objects.size() < objectCount)
        objects.push_back (newObject()); // within the reserved 24
}

// The caller must hold the scene's lock, since this writes the display copy; reset does so.
void AmbientInstrumentEngine::Scene::regenerate()
{
    objects.clear();
    resizeObjects();
    buildDotStates (dots);
    publishDotStates (dots);
}

void AmbientInstrumentEngine::Scene::buildDotStates (std::vector<DotState>& list) const
{
    list.clear();
    // Full occlusion leaves 20 percent of a dot's gain. The last value grows with reverb and is
    // capped at 1: at a reverb of 0.45 the factor before amplitude and fade is 1.165.
    for (const auto& o : objects)
        list.push_back ({o.x, o.y, o.z, o.amplitude * (1.0f - 0.8f * occlusion) * o.fade,
                         std::clamp (o.amplitude * (reverb * 1.7f + 0.4f) * o.fade, 0.0f, 1.0f)});
}

void AmbientInstrumentEngine::Scene::publishDotStates (const std::vector<DotState>& list)
{
    // Must run under the lock that copyDisplay takes, or the view could see a count and dots from
    // different blocks. The array is fixed, so nothing is allocated.
    displayCount = std::min ((int)list.size(), maxObjects);
    std::copy_n (list.begin(), displayCount, display.begin());
}

int AmbientInstrumentEngine::Scene::copyDisplay (DotState* out)
{
    // The view may wait here, while advance and applyParametersToScene only try the lock and carry
    // on without it. The out array needs room for maxObjects entries.
    const juce::SpinLock::ScopedLockType guard (lock);
    std::copy_n (display.begin(), displayCount, out);
    return displayCount;
}

void AmbientInstrumentEngine::Scene::advance (int length, std::vector<DotState>& list)
{
    // Only a try, because render must not wait for the view. When it fails the clocks stand still
    // as well, so the motion resumes where it stopped.
    const juce::SpinLock::ScopedTryLockType guard (lock);
    if (!guard.isLocked())
    {
        buildDotStates (list); // the view is copying: keep last block's positions
        return;
    }
    // Motion advances by elapsed seconds, so it does not depend on block size: 480 samples at 48
    // kHz move it by 0.01 s.
    const float dt = (float)(length / sampleRate);
    // Each theme moves at its own pace: this runs from 0.45 for theme 0 to 0.89 for theme 4.
    const float t = theme * 0.11f + 0.45f;
    wobbleClock += dt;
    // The wrap length times 0.33 is sixteen pi, eight whole turns of the sine below, so the wobble
    // does not jump when the clock wraps. Wrapping keeps the float small enough to stay precise.
    while (wobbleClock > 152.31964f)
        wobbleClock -= 152.31964f;
    heightClock += dt * heightSpeed;
    // The same idea for height: the period times (t + 0.8) is eight whole turns, whatever the
    // theme.
    const float period = 50.265484f / (t + 0.8f);
    while (heightClock > period)
        heightClock -= period;
    fadeClock += fadeSpeed * 0.63f * dt;
    // 1024 whole turns, so the cosine of the fade continues smoothly.
    if (fadeClock > 6433.982f)
        fadeClock -= 6433.982f;
    for (auto& o : objects)
    {
        o.angle += (o.speedFactor + 0.5f) * motionSpeed * (t + 0.75f) * dt;
        if (o.angle >= twoPi)
            o.angle = std::fmod (o.angle, twoPi);
        // Depending on the object, the orbit lies between 0.9 and 1.55 times the radius setting.
        const float m = (o.radiusFactor + 0.55f) * radius;
        o.x = 0.55f * std::sin (wobbleClock * 0.33f + o.wobblePhase) + std::cos (o.angle) * m;
        // Objects share the clock but not the phase, so they rise and fall at different moments.
        // The swing is 0.65 of the height range for theme 0 and 0.97 for theme 4.
        o.y = std::sin ((o.heightPhase + heightClock) * (t + 0.8f)) * heightRange * (theme * 0.08f + 0.65f) + o.heightOffset;
        o.z = std::sin (o.angle) * m;
        o.fade = 0.5f - 0.5f * std::cos (o.fadePhase + fadeClock);
    }
    buildDotStates (list);
    publishDotStates (list);
}

//==============================================================================
AmbientInstrumentEngine::AmbientInstrumentEngine()
    : scene (std::make_unique<Scene>()), loader (std::make_shared<LoaderState>())
{
    // render refills this list in each block, so it gets its full capacity before audio starts.
    dotList.reserve (maxObjects);
    addBoundModulationTarget ("speed", &base.motionSpeed, &live.motionSpeed, 0.0f, 3.0f);
    addBoundModulationTarget ("radius", &base.motionRadius, &live.motionRadius, 2.0f, 18.0f);
    addBoundModulationTarget ("height", &base.heightRange, &live.heightRange, 1.0f, 12.0f);
    addBoundModulationTarget ("heightSpeed", &base.heightSpeed, &live.heightSpeed, 0.0f, 3.0f);
    addBoundModulationTarget ("fadeSpeed", &base.fadeSpeed, &live.fadeSpeed, 0.05f, 3.0f);
    addBoundModulationTarget ("silenceBetween", &base.silenceBetween, &live.silenceBetween, 0.0f, 10.0f);
    addBoundModulationTarget ("reverb", &base.reverb, &live.reverb, 0.0f, 1.0f);
    addBoundModulationTarget ("occlusion", &base.occlusion, &live.occlusion, 0.0f, 1.0f);
    addBoundModulationTarget ("gain", &base.masterGainDb, &live.masterGainDb, -60.0f, 6.0f);
    // Starting values only; render sets its own reverb parameters for each block it processes that
    // far.
    juce::Reverb::Parameters p;
    p.roomSize = 0.5f;
    p.damping = 0.5f;
    p.wetLevel = 0.33f;
    p.dryLevel = 0.4f;
    p.width = 1.0f;
    reverbUnit.setParameters (p);
    reverbUnit.setSampleRate (44100.0);
}

AmbientInstrumentEngine::~AmbientInstrumentEngine()
{
    // Both signals make a running load give up at its next check. The threads are joined before
    // the members go.
    loader->cancelled.store (true);
    loader->generation.fetch_add (1);
    for (auto& l : loaderThreads)
        l.thread.join(); // each stops within one decoded chunk
    delete current;
}

void AmbientInstrumentEngine::joinFinishedLoaders()
{
    for (auto it = loaderThreads.begin(); it != loaderThreads.end();)
    {
        // The flag is the last thing a loader sets, so joining here does not hold up the caller
        // for a decode.
        if (it->finished->load())
        {
            it->thread.join(); // it has only to return
            it = loaderThreads.erase (it);
        }
        else
            ++it;
    }
}

int AmbientInstrumentEngine::getRunningLoaderCount()
{
    joinFinishedLoaders();
    return (int)loaderThreads.size();
}

void AmbientInstrumentEngine::setTheme (int t)
{
    t = std::clamp (t, 0, 4);
    // The exchange makes a repeated request for the same theme do nothing. Before the first
    // prepare the rate is not known, so the theme is only stored and prepare loads it.
    if (theme.exchange (t) != t && prepared)
        ensureThemeLoaded();
}

void AmbientInstrumentEngine::collectRetiredSampleSets()
{
    Virodad::warnIfOnRenderPath ("AmbientInstrumentEngine::collectRetiredSampleSets");
    // Emptying the slot also lets adoptLoadedSampleSet take the next set, which it refuses while
    // an old one waits here.
    delete loader->retired.exchange (nullptr);
}

void AmbientInstrumentEngine::ensureThemeLoaded()
{
    collectRetiredSampleSets();
    const int wantedTheme = theme.load();
    const int wantedRate = std::max (1, (int)std::lround (sampleRate));
    const bool loading = loader->loading.load();
    // A load starts if theme or rate differ from what is playing, or if a load is running, unless
    // that running load is already for the same pair. With theme 2 playing and 3 loading, a return
    // to 2 passes this test so that startThemeLoad can call off theme 3. After a failure the theme
    // still differs, so the next call tries again.
    if ((wantedTheme != loadedTheme || wantedRate != loadedRate || loading)
        && (!loading || wantedTheme != loader->requestedTheme || wantedRate != loader->requestedRate))
        startThemeLoad (wantedTheme, wantedRate);
}

void AmbientInstrumentEngine::startThemeLoad (int t, int rate)
{
    if (t == loadedTheme && rate == loadedRate)
    {
        // Already playing this one: a load of another theme still running must not replace it.
        loader->generation.fetch_add (1);
        loader->loading.store (false);
        return;
    }
    loader->requestedTheme = t;
    loader->requestedRate = rate;
    // fetch_add returns the old number, so this load owns the new one. Any earlier load now finds
    // a different number and stops without touching the shared flags.
    const int generation = loader->generation.fetch_add (1) + 1;
    loader->loading.store (true);
    loader->failed.store (false);
    delete loader->pending.exchange (nullptr);
    loader->ready.store (false);
    {
        const juce::ScopedLock guard (loader->lock);
        loader->message.clear();
    }
    joinFinishedLoaders();
    // The worker gets its own copies and a share of the loader state, and uses nothing of the
    // engine itself. It gives up its share before it reports that it has finished.
    auto finished = std::make_shared<std::atomic<bool>> (false);
    loaderThreads.push_back ({std::thread ([state = loader, generation, t, rate, roots = searchRoots, finished]() mutable
                                           {
                                               loadThemeSamples (state, generation, t, rate, roots);
                                               state.reset();
                                               finished->store (true);
                                           }),
                              finished});
}

// For theme 3 this looks for "ambient/rain", beginning at the executable's folder.
juce::File AmbientInstrumentEngine::findThemeFolder (int t, const SfzSearchRoots& roots)
{
    const auto relative = juce::String ("ambient/") + themeFolderNames[std::clamp (t, 0, 4)];
    return findResourcesFolderNearExecutable (relative, roots.executableFolder, themeFolderParentLevels);
}

// The ratio is target rate over source rate: 1000 frames from 44.1 to 48 kHz become 1088. The
// input must hold at least one frame, which loadThemeSamples checks; only channel 0 is read.
juce::AudioBuffer<float> AmbientInstrumentEngine::resampleLinear (const juce::AudioBuffer<float>& in, double ratio)
{
    const int length = in.getNumSamples();
    const int outLength = std::max (1, (int)std::lround (length * ratio));
    juce::AudioBuffer<float> out (1, outLength);
    const float* x = in.getReadPointer (0);
    for (int j = 0; j < outLength; ++j)
    {
        // The source position of output frame j. Past the last source frame both neighbours are
        // the same sample, so the end holds its value instead of reading beyond the buffer.
        const double t = j / ratio;
        const int i = std::clamp ((int)t, 0, length - 1);
        out.setSample (0, j, (float)(x[i] + (x[std::min (i + 1, length - 1)] - x[i]) * (t - i)));
    }
    return out;
}

// Runs on a worker thread. It decodes every usable file of the theme into one set, mixed to mono
// at the engine's rate, and publishes the set only if no newer request has come in meanwhile.
void AmbientInstrumentEngine::loadThemeSamples (std::shared_ptr<LoaderState> loader, int generation, int t, int rate,
                                                const SfzSearchRoots& roots)
{
    const auto display = juce::String ("\"") + themeDisplayNames[std::clamp (t, 0, 4)] + "\"";
    const juce::String folderName = themeFolderNames[std::clamp (t, 0, 4)];
    // True while this load is still wanted: the engine lives and no later request has raised the
    // generation.
    auto current = [&] { return !loader->cancelled.load() && loader->generation.load() == generation; };
    // Reports a failure only for the newest load, so an outdated one cannot overwrite the message
    // or end the loading state of its successor. The message is stored before the flag that
    // announces it.
    auto fail = [&] (const juce::String& message)
    {
        if (loader->generation.load() == generation)
        {
            {
                const juce::ScopedLock guard (loader->lock);
                loader->message = message;
            }
            loader->failed.store (true);
            if (message.isNotEmpty())
                juce::Logger::writeToLog ("[Ambient] " + message);
        }
        if (loader->generation.load() == generation)
            loader->loading.store (false);
    };

    const auto folder = findThemeFolder (t, roots);
    if (!folder.isDirectory())
        return fail ("Ambient files missing for theme " + display + ". Expected Resources/ambient/" + folderName + ".");
    // MP3 files come first and WAV files after, each group sorted by itself; subfolders are not
    // searched.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mp3");
    files.sort();
    auto wavs = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    wavs.sort();
    files.addArray (wavs);
    if (files.isEmpty())
        return fail ("Ambient theme " + display + " has no audio files in Resources/ambient/" + folderName + ".");

    auto set = std::make_unique<SampleSet>();
    set->theme = t;
    set->sampleRate = rate;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    for (const auto& file : files)
    {
        if (!current())
            return; // a newer request or the engine's end: silently
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        // An unreadable or empty file is skipped and the rest of the theme still loads.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
            continue;
        // The frame count is compared with INT_MAX first, so the product in the second test starts
        // from a bounded number. The limit is on all channels as floats: a stereo file may hold
        // 134217728 frames, about 50 minutes at 44.1 kHz.
        if (reader->lengthInSamples > INT_MAX
            || reader->lengthInSamples * (juce::int64)reader->numChannels * (juce::int64)sizeof (float) > maximumDecodedBytes)
        {
            juce::Logger::writeToLog ("[Ambient] Skipping '" + file.getFullPathName() + "': "
                                      + juce::String (reader->lengthInSamples) + " frames is more than a recording may hold.");
            continue;
        }
        const int length = (int)reader->lengthInSamples, channels = (int)reader->numChannels;
        juce::AudioBuffer<float> all (channels, length);
        constexpr int chunk = 1 << 16; // the longest the engine's end waits for this thread
        for (int start = 0; start < length; start += chunk)
        {
            // Checked again for each 65536 frames, so an outdated load of a long recording ends
            // early.
            if (!current())
                return;
            reader->read (&all, start, std::min (chunk, length - start), start, true, true);
        }
        juce::AudioBuffer<float> mono (1, length);
        // A new buffer's contents are undefined and addFrom adds to them, so it must be cleared
        // first.
        mono.clear();
        // Each channel is scaled by one over the channel count, so the mono mix is their average
        // and cannot exceed the loudest channel.
        for (int c = 0; c < channels; ++c)
            mono.addFrom (0, 0, all, c, 0, length, 1.0f / (float)channels);
        Sample sample;
        sample.name = file.getFileNameWithoutExtension();
        sample.sampleRate = (int)reader->sampleRate;
        // Rates are compared as whole numbers, so a tiny fraction does not cause a needless
        // resampling.
        if (rate > 0 && rate != (int)std::lround (reader->sampleRate) && reader->sampleRate > 0.0)
        {
            mono = resampleLinear (mono, rate / reader->sampleRate);
            sample.sampleRate = rate;
        }
        sample.audio = std::move (mono);
        set->samples.push_back (std::move (sample));
    }
    if (set->samples.empty())
        return fail ("Ambient theme " + display + " files could not be decoded.");
    if (current())
    {
        // The set goes into the slot before ready is raised, so a reader that sees the flag also
        // finds the set. A set that was left there unclaimed is deleted.
        delete loader->pending.exchange (set.release());
        loader->ready.store (true);
        if (loader->generation.load() == generation)
        {
            {
                const juce::ScopedLock guard (loader->lock);
                loader->message.clear();
            }
            loader->failed.store (false);
        }
    }
    // Cleared after ready is set: the offline wait in render ends on either flag, and this order
    // lets it find the finished set.
    if (loader->generation.load() == generation)
        loader->loading.store (false);
}

void AmbientInstrumentEngine::prepare (double rate, int maximumBlockSize)
{
    // Taken before sampleRate is overwritten, since the comparison below needs the old value.
    const int oldRate = std::max (1, (int)std::lround (sampleRate));
    // A rate of 1 or less falls back to 44.1 kHz. A missing block size counts as 512, and the
    // buffers hold at least 64 samples.
    sampleRate = rate > 1.0 ? rate : 44100.0;
    maximumBlock = std::max (64, maximumBlockSize > 0 ? maximumBlockSize : 512);
    const bool rateChanged = prepared && std::max (1, (int)std::lround (sampleRate)) != oldRate;
    prepared = true;
    dotList.reserve (maxObjects);
    reverbUnit.setSampleRate (sampleRate);
    // The response data is loaded once, and tried again at the next prepare if that failed.
    // Without it the panners get a null set and render uses plain stereo panning.
    if (!hrtfLoaded)
        hrtfLoaded = hrtf.ensureLoaded();
    if (hrtfLoaded)
        hrtf.setSampleRate (sampleRate);
    // Channel 0 holds a voice's mono signal, 1 and 2 the panner's left and right.
    scratch.setSize (3, maximumBlock);
    for (auto& p : panners)
    {
        if (p == nullptr)
            p = std::make_unique<BinauralSource>();
        p->prepare (sampleRate, maximumBlock, hrtfLoaded ? &hrtf : nullptr);
    }
    // The samples were converted for the old rate and would play at the wrong pitch, so they are
    // dropped and any load under way is made outdated. render reads current, so prepare must not
    // overlap it.
    if (rateChanged)
    {
        delete current;
        current = nullptr;
        loadedTheme = -1;
        loadedRate = 0;
        loader->generation.fetch_add (1);
        loader->requestedTheme = -1;
        loader->requestedRate = 0;
        delete loader->pending.exchange (nullptr);
        loader->ready.store (false);
    }
    // Comes after the rate is set, because the loader converts the files to it.
    ensureThemeLoaded();
    reset();
}

// Clears notes, controllers, filters and the reverb tail, and scatters the objects anew. The
// sample set and the voices' places in it are kept.
void AmbientInstrumentEngine::reset()
{
    brightness = lowpass[0] = lowpass[1] = 0.0f;
    std::fill (std::begin (velocities), std::end (velocities), 0.0f);
    std::fill (std::begin (polyPressure), std::end (polyPressure), 0.0f);
    targetLevel = level = 0.0f;
    sustainDown = false;
    sustained.reset();
    channelPressure = modWheel = 0.0f;
    {
        // Takes the lock for certain, not by a try, so the scene cannot keep its old clocks or
        // rate.
        const juce::SpinLock::ScopedLockType guard (scene->lock);
        scene->sampleRate = sampleRate > 1.0 ? sampleRate : 44100.0;
        scene->wobbleClock = scene->heightClock = scene->fadeClock = 0.0f;
        scene->regenerate();
    }
    reverbUnit.reset();
}

void AmbientInstrumentEngine::setState (const juce::var& state)
{
    // Anything but an object leaves the current settings untouched. Within an object, a missing
    // key means the default written beside it.
    if (!state.isObject() || state.getDynamicObject() == nullptr)
        return;
    // May start a background load, so this belongs on the message thread.
    setTheme (std::clamp (Virodad::readJsonInt (state, "theme", 0), 0, 4));
    objectCount.store (std::clamp (Virodad::readJsonInt (state, "objectCount", 10), 1, 24), std::memory_order_relaxed);
    base.motionSpeed.store (readClamped (state, "motionSpeed", 0.15f, 0.0f, 3.0f), std::memory_order_relaxed);
    base.motionRadius.store (readClamped (state, "motionRadius", 8.0f, 2.0f, 18.0f), std::memory_order_relaxed);
    base.heightRange.store (readClamped (state, "heightRange", 4.0f, 1.0f, 12.0f), std::memory_order_relaxed);
    base.heightSpeed.store (readClamped (state, "heightSpeed", 0.15f, 0.0f, 3.0f), std::memory_order_relaxed);
    base.fadeSpeed.store (readClamped (state, "fadeSpeed", 1.0f, 0.05f, 3.0f), std::memory_order_relaxed);
    base.silenceBetween.store (readClamped (state, "silenceBetween", 2.0f, 0.0f, 10.0f), std::memory_order_relaxed);
    base.reverb.store (readClamped (state, "reverb", 0.45f, 0.0f, 1.0f), std::memory_order_relaxed);
    base.occlusion.store (readClamped (state, "occlusion", 0.25f, 0.0f, 1.0f), std::memory_order_relaxed);
    alwaysPlay.store (Virodad::readJsonBool (state, "alwaysPlay", false), std::memory_order_relaxed);
    // The decibel form wins when both are present. The linear default of 0.7 is about -3.1 dB, the
    // same as the decibel default.
    if (state.hasProperty ("masterGainDb"))
        base.masterGainDb.store (readClamped (state, "masterGainDb", -3.0982f, -100.0f, 6.0f), std::memory_order_relaxed);
    else
    {
        auto g = Virodad::readJsonFloat (state, "masterGain", 0.7f);
        // NaN and infinity become 0.7. Zero or less becomes -100 dB, which render treats as
        // silence, and a factor of 2 is held at 6 dB.
        g = std::isfinite (g) ? g : 0.7f;
        // Same range as the decibel form, so a written state reads back the same.
        base.masterGainDb.store (g > 0.0f ? std::clamp (20.0f * std::log10 (g), -100.0f, 6.0f) : -100.0f, std::memory_order_relaxed);
    }
}

juce::var AmbientInstrumentEngine::getState()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("theme", theme.load());
    o->setProperty ("objectCount", objectCount.load());
    o->setProperty ("motionSpeed", (double) base.motionSpeed.load (std::memory_order_relaxed));
    o->setProperty ("motionRadius", (double) base.motionRadius.load (std::memory_order_relaxed));
    o->setProperty ("heightRange", (double) base.heightRange.load (std::memory_order_relaxed));
    o->setProperty ("heightSpeed", (double) base.heightSpeed.load (std::memory_order_relaxed));
    o->setProperty ("fadeSpeed", (double) base.fadeSpeed.load (std::memory_order_relaxed));
    o->setProperty ("silenceBetween", (double) base.silenceBetween.load (std::memory_order_relaxed));
    o->setProperty ("reverb", (double) base.reverb.load (std::memory_order_relaxed));
    o->setProperty ("occlusion", (double) base.occlusion.load (std::memory_order_relaxed));
    // Both forms are written from one reading of the gain, so they agree even if the value changes
    // meanwhile. The floor of -100 dB is written as a factor of exactly 0.
    const float gainDb = base.masterGainDb.load (std::memory_order_relaxed);
    o->setProperty ("masterGain", gainDb <= -100.0f ? 0.0 : std::pow (10.0, gainDb / 20.0));
    o->setProperty ("masterGainDb", (double) gainDb);
    o->setProperty ("alwaysPlay", alwaysPlay.load());
    return juce::var (o);
}

//==============================================================================
void AmbientInstrumentEngine::adoptLoadedSampleSet() noexcept
{
    // A second set waits while the message thread has not collected the first.
    if (current != nullptr && loader->retired.load() != nullptr)
        return;
    // Clearing the flag claims the set, so the exchange below runs once per finished load. The
    // slot can still be empty if a new request has removed the set.
    if (!loader->ready.exchange (false))
        return;
    auto* set = loader->pending.exchange (nullptr);
    if (set == nullptr)
        return;
    // Deleting the old set here would free memory on the audio thread, so it is passed on for
    // collectRetiredSampleSets. The check at the top has made sure that the slot is empty.
    if (current != nullptr)
        loader->retired.store (current);
    loadedTheme = set->theme;
    loadedRate = set->sampleRate;
    current = set;
    // Sample indices and read positions refer to the old set, so each voice starts over and the
    // active ones draw a new recording.
    for (auto& v : voices)
        v = VoiceState {};
    if (!current->samples.empty())
        for (int i = 0; i < activeVoices; ++i)
            assignRandomSample (i);
}

void AmbientInstrumentEngine::assignRandomSample (int i) noexcept
{
    if (i < 0 || i >= maxObjects || current == nullptr || current->samples.empty())
        return;
    auto& v = voices[i];
    v.sampleIndex = random.nextInt ((int)current->samples.size());
    const int length = current->samples[(size_t)v.sampleIndex].audio.getNumSamples();
    // Starting somewhere inside the recording keeps voices that share a file from running in step.
    v.readPosition = length > 0 ? random.nextInt (length) : 0;
    v.silence = 0;
}

void AmbientInstrumentEngine::releaseSustained() noexcept
{
    // Only notes released under the pedal lose their velocity; keys still down are not marked and
    // go on sounding.
    for (int n = 0; n < 128; ++n)
        if (sustained.test ((size_t)n))
            velocities[n] = polyPressure[n] = 0.0f;
    sustained.reset();
}

void AmbientInstrumentEngine::applyParametersToScene (float occlusion) noexcept
{
    auto& s = *scene;
    const int t = theme.load (std::memory_order_relaxed);
    const int count = objectCount.load (std::memory_order_relaxed);
    const juce::SpinLock::ScopedTryLockType guard (s.lock);
    // The applied values stay unchanged on this path, so the comparisons below find the same
    // differences at the next block.
    if (!guard.isLocked())
        return; // the view is copying; the next block applies them
    if (t != appliedTheme)
    {
        appliedTheme = t;
        s.theme = std::clamp (t, 0, 4);
    }
    if (count != appliedCount)
    {
        appliedCount = count;
        const int c = std::clamp (count, 1, 24);
        // Objects are added or removed only on a real change, and the new list is published at
        // once so the view's count matches.
        if (c != s.objectCount)
        {
            s.objectCount = c;
            s.resizeObjects();
            s.buildDotStates (s.dots);
            s.publishDotStates (s.dots);
        }
    }
    if (live.motionSpeed != appliedSpeed || live.motionRadius != appliedRadius || live.heightRange != appliedHeight)
    {
        appliedSpeed = live.motionSpeed;
        appliedRadius = live.motionRadius;
        appliedHeight = live.heightRange;
        s.motionSpeed = std::clamp (live.motionSpeed, 0.0f, 3.0f);
        s.radius = std::clamp (live.motionRadius, 2.0f, 18.0f);
        s.heightRange = std::clamp (live.heightRange, 1.0f, 12.0f);
    }
    // Keeps the unclamped value for the next comparison and gives the scene the clamped one.
    // Comparing with the clamped value would find a difference in each block while the setting is
    // out of range.
    if (live.heightSpeed != appliedHeightSpeed)
        s.heightSpeed = std::clamp (appliedHeightSpeed = live.heightSpeed, 0.0f, 3.0f);
    if (live.fadeSpeed != appliedFade)
        s.fadeSpeed = std::clamp (appliedFade = live.fadeSpeed, 0.05f, 3.0f);
    if (live.reverb != appliedReverb)
        s.reverb = std::clamp (appliedReverb = live.reverb, 0.0f, 1.0f);
    if (occlusion != appliedOcclusion)
        s.occlusion = std::clamp (appliedOcclusion = occlusion, 0.0f, 1.0f);
}

void AmbientInstrumentEngine::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    if (!buffer.hasBeenCleared())
        buffer.clear();
    const int n = buffer.getNumSamples();
    // An offline render would otherwise begin with silence, so it waits up to 10000 sleeps of 1
    // ms, about ten seconds, for the first set. The wait also ends when the load fails.
    if (nonRealtime.load (std::memory_order_relaxed) && current == nullptr)
        for (int i = 0; i < 10000 && loader->loading.load() && !loader->ready.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1)); // offline only: no audio device waits
    // Must come before the voices are mixed, as it can replace the set they read from.
    adoptLoadedSampleSet();

    float peak = 0.0f;
    for (const auto metadata : midi)
    {
        // Judged in place: a long SysEx never becomes a message, which would allocate.
        if (!isShortChannelMessage (metadata.data, metadata.numBytes))
            continue;
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
        {
            const int note = m.getNoteNumber();
            // The velocity table is the whole record of held notes; there is no voice per note.
            velocities[note] = m.getVelocity() / 127.0f;
            polyPressure[note] = 0.0f;
            sustained.reset ((size_t)note);
            peak = std::max (peak, velocities[note]);
        }
        else if (m.isNoteOff())
        {
            const int note = m.getNoteNumber();
            // Under the pedal the velocity stays, so the note still counts as held until
            // releaseSustained clears it.
            if (sustainDown)
                sustained.set ((size_t)note);
            else
                velocities[note] = polyPressure[note] = 0.0f;
        }
        else if (m.isController())
        {
            const int cc = m.getControllerNumber(), value = m.getControllerValue();
            if (cc == 64)
            {
                sustainDown = value > 63;
                if (!sustainDown)
                    releaseSustained();
            }
            else if (cc == 1)
                modWheel = value / 127.0f;
            else if (cc == 123 || cc == 120)
            {
                // All notes off and all sound off zero the targets only; the overall level then
                // falls with its release time. The mod wheel keeps its position.
                brightness = 0.0f;
                std::fill (std::begin (velocities), std::end (velocities), 0.0f);
                std::fill (std::begin (polyPressure), std::end (polyPressure), 0.0f);
                sustained.reset();
                sustainDown = false;
                channelPressure = 0.0f;
            }
            else if (cc == 121)
            {
                channelPressure = modWheel = 0.0f;
                std::fill (std::begin (polyPressure), std::end (polyPressure), 0.0f);
                sustainDown = false;
                releaseSustained();
            }
        }
        else if (m.isChannelPressure())
            channelPressure = m.getChannelPressureValue() / 127.0f;
        else if (m.isAftertouch())
            polyPressure[m.getNoteNumber()] = m.getAfterTouchValue() / 127.0f;
    }
    // The strongest held note sets the level, so a chord is no louder than its loudest key. Key
    // pressure counts only for notes that are held.
    float held = 0.0f, pressure = channelPressure;
    for (int note = 0; note < 128; ++note)
        if (velocities[note] > 0.0f)
        {
            held = std::max (held, velocities[note]);
            pressure = std::max (pressure, polyPressure[note]);
        }
    // With alwaysPlay the level does not fall below 0.8, even without a note.
    targetLevel = alwaysPlay.load (std::memory_order_relaxed) ? std::max (held, 0.8f) : held;
    // Brightness falls with a time constant of 0.261 s and each block's strongest new note adds
    // 0.6 of its velocity. A block of 480 samples at 48 kHz keeps about 96 percent of the old
    // value.
    const float decayed = (float)std::exp (-(n / std::max (sampleRate, 1.0)) / 0.261) * brightness + 0.6f * peak;
    // Pressure acts as a floor, so a pressed key holds the brightness up against the decay.
    brightness = std::max (pressure, std::clamp (decayed, 0.0f, 1.0f));
    // The wheel covers the distance left to full occlusion: a setting of 0.25 with the wheel
    // halfway gives 0.625.
    blockOcclusion = std::clamp (live.occlusion + (1.0f - live.occlusion) * modWheel, 0.0f, 1.0f);

    applyParametersToScene (blockOcclusion);
    if (scene == nullptr || buffer.getNumChannels() < 2)
        return;
    // Runs before the silence check, so the points keep moving on the panel while no note sounds.
    scene->advance (n, dotList);
    // Once the level has faded to zero there is nothing to mix; the buffer was cleared at the top.
    if (dotList.empty() || (targetLevel <= 0.0f && level <= 0.0f))
        return;
    const int count = std::min ((int)dotList.size(), maxObjects);
    // Only voices beyond the previous count get a new recording; the others play on without a
    // break.
    for (int i = activeVoices; i < count; ++i)
        assignRandomSample (i);
    activeVoices = count;

    buffer.setNotClear();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const float R = std::max (live.motionRadius, 2.0f), H = std::max (live.heightRange, 1.0f);
    // Scaling by the square root of the number of points keeps the loudness roughly even: 9 points
    // get 0.15 each.
    const float C = 0.45f / std::sqrt ((float)std::max ((int)dotList.size(), 1));
    // The step per sample of a 10 ms fade, 1/480 at 48 kHz, used at both ends of a recording.
    const float e = 1.0f / (float)std::max (sampleRate * 0.01, 1.0);
    // A block longer than the one announced to prepare is mixed in several passes instead of
    // overrunning the scratch buffer.
    const int piece = std::max (1, scratch.getNumSamples());
    const bool binaural = hrtfLoaded && scratch.getNumChannels() >= 3;

    for (int i = 0; i < activeVoices && i < (int)dotList.size(); ++i)
    {
        const auto& d = dotList[(size_t)i];
        auto& v = voices[i];
        if (current == nullptr || v.sampleIndex < 0 || v.sampleIndex >= (int)current->samples.size())
            continue;
        const auto* sample = &current->samples[(size_t)v.sampleIndex].audio;
        int length = sample->getNumSamples();
        if (length < 1)
            continue;
        int p = std::clamp (v.readPosition, 0, length - 1);
        // Height counts half as much as the horizontal distance, since its square is scaled by
        // 0.25.
        const float distance = std::sqrt (d.z * d.z + d.x * d.x + 0.25f * d.y * d.y);
        // Nearer points are louder: at distance 0 the first factor is 1, at 8 about 0.51. Full
        // brightness raises the gain by a factor of 1.8.
        const float g = 1.0f / (0.12f * distance + 1.0f) * C * (0.8f * brightness + 1.0f) * d.gain;
        const bool placeBinaurally = binaural && panners[(size_t)i] != nullptr;
        // Positions are scaled by 95 percent of the radius and held at the edge beyond it. Height
        // maps to 0 to 1, with 0.5 at the listener's level.
        if (placeBinaurally)
            panners[(size_t)i]->setPosition (std::clamp (d.x / (0.95f * R), -1.0f, 1.0f), std::clamp (d.z / (0.95f * R), -1.0f, 1.0f),
                                             std::clamp (d.y / (2.0f * H) + 0.5f, 0.0f, 1.0f));
        const float pan = std::clamp (d.x / (0.95f * R), -1.0f, 1.0f);
        // Constant-power panning: the angle runs from 0 to a quarter turn, so a centred point has
        // 0.707 on each side and the squares add up to 1.
        const float a = (pan + 1.0f) * 0.7853982f;
        const float gl = std::cos (a), gr = std::sin (a);

        for (int start = 0; start < n; start += piece)
        {
            const int k = std::min (piece, n - start);
            float* mono = scratch.getWritePointer (0);
            for (int j = 0; j < k; ++j)
            {
                float value = 0.0f;
                if (v.silence <= 0)
                {
                    const float* data = sample->getReadPointer (0);
                    // The smallest of the three ramps wins: samples played so far, samples left,
                    // or 1. Playback thus fades in even when it starts in the middle of a
                    // recording, and fades out towards the end.
                    value = g * data[p] * 1.8f * std::min ({v.played * e, (length - p) * e, 1.0f});
                    ++v.played;
                    // At the end another recording is drawn and starts from its beginning. The
                    // pointer and the length must change together, or p would be tested against
                    // the wrong file.
                    if (++p >= length)
                    {
                        v.sampleIndex = random.nextInt ((int)current->samples.size());
                        sample = &current->samples[(size_t)v.sampleIndex].audio;
                        length = std::max (1, sample->getNumSamples());
                        v.played = 0;
                        p = 0;
                        // The pause is random, up to the setting: 2 s with a draw of 0.5 at 48 kHz
                        // gives 48000 samples, counted down one by one.
                        v.silence = live.silenceBetween > 0.0f ? (int)(random.nextFloat() * live.silenceBetween * sampleRate) : 0;
                    }
                }
                else
                    --v.silence;
                mono[j] = value;
            }
            if (placeBinaurally)
            {
                // The panner writes into scratch and the result is added to the output, so the
                // voices sum up.
                float* l = scratch.getWritePointer (1);
                float* r = scratch.getWritePointer (2);
                panners[(size_t)i]->process (mono, l, r, k);
                juce::FloatVectorOperations::add (left + start, l, k);
                juce::FloatVectorOperations::add (right + start, r, k);
            }
            else
            {
                juce::FloatVectorOperations::addWithMultiply (left + start, mono, gl, k);
                juce::FloatVectorOperations::addWithMultiply (right + start, mono, gr, k);
            }
        }
        // p is a working copy; storing it lets the next block go on from the same place.
        v.readPosition = p;
    }

    const float o = blockOcclusion;
    if (o > 0.0001f)
    {
        // The cutoff falls from 10 kHz towards 450 Hz at full occlusion; 0.25 gives 7612.5 Hz. The
        // filter has one pole, with k as the share of its previous output that it keeps.
        const float cutoff = (1.0f - o) * 9550.0f + 450.0f;
        const float k = std::exp (-twoPi * cutoff / (float)sampleRate);
        for (int c = 0; c < 2; ++c)
        {
            float* x = c == 0 ? left : right;
            float state = lowpass[c];
            for (int i = 0; i < n; ++i)
                x[i] = state = (1.0f - k) * x[i] + k * state;
            lowpass[c] = state;
        }
    }
    else if (n > 0)
    {
        // While the filter is bypassed its state follows the signal, so it takes over without a
        // jump. The check on n avoids reading before the start of an empty block.
        lowpass[0] = left[n - 1];
        lowpass[1] = right[n - 1];
    }

    juce::Reverb::Parameters rp;
    // A reverb of 0.45 gives a room size of about 0.54 and a wet level of about 0.25. Occlusion
    // also raises the damping, so a muffled scene has a duller tail.
    rp.roomSize = std::clamp (0.75f * live.reverb + 0.2f, 0.0f, 1.0f);
    rp.damping = std::clamp (0.4f * o + 0.35f, 0.0f, 1.0f);
    rp.wetLevel = std::clamp (0.55f * live.reverb, 0.0f, 1.0f);
    rp.dryLevel = 1.0f;
    rp.width = 1.0f;
    rp.freezeMode = 0.0f;
    reverbUnit.setParameters (rp);
    reverbUnit.processStereo (left, right, n);

    const float gain = live.masterGainDb <= -100.0f ? 0.0f : std::pow (10.0f, live.masterGainDb / 20.0f);
    // The level rises with a time constant of 15 ms and falls with one of 0.4 s, which smooths
    // note starts and ends.
    const float att = (float)std::exp (-1.0 / (std::max (sampleRate, 1.0) * 0.015));
    const float rel = (float)std::exp (-1.0 / (std::max (sampleRate, 1.0) * 0.4));
    for (int i = 0; i < n; ++i)
    {
        level += (targetLevel - level) * (level < targetLevel ? 1.0f - att : 1.0f - rel);
        // The exponential fall would not arrive at zero, and the early return above needs exactly
        // zero.
        if (targetLevel <= 0.0f && level < 0.0001f)
            level = 0.0f;
        // The level comes after tanh, so velocity changes loudness without changing the amount of
        // saturation, and the output stays within the level.
        left[i] = std::tanh (1.8f * gain * left[i]) * level;
        right[i] = std::tanh (1.8f * gain * right[i]) * level;
    }
    // Later silent blocks return before the filter and reverb run, so their remains are cleared
    // here; otherwise the next note would begin with the tail of the last.
    if (targetLevel <= 0.0f && level <= 0.0f)
    {
        lowpass[0] = lowpass[1] = 0.0f;
        reverbUnit.reset();
    }
}
