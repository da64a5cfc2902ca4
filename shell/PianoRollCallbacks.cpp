// The piano roll's reports that the shell answers: a note auditioned from
// its keyboard or by editing plays on the clip's track.

#include "shell/AppShell.h"

#include "Common/AppLog.h"

void AppShell::wirePianoRollCallbacks()
{
    pianoRoll.getRoll().onPreviewNote = [this] (int note, int velocity, bool on)
    { auditionPianoRollNote (note, velocity, on); };
}

void AppShell::auditionPianoRollNote (int note, int velocity, bool on)
{
    note = juce::jlimit (0, 127, note);
    int track = findTrackIndexForContent (activeContent);
    if (track < 0 && activeContent == nullptr)
        track = currentTrackIndex;
    Virodad::AppLog::verbose ("[MIDI_TRACE][UI pianoRoll note] note=" + juce::String (note) + " velocity="
                              + juce::String (velocity) + " on=" + juce::String (on ? 1 : 0)
                              + " owningTrack=" + juce::String (track));
    pianoRoll.getRoll().setKeyActive (note, on);

    auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
    if (t == nullptr)
        return;
    const bool sounds = (t->kind == 0 && (t->hostedInstrument != nullptr || t->builtInInstrument != nullptr))
                        || (t->kind == 2 && t->beatsEngine != nullptr);
    if (!sounds)
        return;
    toolbar.midiActivity->flashIn();
    engine.setAuditionTrack (track);
    const auto message = on ? juce::MidiMessage::noteOn (1, note, (juce::uint8)juce::jlimit (1, 127, velocity))
                            : juce::MidiMessage::noteOff (1, note);
    engine.sendTrackNote (track, 0, message);
}
