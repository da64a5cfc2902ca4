#include "engine/HostAudioProcessor.h"

#include "engine/midi/MidiEffectChainRender.h"
#include "engine/midi/MidiOutRing.h"
#include "engine/render/RenderState.h"
#include "engine/midi/QueueMidiOut.h"

#include <algorithm>

void HostAudioProcessor::releaseBeatsDeviceNotes (BeatsEngine* beats) noexcept
{
    if (beats == nullptr || beats->pendingCount == 0)
        return;

    // Message thread under the engine lock, so no block renders meanwhile: a
    // device hears its note-offs through the ring, a track at sample 0 of its
    // next block's routed input. A drum engine that goes away cannot end them
    // later, and the target instrument would hold its note.
    struct OwedNotesOut final : BeatsEngine::DeviceMidiOut
    {
        HostAudioProcessor* engine = nullptr;
        void send (const char* device, const juce::MidiMessage& message, int offset) noexcept override
        {
            Virodad::queueMidiOut (engine->midiOutRing, device, message, offset);
        }
        void sendToTrack (const char* uid, const juce::MidiMessage& message, int offset) noexcept override
        {
            if (engine->render == nullptr || uid == nullptr || uid[0] == 0)
                return;
            for (int t = 0; t < maxTracks; ++t)
                if (const auto* track = engine->getTrack (t); track != nullptr && track->uid == uid)
                {
                    Virodad::addRoutedMessage (engine->render->routedMidiNext[(size_t)t], message, offset);
                    return;
                }
        }
    } out;
    out.engine = this;
    beats->releasePendingNotes (0, out);
}
