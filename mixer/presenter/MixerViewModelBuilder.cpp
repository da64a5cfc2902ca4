/*
 * Turns the application state, the engine's figures and the panel's own inputs into ready-to-draw
 * channel strips. refreshViewModel drives it: it hashes the inputs, and only when the hash differs
 * from the stored one does it build new strips, carry the meter readings over and raise the
 * version. The hardware output names are stored in the view model before the build, because the
 * output labels are looked up there. The mixer panel reaches this through the callbacks set in
 * attach, which also makes that panel the source of view inputs and icons.
 */
#include "Common/DrumRoutingNames.h"
#include "Common/MasterLayout.h"
#include "mixer/TrackDisplayName.h"
#include "Common/PluginDisplayName.h"
#include "engine/HostAudioProcessor.h"
#include "engine/master/MasterLayoutTable.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/presenter/MixerPresenter.h"
#include "mixer/presenter/SignatureHasher.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace Virodad
{
using namespace Mixer;
namespace S = VirodadStore;

namespace
{
// Stands in when no palette hook is set; default-constructed colours are fully transparent, and
// the 12 entries match the modulo used for colour indices.
const std::array<juce::Colour, 12> transparentPalette{};

// getHexValue32 skips characters that are not hex digits, so without this test a text such as
// "#12345" would pass as a six-digit colour. Empty text passes here and is turned away by the
// length tests.
bool isHexText (const juce::String& text)
{
    return text.containsOnly ("0123456789abcdefABCDEF");
}

// 6 hex digits opaque, 8 digits ARGB; anything else none.
std::optional<juce::Colour> customColour (const juce::String& text)
{
    if (!isHexText (text))
        return std::nullopt;
    // "ff8800" gives 0xffff8800: the alpha byte is added because the text carries none.
    if (text.length() == 6)
        return juce::Colour ((juce::uint32)(0xff000000u | (juce::uint32)text.getHexValue32()));
    if (text.length() == 8)
        return juce::Colour ((juce::uint32)text.getHexValue32());
    return std::nullopt;
}

// Tells whether a slot name says nothing about the device, so that effectSlotLabel can prefer the
// name from the plugin path. An empty name counts as generic.
bool isGenericSlotName (juce::String name)
{
    name = name.trim();
    if (name.isEmpty())
        return true;
    // A trailing number is dropped before comparing: "Effect 3" has its last blank at 6, the rest
    // "3" is all digits, and "Effect" remains. "Effect B" stays whole and is not generic.
    const int blank = name.lastIndexOfChar (' ');
    if (blank > 0 && name.substring (blank + 1).containsOnly ("0123456789") && name.length() > blank + 1)
        name = name.substring (0, blank).trimEnd();
    for (const char* generic : {"Effect", "Audio effect", "Master FX", "Master effect"})
        if (name.equalsIgnoreCase (generic))
            return true;
    return false;
}

// Identity of the device in a slot, used to find duplicates. The prefixes keep a path from ever
// equalling an internal id, and an internal slot goes by its id even if it has a path.
juce::String insertKey (const S::EffectSlotState& slot)
{
    return (slot.pluginPath.isNotEmpty() && !slot.isInternal ? "p:" + slot.pluginPath : "i:" + slot.internalPluginId);
}

// The second and later inserts with the same device and label get " 2", " 3"...
// Each key's 1-based occurrence number in the list.
std::vector<int> occurrenceNumbers (const std::vector<juce::String>& keys)
{
    std::map<juce::String, int> seen;
    std::vector<int> numbers;
    numbers.reserve (keys.size());
    for (const auto& key : keys)
        numbers.push_back (++seen[key]);
    return numbers;
}

// Expects keys[i] to belong to inserts[i]; lists of different length leave the labels as they are.
// Three slots of one plugin labelled "EQ" become "EQ", "EQ 2" and "EQ 3", while two different
// plugins that share a label both keep it bare.
void numberDuplicateInserts (std::vector<InsertVM>& inserts, const std::vector<juce::String>& keys)
{
    if (inserts.size() != keys.size())
        return;
    // The key and label pairs are gathered before any label changes, so an added number can't
    // influence the counting.
    std::vector<juce::String> labelled;
    labelled.reserve (keys.size());
    for (size_t i = 0; i < inserts.size(); ++i)
        labelled.push_back (keys[i] + "\n" + inserts[i].label);
    const auto numbers = occurrenceNumbers (labelled);
    for (size_t i = 0; i < inserts.size(); ++i)
        if (numbers[i] > 1 && inserts[i].label.isNotEmpty())
            inserts[i].label << " " << numbers[i];
}

// The count goes in first, so a slot that moves from the end of one list to the start of the next
// can't leave the same sequence of words.
void addSlots (SignatureHasher& h, const std::vector<S::EffectSlotState>& slots)
{
    h.addCount (slots.size());
    for (const auto& s : slots)
        h.add (s.uid).add (s.pluginPath).add (s.name).add (s.internalPluginId).add (s.isInternal).add (s.mute)
            .add (s.mixLevel).add (s.sidechainSourceTrackId).add (s.sidechainInputName);
}
} // namespace


// Picks the first usable name: a meaningful slot name, then the internal id, then the name taken
// from the plugin path, then "Effect". The first test comes ahead of the slot name so that an
// external plugin stored as "Effect 2" shows its own name.
juce::String MixerPresenter::effectSlotLabel (const S::EffectSlotState& slot)
{
    if (!slot.isInternal && slot.pluginPath.isNotEmpty() && isGenericSlotName (slot.name))
        return displayNameFromPluginPath (slot.pluginPath);
    if (slot.name.isNotEmpty())
        return slot.name;
    if (slot.isInternal && slot.internalPluginId.isNotEmpty())
        return slot.internalPluginId;
    if (slot.pluginPath.isNotEmpty())
        return displayNameFromPluginPath (slot.pluginPath);
    return "Effect";
}

// Target ids share one number range: 0 is Master, -1 is no output, -1000000 and below are hardware
// channels counted downwards, and the rest are looked up as track ids. An id that matches no track
// gives "Track".
juce::String MixerPresenter::outputTargetLabel (juce::int64 id, const S::AppState& s) const
{
    if (id == 0)
        return "Master";
    if (id == -1)
        return "None";
    if (id <= -1000000)
    {
        // -1000003 gives n = 3, which shows as the name listed for channel 3 or else as "HW 4".
        // The bound on n comes before the cast to int, which could otherwise land on a wrong
        // channel.
        const juce::int64 n = -1000000 - id;
        if (n > 2147483647)
            return "HW Out";
        for (const auto& [channel, name] : viewModel.hardwareOutputs)
            if (channel == (int)n)
                return name;
        return "HW " + juce::String (n + 1);
    }
    if (const int index = s.findTrackIndex (id); index >= 0)
    {
        const auto& t = s.tracks[(size_t)index];
        return Virodad::trackDisplayName (t);
    }
    return "Track";
}

// Hashes stored state that the strips are drawn from. A field that is shown but neither hashed
// here nor in refreshViewModel would not trigger a rebuild by itself, so a new strip field needs
// its source added.
std::uint64_t MixerPresenter::mixerSignature (const S::AppState& s, const MixerViewInputs& inputs, int masterOutputChannel)
{
    SignatureHasher h;
    h.add (inputs.trackTypeFilter).add (inputs.masterSelected).add (inputs.masterMuted).add (masterOutputChannel);
    const auto& p = s.project;
    h.add (p.masterVolume).add (p.masterPan).add (p.masterLayout).add (p.masterBusColor).add (p.masterMixerCollapsed);
    addSlots (h, p.masterEffects);
    // Each variable-length list is preceded by its count, which keeps items of neighbouring lists
    // from being mistaken for one another.
    h.addCount (s.editorView.selectedTrackIndices.size());
    for (int i : s.editorView.selectedTrackIndices)
        h.add (i);
    h.addCount (s.tracks.size());
    for (const auto& t : s.tracks)
    {
        h.add (t.index).add (t.trackId).add ((int)t.type).add (t.name).add (t.volume).add (t.pan).add (t.mute).add (t.solo)
            .add (t.armed).add (t.monitor).add (t.colorIndex).add (t.customColor).add (t.iconFileName)
            .add (t.audioInputChannelIndex).add (t.audioInputStereo).add (t.audioInputGainDb);
        h.addCount (t.midiFilters.size());
        for (const auto& f : t.midiFilters)
            h.add (f.name).add (f.channel);
        h.add (t.delayOffsetSamples).add (t.surroundAzimuthDeg).add (t.surroundElevationDeg).add (t.surroundWidthDeg)
            .add (t.surroundLfeSend).add (t.mixerCollapsed).add (t.instrumentSidechainSourceTrackId)
            .add (t.instrumentSidechainInputName).add (t.effectChainBypassed);
        h.addCount (t.effectOutputBusTargets.size());
        for (auto id : t.effectOutputBusTargets)
            h.add (id);
        h.addCount (t.effectOutputBusSendLevels.size());
        for (auto l : t.effectOutputBusSendLevels)
            h.add (l);
        h.addCount (t.instrumentAuxOutputTargets.size());
        for (const auto& aux : t.instrumentAuxOutputTargets)
        {
            h.addCount (aux.size());
            for (auto id : aux)
                h.add (id);
        }
        // Hashed for drum tracks only; on other track types a change in this state does not alter
        // the signature.
        if (t.type == S::TrackState::Type::Drums)
            h.add (t.beatsEngineState);
        // A built-in instrument's voice and group outputs (its other state leaves the strips alone).
        h.add (t.internalInstrumentState.getProperty (Virodad::RoutingKeys::voiceOutputTargets(), {}))
            .add (t.internalInstrumentState.getProperty (Virodad::RoutingKeys::groupOutputTargets(), {}));
        h.addCount (t.midiEffects.size());
        for (const auto& m : t.midiEffects)
        {
            h.add (m.uid).add (m.internalPluginId).add (m.name).add (m.bypass);
            // Only a router's state enters the hash, so parameter changes inside other MIDI
            // effects do not rebuild the strips. The audio effects below follow the same rule with
            // "audio_router".
            if (m.internalPluginId == "midi_router")
                h.add (m.state);
        }
        addSlots (h, t.effects);
        for (const auto& e : t.effects)
            if (e.internalPluginId == "audio_router")
                h.add (e.internalState);
    }
    return h.get();
}

// Returns one strip per track in state order and the master strip last, so the result is never
// empty. It reads viewModel.hardwareOutputs through outputTargetLabel, so that list must be
// current before the call. Meter readings are left at their starting values for refreshViewModel
// to fill in.
std::vector<ChannelVM> MixerPresenter::buildChannelViewModels (const S::AppState& s, const MixerViewInputs& inputs) const
{
    std::vector<ChannelVM> out;
    out.reserve (s.tracks.size() + 1);
    const auto& palette = hooks.trackPalette != nullptr ? *hooks.trackPalette : transparentPalette;
    const bool anySolo = std::any_of (s.tracks.begin(), s.tracks.end(), [] (const auto& t) { return t.solo; });
    // Without an engine, a default plan and layout 0 are used; layout 0 also means that no
    // surround fields are set.
    const auto plan = hooks.engine != nullptr ? hooks.engine->getLatencyPlan() : LatencyPlan{};
    const int layoutId = hooks.engine != nullptr ? sanitizeMasterLayout (hooks.engine->masterLayoutId) : 0;
    const bool surround = layoutId != 0;
    const auto& selected = s.editorView.selectedTrackIndices;

    for (const auto& t : s.tracks)
    {
        ChannelVM c;
        c.name = Virodad::trackDisplayName (t);
        c.number = t.index + 1;
        c.trackId = t.trackId;
        c.trackIndex = t.index;
        c.trackType = (int)t.type;
        c.mixerCollapsed = t.mixerCollapsed;
        if (iconProvider)
            c.icon = iconProvider (t.iconFileName, (int)t.type);
        const auto custom = customColour (t.customColor);
        // Negative indices count as 0 and large ones wrap: -1 takes entry 0 and 14 takes entry 2.
        c.colour = custom ? *custom : palette[(size_t)(std::max (t.colorIndex, 0) % 12)];
        c.volume = t.volume;
        c.pan = t.pan;
        c.panText = formatPanText (t.pan);
        c.mute = t.mute;
        c.solo = t.solo;
        c.armed = t.armed;
        c.monitor = t.monitor;
        c.hasArmButton = t.type != S::TrackState::Type::Bus;
        // A selected master hides track selection, so the stored track indices count only while
        // the master is not selected.
        c.selected = !inputs.masterSelected && std::find (selected.begin(), selected.end(), t.index) != selected.end();
        // A muted track is dimmed even when it is soloed; an unmuted one is dimmed only when some
        // other track is soloed and it is not.
        c.dimmed = t.mute || (anySolo && !t.solo);
        c.isAudio = t.type == S::TrackState::Type::Audio;
        c.hasMonitorButton = c.isAudio;
        c.hasMidiInput = t.type == S::TrackState::Type::Instrument || t.type == S::TrackState::Type::Drums;
        c.delaySamples = t.delayOffsetSamples;
        // The plan's arrays are indexed by track index and hold maxTracks entries; a track outside
        // that range keeps the default latency values.
        if (t.index >= 0 && t.index < LatencyPlan::maxTracks)
        {
            c.compensationSamples = plan.compensationDelay[(size_t)t.index];
            c.chainLatencySamples = plan.ownLatency[(size_t)t.index];
        }

        if (c.isAudio)
        {
            c.inputLabel = hooks.audioInputLabel ? hooks.audioInputLabel (t.index) : juce::String ("Audio In");
            // Maps -100 dB to 0 and +20 dB to 1, clamped at both ends; 0 dB lands at 100 / 120,
            // about 0.83.
            c.inputTrim = juce::jlimit (0.0f, 1.0f, (t.audioInputGainDb + 100.0f) / 120.0f);
        }
        else if (c.hasMidiInput)
        {
            // No filter means every device is accepted. One filter shows its name, with the
            // channel added only when it is above 0, as in "Keys Ch3"; two or more show just their
            // number.
            const auto& f = t.midiFilters;
            if (f.empty())
                c.inputLabel = "Any device";
            else if (f.size() == 1)
                c.inputLabel = f[0].name + (f[0].channel > 0 ? " Ch" + juce::String (f[0].channel) : juce::String());
            else
                c.inputLabel = juce::String ((int)f.size()) + " devices";
        }
        else
            c.inputLabel = t.type == S::TrackState::Type::Bus ? "Bus In" : "MIDI In";

        // Only the first target names the output; the full list appears in the sends. An empty
        // list or a first target of 0 keeps "Master".
        c.outputLabel = "Master";
        if (!t.effectOutputBusTargets.empty() && t.effectOutputBusTargets.front() != 0)
            c.outputLabel = outputTargetLabel (t.effectOutputBusTargets.front(), s);

        // keys grows in step with c.inserts, as numberDuplicateInserts requires. MIDI effects come
        // first, then audio effects, and each index restarts at 0 within its own list, so an
        // insert is identified by kind and index together.
        std::vector<juce::String> keys;
        for (size_t m = 0; m < t.midiEffects.size(); ++m)
        {
            const auto& slot = t.midiEffects[m];
            c.inserts.push_back ({"M:" + (slot.name.isNotEmpty() ? slot.name : slot.internalPluginId), InsertKind::MidiEffect,
                                  (int)m, !slot.bypass, 1.0f});
            keys.push_back (slot.pluginPath.isNotEmpty() ? "p:" + slot.pluginPath : "i:" + slot.internalPluginId);
        }
        for (size_t e = 0; e < t.effects.size(); ++e)
        {
            const auto& slot = t.effects[e];
            c.inserts.push_back ({effectSlotLabel (slot), InsertKind::AudioEffect, (int)e, !slot.mute, slot.mixLevel});
            keys.push_back (insertKey (slot));
        }
        numberDuplicateInserts (c.inserts, keys);

        // Remembers a -1 entry, which adds no send, so that "no output" can later be told from
        // "nothing stored".
        bool sawNone = false;
        for (size_t k = 0; k < t.effectOutputBusTargets.size(); ++k)
        {
            const auto id = t.effectOutputBusTargets[k];
            if (id == -1)
            {
                sawNone = true;
                continue;
            }
            // k counts every target, skipped ones included, because levels are stored by target
            // position. A target without a stored level sends at full level.
            const float level = k < t.effectOutputBusSendLevels.size()
                                    ? juce::jlimit (0.0f, 1.0f, t.effectOutputBusSendLevels[k])
                                    : 1.0f;
            c.sends.push_back ({outputTargetLabel (id, s), id, level});
        }
        // A strip shows at least one send: an empty target list means Master at full level, and a
        // list of only -1 means None at 0. With targets {-1, 5} there is just the send to track 5.
        if (c.sends.empty())
            c.sends.push_back (sawNone ? SendVM{"None", -1, 0.0f} : SendVM{"Master", 0, 1.0f});

        if (surround)
        {
            c.surroundActive = true;
            c.surroundAzimuthDeg = t.surroundAzimuthDeg;
            // A track counts as moved once it leaves azimuth 0, elevation 0, width 60 or LFE send
            // 0; the small margins absorb float rounding.
            c.surroundMoved = std::abs (t.surroundAzimuthDeg) > 0.01f || std::abs (t.surroundElevationDeg) > 0.01f
                              || std::abs (t.surroundWidthDeg - 60.0f) > 0.01f || t.surroundLfeSend > 0.001f;
        }
        out.push_back (std::move (c));
    }

    ChannelVM m;
    m.name = "Master";
    m.inputLabel = "Mix";
    m.isMaster = true;
    m.trackIndex = -1;
    m.hasArmButton = false;
    if (iconProvider)
        m.icon = iconProvider ({}, (int)S::TrackState::Type::Bus);
    // Empty text is tested first because customColour gives no value for it, which would otherwise
    // lead to the colour used for malformed text.
    const auto& colourText = s.project.masterBusColor;
    if (colourText.isEmpty())
        m.colour = juce::Colour (0xff333333);
    else if (const auto custom = customColour (colourText))
        m.colour = *custom;
    else // a malformed text: the palette's fixed master colour
        m.colour = ::ThemePalette::instance().masterTrackColor;
    m.volume = s.project.masterVolume;
    m.pan = s.project.masterPan;
    m.panText = formatPanText (m.pan);
    m.mute = inputs.masterMuted;
    m.selected = inputs.masterSelected;
    m.mixerCollapsed = s.project.masterMixerCollapsed;
    // The master takes the plan-wide figures, where tracks take their own array entries.
    m.compensationSamples = plan.maxPathLatency;
    m.chainLatencySamples = plan.referenceLatency;
    const int channel = hooks.engine != nullptr ? hooks.engine->masterOutputChannel.load() : 0;
    // Encodes the channel as outputTargetLabel decodes it: channel 2 becomes -1000002, and a
    // negative channel becomes 0, shown as "Master".
    const juce::int64 outputId = channel < 0 ? 0 : -1000000 - (juce::int64)channel;
    m.outputLabel = outputTargetLabel (outputId, s);
    m.sends.push_back ({m.outputLabel, outputId, 1.0f});
    std::vector<juce::String> keys;
    for (size_t e = 0; e < s.project.masterEffects.size(); ++e)
    {
        const auto& slot = s.project.masterEffects[e];
        m.inserts.push_back ({effectSlotLabel (slot), InsertKind::MasterEffect, (int)e, !slot.mute, slot.mixLevel});
        keys.push_back (insertKey (slot));
    }
    numberDuplicateInserts (m.inserts, keys);
    m.hasMasterEffects = !s.project.masterEffects.empty();
    if (surround)
    {
        const auto& info = masterLayoutInfo (layoutId);
        m.layoutName = info.name;
        // One level per channel of the layout, starting at -100 dB; refreshViewModel replaces them
        // with the previous levels if the channel count is unchanged.
        m.channelLevelsDb.assign ((size_t)info.channelCount, -100.0f);
    }
    out.push_back (std::move (m));
    return out;
}

// Hashes inputs that can change without the application state changing: view inputs, latencies,
// master layout and output, palette colours. It builds nothing; refreshViewModel folds it into its
// own signature, and the panel gets it as viewModelInputsKey.
std::uint64_t MixerPresenter::outsideInputsKey() const
{
    const auto inputs = viewInputsProvider ? viewInputsProvider() : MixerViewInputs{};
    SignatureHasher h;
    h.add (inputs.trackTypeFilter).add (inputs.masterSelected).add (inputs.masterMuted);
    if (hooks.engine != nullptr)
    {
        const auto plan = hooks.engine->getLatencyPlan();
        // Uses the same index range test as the strip builder, so the latencies hashed are those
        // the strips show.
        for (const auto& t : state().tracks)
            if (t.index >= 0 && t.index < LatencyPlan::maxTracks)
                h.add (plan.compensationDelay[(size_t)t.index]).add (plan.ownLatency[(size_t)t.index]);
        h.add (plan.maxPathLatency).add (plan.referenceLatency).add (hooks.engine->masterLayoutId);
        h.add (hooks.engine->masterOutputChannel.load());
    }
    if (hooks.trackPalette != nullptr)
        for (const auto& c : *hooks.trackPalette)
            h.add ((int)c.getARGB());
    return h.get();
}

// Returns true only if the strips were rebuilt. The hardware output list is replaced on each call,
// even when the result is false.
bool MixerPresenter::refreshViewModel()
{
    viewModel.hardwareOutputs = hooks.outputChannelChoices ? hooks.outputChannelChoices()
                                                           : std::vector<std::pair<int, juce::String>>{};
    const auto inputs = viewInputsProvider ? viewInputsProvider() : MixerViewInputs{};
    const auto& s = state();
    const int channel = hooks.engine != nullptr ? hooks.engine->masterOutputChannel.load() : 0;

    SignatureHasher h;
    h.add ((std::uint64_t)mixerSignature (s, inputs, channel));
    h.addCount (viewModel.hardwareOutputs.size());
    for (const auto& [c, name] : viewModel.hardwareOutputs)
        h.add (c).add (name);
    // Input labels come from a hook and not from the state, so a renamed device input is noticed
    // only because the label text is hashed here.
    if (hooks.audioInputLabel)
        for (const auto& t : s.tracks)
            if (t.type == S::TrackState::Type::Audio)
                h.add (hooks.audioInputLabel (t.index));
    h.add (outsideInputsKey());

    if (h.get() == viewModel.signature)
        return false;

    auto fresh = buildChannelViewModels (s, inputs);
    // New strips start without meter readings; copying them from the old strips keeps the meters
    // from dropping on each rebuild.
    for (auto& c : fresh)
    {
        // Tracks with id 0 can't be told apart, so they start afresh instead of taking another
        // track's readings.
        if (!c.isMaster && c.trackId == 0)
            continue;
        // Matching goes by track id and not by position, so a reordered track keeps its own
        // meters; the master matches only the master.
        const auto old = std::find_if (viewModel.channels.begin(), viewModel.channels.end(), [&c] (const ChannelVM& o) {
            return o.isMaster == c.isMaster && (c.isMaster || o.trackId == c.trackId);
        });
        if (old == viewModel.channels.end())
            continue;
        c.peakText = old->peakText;
        c.peakDbL = old->peakDbL;
        c.peakDbR = old->peakDbR;
        c.secondaryDbL = old->secondaryDbL;
        c.secondaryDbR = old->secondaryDbR;
        c.clipL = old->clipL;
        c.clipR = old->clipR;
        c.discreteFallback = old->discreteFallback;
        c.binauralFallback = old->binauralFallback;
        // After a layout change the counts can differ, and old levels would then belong to other
        // channels.
        if (c.channelLevelsDb.size() == old->channelLevelsDb.size())
            c.channelLevelsDb = old->channelLevelsDb;
    }
    // Replaced only after the loop, which still reads the old strips. The signature is stored with
    // them so that the next call compares against what is shown.
    viewModel.channels = std::move (fresh);
    viewModel.signature = h.get();
    ++viewModel.version;
    return true;
}

// The callbacks hold this presenter and the panel points at its view model, so the presenter must
// outlive their use. Attaching another panel replaces the view input and icon providers, and the
// last one attached supplies them.
void MixerPresenter::attach (MixerPanel& panel)
{
    panel.onIntent = [this] (const MixerIntent& intent) { handleIntent (intent); };
    panel.viewModel = &viewModel;
    panel.refreshViewModel = [this] { return refreshViewModel(); };
    panel.viewModelInputsKey = [this] { return outsideInputsKey(); };
    panel.getAudioInputLabel = hooks.audioInputLabel;
    panel.getOutputChannelChoices = hooks.outputChannelChoices;
    // The hook is looked up at each call, so one set later still takes effect; without it both
    // values are 0.
    panel.getDeviceLatency = [this] { return hooks.deviceLatency ? hooks.deviceLatency() : std::pair<int, int>{}; };
    panel.showStatusMessage = hooks.showStatusMessage;
    // Set only if an engine exists at this moment. The raw pointer is captured, so the engine must
    // outlive the callback's use.
    if (auto* engine = hooks.engine)
        panel.readLevelHistory = [engine] (int row, int columns, std::vector<LevelHistoryEntry>& out) {
            engine->meterBank.readLevelHistory (row, columns, out);
        };
    // The panel may go first; then the defaults stand in.
    juce::Component::SafePointer<MixerPanel> p (&panel);
    viewInputsProvider = [p] { return p != nullptr ? p->viewInputs() : MixerViewInputs{}; };
    iconProvider = [p] (const juce::String& name, int kind) { return p != nullptr ? p->trackIcon (name, kind) : juce::Image(); };
}
} // namespace Virodad
