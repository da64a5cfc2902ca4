#pragma once

#include "Common/PageRelease.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

// Sample audio shared between clips: a file that several clips play is
// decoded once, and clips that process it the same way play one buffer.
// The buffers are immutable; a clip that needs other processing makes its
// own buffer instead of writing a shared one.
//
// Hand-off: the caches hold only weak references, under a mutex, on the
// message thread or a loader thread (never the audio thread). The audio
// thread sees a buffer only through a published clip snapshot.
// Retire rule: a buffer is freed where its last owner lets go: a clip (message
// thread) or a retired snapshot, which the message thread drains once
// `hasRetireExpired` holds (PublishedPayload.h); the audio thread owns none.
namespace Virodad
{
struct SharedSampleFile
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 0.0;
};

// The whole file decoded, shared with every other reader of the same file
// while it is unchanged (path, size and modification time); false with the
// reason as readWholeSampleFile gives it.
bool readSharedSampleFile (const juce::File& file, SharedSampleFile& result, juce::String& why);

// The processed form of `source` under `processingKey`, made by `make` only
// when no live clip already holds it.
std::shared_ptr<const juce::AudioBuffer<float>>
sharedProcessedAudio (const std::shared_ptr<const juce::AudioBuffer<float>>& source, const juce::String& processingKey,
                      const std::function<std::shared_ptr<const juce::AudioBuffer<float>>()>& make);

// The samples of every shared buffer still held, decoded or processed: for a
// process whose renders are done and that gives their pages back together
// (releasePages) before its teardown. The ranges are valid while their
// holders (the clips) live; nothing may play the buffers afterwards.
std::vector<PageRange> sharedSampleAudioPages();
} // namespace Virodad
