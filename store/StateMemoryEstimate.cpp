/*
 * Adds up a rough byte count for whole application states by walking their tracks, clips, effect
 * slots, automation and texts into one running total. addState is the way in and hands each part
 * to a narrower method, down to addText and addVar, which reach the blocks that states can share.
 * The set behind isNewBlock lasts from one call to the next on the same object, so a block shared
 * by several states counts once, under the first state visited. Struct sizes and plain lists are
 * charged on every visit.
 */
#include "store/UndoHistory.h"

namespace VirodadStore
{
namespace
{
constexpr juce::uint64 blockOverhead = 24;
}

// True just once per address: insert reports whether the pointer was new, so a second visit to the
// same block adds nothing. Null is never counted. Addresses identify blocks only while those
// blocks stay alive between calls.
bool StateMemoryEstimate::isNewBlock (const void* block)
{
    return block != nullptr && counted.insert (block).second;
}

void StateMemoryEstimate::addText (const juce::String& text)
{
    // Copies of a juce::String share one character buffer, so its address tells whether the text
    // was already paid for. "abc" adds 3 + 24 = 27 bytes the first time and 0 for each further
    // copy.
    if (text.isNotEmpty() && isNewBlock (text.getCharPointer().getAddress()))
        total += text.getNumBytesAsUTF8() + blockOverhead;
}

void StateMemoryEstimate::addVar (const juce::var& value)
{
    if (value.isString())
    {
        // toString on a string value hands back a String on the same buffer, so the address check
        // in addText still works here.
        addText (value.toString());
    }
    else if (auto* array = value.getArray())
    {
        // Leaving here skips the elements too: they were counted with the block. It also ends the
        // recursion if a container holds itself.
        if (!isNewBlock (array))
            return;
        // Three plain numbers cost 48 + 16 * 3 = 96 bytes; numbers match no branch of this method,
        // so their slot here is their whole cost.
        total += 48 + 16 * (juce::uint64)array->size();
        for (const auto& element : *array)
            addVar (element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        if (!isNewBlock (object))
            return;
        const auto& properties = object->getProperties();
        total += 64 + 40 * (juce::uint64)properties.size();
        for (const auto& property : properties)
            addVar (property.value);
    }
    else if (auto* data = value.getBinaryData())
    {
        if (isNewBlock (data))
            total += data->getSize() + blockOverhead;
    }
}

template <typename Element> void StateMemoryEstimate::addList (const std::vector<Element>& list)
{
    // Vectors own their storage, so no sharing check is made. Only the elements' own size counts,
    // not what they point to: five 4-byte integers cost 5 * 4 + 24 = 44 bytes.
    if (!list.empty())
        total += list.size() * sizeof (Element) + blockOverhead;
}

void StateMemoryEstimate::addEffectSlot (const EffectSlotState& slot)
{
    total += sizeof (EffectSlotState);
    for (const auto* text : {&slot.uid, &slot.pluginPath, &slot.pluginStateBase64, &slot.name, &slot.iconFileName,
                             &slot.internalPluginId, &slot.sidechainInputName})
        addText (*text);
    addVar (slot.internalState);
    addVar (slot.modulatorSlots);
}

void StateMemoryEstimate::addMidiEffectSlot (const MidiEffectSlotState& slot)
{
    total += sizeof (MidiEffectSlotState);
    for (const auto* text : {&slot.uid, &slot.internalPluginId, &slot.pluginPath, &slot.pluginStateBase64, &slot.name})
        addText (*text);
    addVar (slot.state);
    addVar (slot.modulatorSlots);
}

void StateMemoryEstimate::addLane (const AutomationLaneState& lane)
{
    total += sizeof (AutomationLaneState);
    addText (lane.parameterId);
    // Lanes can hold the same point list, so it is charged once. The two extra elements stand for
    // the block's overhead: 10 points cost 12 times the size of one.
    if (lane.points != nullptr && !lane.points->empty() && isNewBlock (lane.points.get()))
        total += (lane.points->size() + 2) * sizeof (AutomationPointState);
}

void StateMemoryEstimate::addTrack (const TrackState& track)
{
    total += sizeof (TrackState);
    for (const auto* text :
         {&track.name, &track.trackUid, &track.customColor, &track.iconFileName, &track.instrumentPluginPath,
          &track.instrumentPluginStateBase64, &track.internalInstrumentId, &track.beatsKitName,
          &track.visibleAutomationParam, &track.freezeFilePath, &track.instrumentSidechainInputName})
        addText (*text);
    addVar (track.internalInstrumentState);
    addVar (track.instrumentModulatorSlots);
    addVar (track.beatsEngineState);

    for (const auto& slot : track.effects)
        addEffectSlot (slot);
    for (const auto& slot : track.midiEffects)
        addMidiEffectSlot (slot);
    for (const auto& lane : track.automationLanes)
        addLane (lane);

    addList (track.contentIds);
    addList (track.effectOutputBusTargets);
    addList (track.effectOutputBusSendLevels);
    // Walks the inner lists one by one because addList does not look inside its elements.
    for (const auto& targets : track.instrumentAuxOutputTargets)
        addList (targets);

    for (const auto& filter : track.midiFilters)
    {
        total += 32;
        addText (filter.name);
    }
}

void StateMemoryEstimate::addContent (const ContentState& content)
{
    // Uses the size of a map entry, key included, and applies it to clipboard clips as well.
    total += sizeof (ContentMap::value_type);
    for (const auto* text : {&content.name, &content.sampleFilePath, &content.sampleHash, &content.beatsGridData,
                             &content.beatsVelocityData, &content.beatsPanData, &content.singerLyrics,
                             &content.singerPhonemeOverrides, &content.singerPhonemeTiming, &content.singerSubbank,
                             &content.singerRenderedAudioPath, &content.singerRenderedSignature})
        addText (*text);
    for (const auto* value : {&content.notesData, &content.clipAutomationData, &content.sampleEditOpsData,
                              &content.slicePointsData, &content.pitchEditsData, &content.generatorState})
        addVar (*value);

    total += 48 * (juce::uint64)content.singerLyricGroups.size();
    addList (content.selectedNoteIndices);
}

void StateMemoryEstimate::addState (const AppState& state)
{
    total += sizeof (AppState);

    for (const auto& slot : state.project.masterEffects)
        addEffectSlot (slot);
    for (const auto& lane : state.project.masterAutomationLanes)
        addLane (lane);
    addText (state.project.masterBusColor);

    for (const auto& track : state.tracks)
        addTrack (track);

    // Table clips and clipboard clips go through the same method, so texts and note data that a
    // clipboard clip shares with its original are not counted twice.
    for (const auto& entry : state.contents)
        addContent (entry.second);
    for (const auto& content : state.editorView.clipboardContents)
        addContent (content);

    total += 96 * (juce::uint64)state.controllerMappings.size();
    addList (state.editorView.selectedContentIds);
    addList (state.editorView.selectedTrackIndices);

    for (const auto* text :
         {&state.filePath, &state.projectTitle, &state.comment, &state.author, &state.genre, &state.appVersion})
        addText (*text);
}
} // namespace VirodadStore
