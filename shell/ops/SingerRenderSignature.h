#pragma once

// What a clip's rendered singing was made from, as one short text: equal
// texts mean the rendered audio is still up to date. Pure; any thread.

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "store/ContentState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Virodad
{
// The lower-case hex 64-bit FNV-1a digest of the clip's lyrics, lyric groups,
// phoneme overrides and timing, voice, notes (beats and seconds through the
// tempo map from startBeat) and clip automation.
juce::String makeSingerRenderSignature (const juce::MidiMessageSequence& notes, const juce::String& lyrics,
                                        const std::vector<VirodadStore::SingerLyricGroup>& lyricGroups,
                                        const juce::String& phonemeOverrides, const juce::String& subbank,
                                        const std::vector<AutomationLane>& clipAutomation, const TempoMap& tempoMap,
                                        double startBeat, const juce::String& phonemeTiming);

// 0 no rendered singing, 1 up to date, 2 stale (or no signature could be made).
int singerRenderStateFor (const juce::String& renderedAudioPath, const juce::String& storedSignature,
                          const juce::String& currentSignature);
} // namespace Virodad
