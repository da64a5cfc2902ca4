#include "engine/HostAudioProcessor.h"

#include "engine/midi/MidiEffectChainRender.h"
#include "engine/midi/MidiOutRing.h"
#include "engine/render/RenderState.h"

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
            Virodad::MidiOutEvent event;
            if (Virodad::fillMidiOutEvent (event, device, message, offset))
                engine->midiOutRing.push (event);
        }
        void sendToTrack (const char* uid, const juce::MidiMessage& message, int offset) noexcept override
        {
            const int size = message.getRawDataSize();
            if (engine->render == nullptr || uid == nullptr || uid[0] == 0 || size < 1 || size > 3)
                return;
            for (int t = 0; t < maxTracks; ++t)
                if (const auto* track = engine->getTrack (t); track != nullptr && track->uid == uid)
                {
                    Virodad::RoutedOutEvent event;
                    event.target = (int16_t)t;
                    event.size = (uint8_t)size;
                    std::copy_n (message.getRawData(), size, event.bytes.begin());
                    event.sample = std::max (offset, 0);
                    Virodad::addRoutedEvent (engine->render->routedMidiNext[(size_t)t], event);
                    return;
                }
        }
    } out;
    out.engine = this;
    beats->releasePendingNotes (0, out);
}
