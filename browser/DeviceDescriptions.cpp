/*
 * Turns a built-in device's type id into its short description, and a hosted device's id into the
 * word for its plugin format. The effect, instrument and MIDI effect lookups each keep a table of
 * ids and texts and hand it to one shared search, so an id is found only by the lookup of its own
 * group. An id without a row gives an empty string, while the format word has a fallback. The
 * tables are not written after set-up, so the lookups need no order of calls and no lock.
 */
#include "browser/DeviceDescriptions.h"

#include <iterator>
#include <utility>

namespace Virodad::Browser
{
namespace
{
// Taking the array by reference lets the compiler deduce N, so a row can be added to a table with
// no count to update. A plain pointer parameter would lose the length, and the range loop below
// would not compile.
template <size_t N>
juce::String lookUp (const std::pair<const char*, const char*> (&rows)[N], const juce::String& id)
{
    // Rows are tried from the top and the first match ends the search, so a second row with the
    // same id would not be reached. The whole id is compared, not its beginning: "eqcurve" passes
    // over the "eqcurve3" row and stops at its own, so the rows can stand in any order.
    for (const auto& [key, text] : rows)
        if (id == key) // exact: "Delay" is not "delay"
            return juce::String::fromUTF8 (text);
    // Reached when no row matches, an empty id included. The caller gets an empty string rather
    // than an error, so a device added without a row just has no text.
    return {};
}
} // namespace

// Knows the audio effects only: "sampler" gives an empty string here although
// instrumentDescription has a row for it. The caller has to choose the lookup by the kind of
// device.
juce::String effectDescription (const juce::String& id)
{
    // Set up once; C++ guarantees this for a local static even when two threads make the first
    // call together. The texts are literals with no link to the devices, so a change to a device,
    // say to the six regions named for "multiband", has to be repeated here by hand.
    static const std::pair<const char*, const char*> rows[] = {
        {"eqcurve3", "3-band EQ with real-time frequency spectrum visualizer. Low, mid, and high bands with adjustable gain and Q."},
        {"eqcurve", "Fully parametric N-band EQ with draggable frequency nodes and spectrum analyzer overlay."},
        {"limiter", "Opto-style limiter with reduction, makeup gain and a lookahead peak stage that keeps the output under its ceiling without clipping, plus a Brickwall mode."},
        {"compressor", "Dynamic range compressor with threshold, ratio, attack, release, and makeup gain controls."},
        {"multiband", "Multiband compressor: draw up to six frequency regions on the spectrum and compress each one with its own threshold, ratio, knee, attack, release, range and makeup."},
        {"gate", "Visual noise gate with signal history, a draggable threshold, and cleanup presets. Advanced controls shape opening and closing."},
        {"maximize", "Sonic enhancer inspired by the BBE process. Adds clarity and presence to the signal."},
        {"exciter", "Harmonic exciter that generates upper harmonics to add brightness and air to the mix."},
        {"jchorus", "Dual-line analog chorus with I/II/I+II modes plus a CE-1 style mode for warm BBD-style modulation."},
        {"microshift", "Dual pitch-delay widener with detune, delay, modulation rate, feedback, tone, and stereo width controls."},
        {"filter", "Resonant low-pass filter with cutoff, resonance, and envelope follower for dynamic filtering."},
        {"pan2d", "2D orbital panner with adjustable radius, speed, and automation for stereo movement."},
        {"pan3d", "HRTF-based binaural spatializer for 3D audio positioning with azimuth, elevation, and distance."},
        {"overdrive", "Saturation and distortion effect with drive, tone, and volume controls for adding grit."},
        {"tape", "Tape emulation with wow, flutter, saturation, and noise for analog warmth and character."},
        {"vinyl", "Vinyl record emulation: rotation-locked scratch pops, dust crackle, surface noise, wow, and record ageing."},
        {"bitcrusher", "Digital degradation effect with bit depth reduction and sample rate decimation."},
        {"tube", "Tube saturation emulation adding harmonic warmth and soft clipping to the signal."},
        {"phaser", "Phaser and flanger with adjustable rate, depth, feedback, and stereo spread."},
        {"ir", "Cabinet impulse response simulator for speaker emulation with multiple IR selections."},
        {"visualizer", "Audio visualization tool displaying waveform, spectrum, or stereo field in real time."},
        {"delay", "Stereo tap delay with an ADSR-shaped echo train, tempo sync, tone, and drift."},
        {"echo", "Digital, BBD and reverse feedback delay with stereo or ping-pong routing, tempo sync, filtering, diffusion, saturation, modulation and ducking."},
        {"tapeecho", "Multi-head tape delay: three playback heads, varispeed pitch glide, tape wear, self-oscillation, plus a chorus head, spring reverb and tone."},
        {"reverb", "Algorithmic reverb with hall, plate, room, spring, and chamber modes. Includes sidechain ducking."},
        {"reverb2", "Multi-mode reverb with Shimmer, JPverb, Dark Star, Zita FDN, and Spacemaster tank algorithms, from lush pads to vast spaces."},
        {"viber", "Uni-Vibe-style photocell phase shifter with chorus and vibrato modes, stereo width, rate, depth, and a vintage character control."},
        {"scratch", "Turntable scratch effect with vinyl simulation, speed control, and scratch gestures."},
        {"tuner", "Chromatic and guitar tuner with a needle cents gauge, selectable tunings, and adjustable A4 reference. Audio passes through untouched."},
        {"gain", "Level trim to place between two effects, with optional L/R swap, per-channel polarity invert and a DC blocker."},
        {"feedbacker", "Pitch-tracked natural feedback generator with selectable harmonics, bloom timing, dry-kill, and hold modes for guitar or mono lead lines."},
        {"recorder", "Records the audio passing through its slot into a take - manually or while the song plays - to audition, place on a track, or drag into the arrangement."},
    };
    // The match is copied into a new string, so the caller may keep or change the result without
    // touching the table.
    return lookUp (rows, id);
}
// Uses the same exact search over the instrument rows; an effect id such as "delay" ends in an
// empty string.
juce::String instrumentDescription (const juce::String& id)
{
    // The ids must be spelt as the caller passes them, punctuation included: "zezar-ezozo" is
    // found, "zezar_ezozo" is not.
    static const std::pair<const char*, const char*> rows[] = {
        {"piano", "Acoustic piano powered by SFZ samples. Velocity-sensitive with sustain pedal support."},
        {"drums", "Drum kit with SFZ-based samples. Supports multiple velocity layers and round-robin."},
        {"synth", "Analog-style monophonic synthesizer with dual oscillators, filter envelope, and unison."},
        {"robot", "Retro realtime speech synth with metallic processing, shimmer reverb, and phrase sequencing."},
        {"ambient", "Atmospheric pad generator with evolving textures, granular-style layering, and spatial effects."},
        {"water", "Physical modeling instrument simulating water and fluid dynamics for organic, flowing sounds."},
        {"sampler", "Multi-sample player supporting drag-and-drop audio files with automatic pitch mapping."},
        {"orchestra", "Multi-instrument SFZ player that loads any SFZ library and maps it across the keyboard, with multiple articulations."},
        {"terrain", "Terrain-based synthesizer with morphing algorithms, spatial camera controls, and motion modes."},
        {"vocoder", "MIDI-played carrier synth with spectral vocoder controls, animated band display, and selectable envelope characters."},
        {"sub", "Monophonic sub-bass synthesizer with five waveform modes, a decay pitch envelope for 808-style booms and sub drops, filter, and drive."},
        {"analogdrums", "Analog-modeled drum machine with synthesized kick, snare, toms, and more. Multiple algorithms per voice, GM-compatible note mapping."},
        {"zezar-ezozo", "Six-voice recreation of the Roland Alpha Juno / MKS-50, measured from the hardware. DCO with saw, pulse, sub and noise, PWM, resonant filter with a seven-stage envelope, chorus, and SysEx bank import."},
    };
    return lookUp (rows, id);
}
// The "midi_" at the front is part of the id and must be passed along: "midi_pitch" finds its row,
// "pitch" gives an empty string.
juce::String midiEffectDescription (const juce::String& id)
{
    // These texts are returned as written here, without going through juce::translate, unlike the
    // root names in the device tree.
    static const std::pair<const char*, const char*> rows[] = {
        {"midi_pitch", "Transposes incoming MIDI notes by a configurable semitone and octave offset."},
        {"midi_humanizer", "Adds natural variation to timing, velocity, and note length for a more human feel."},
        {"midi_velocity_curve", "Reshapes note velocity through a curve you draw with four dots - even out, add punch, or set one level."},
        {"midi_random", "Randomly offsets note pitch within a configurable range for generative variation."},
        {"midi_arpeggiator", "Classic arpeggiator with up, down, up-down, random, and chord modes. Tempo-synced."},
        {"midi_monitor", "Displays all incoming and outgoing MIDI messages in real time for debugging."},
        {"midi_router", "Routes MIDI events to other tracks or MIDI outputs, filtered by message type and note range."},
        {"midi_scale_chord", "Turns single notes into diatonic chords from a chosen key and scale, or snaps off-scale notes to the nearest in-scale note."},
        {"midi_recorder", "Records the notes passing through its slot into a take - with the transport stopped or rolling - to play back, save as a MIDI file, or turn into a pianoroll track. Notes and the sustain pedal are captured; other MIDI passes through untouched."},
    };
    return lookUp (rows, id);
}
// Gives a word to show in every case, so it can't be used to ask whether a format is known. The
// device tree calls pluginFormatNameForPath itself for that reason: it takes an empty word as "no
// badge".
juce::String pluginFormatDisplayName (const juce::String& deviceId)
{
    const auto name = pluginFormatNameForPath (deviceId);
    // The fallback is wrapped in a juce::String so that both branches of the conditional have one
    // type.
    return name.isNotEmpty() ? name : juce::String ("Plugin");
}
} // namespace Virodad::Browser
