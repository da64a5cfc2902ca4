// The built-in MIDI and audio effects' editors in the rack of the running
// window say what each control does, and show the texts and travel their
// controls are meant to have.

#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/EditorControls.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/ModulatableSlotComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// One instrument track carries all nine effects, so a single window serves the whole test. Most
// effects have no stored state and come up with their defaults. The exceptions matter below: the
// scale effect's mode 1 decides its switch's text, and its richness of 0.35 is read back from the
// knob.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Texts", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "m-arp", "internalPluginId": "midi_arpeggiator", "name": "Arpeggiator"},
                     {"uid": "m-pit", "internalPluginId": "midi_pitch", "name": "Pitch"},
                     {"uid": "m-hum", "internalPluginId": "midi_humanizer", "name": "Humanizer"},
                     {"uid": "m-scc", "internalPluginId": "midi_scale_chord", "name": "Scale & Chord", "state": {"mode": 1, "richness": 0.35}},
                     {"uid": "m-rnd", "internalPluginId": "midi_random", "name": "Random"},
                     {"uid": "m-vel", "internalPluginId": "midi_velocity_curve", "name": "Velocity"}],
     "effects": [{"uid": "fx-bc", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher"},
                 {"uid": "fx-fl", "isInternal": true, "internalPluginId": "filter", "name": "Filter"},
                 {"uid": "fx-lm", "isInternal": true, "internalPluginId": "limiter", "name": "Limiter",
                  "internalState": {"optoVersion": 2}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// MIDI and audio editors are separate classes that each report a type id, so both casts are tried.
// A component that is neither gives an empty string, which cannot equal the ids searched for here.
juce::String typeOf (juce::Component& c)
{
    if (auto* midi = dynamic_cast<InternalMidiEffectComponent*> (&c))
        return midi->getEffectTypeId();
    if (auto* audio = dynamic_cast<InternalEffectComponent*> (&c))
        return audio->getEffectTypeId();
    return {};
}

// The rack's editor of that effect type.
ModulatableSlotComponent* editorOf (juce::Component& root, const juce::String& type)
{
    // Depth first, a child before its descendants. Unlike a search by isShowing this accepts
    // hidden editors too. The first match is enough because the project holds each effect type
    // once.
    for (auto* child : root.getChildren())
    {
        if (auto* panel = dynamic_cast<ModulatableSlotComponent*> (child); panel != nullptr && typeOf (*panel) == type)
            return panel;
        if (auto* found = editorOf (*child, type))
            return found;
    }
    return nullptr;
}

// A control is held in one of several forms, and the first one present in this order supplies the
// tooltip. A group of buttons is judged by its first button. With no form at all the result is
// empty, which fails against the texts of the table below.
juce::String tipOf (const EditorControls::Control& c)
{
    if (c.knob != nullptr)
        return c.knob->getTooltip();
    if (c.combo != nullptr)
        return c.combo->getTooltip();
    if (c.toggle != nullptr)
        return c.toggle->getTooltip();
    return c.buttons.empty() ? juce::String() : c.buttons.front()->getTooltip();
}

class RackEditorTexts : public VirodadTest::ProjectWindowFixture
{
protected:
    // Null means that the editor is missing, that it has no control table or that the name is
    // unknown, so callers must test the result before using it. Each call searches the rack again,
    // and what it returns belongs to the editor.
    EditorControls::Control* control (const char* type, const char* name)
    {
        auto* editor = editorOf (shell->getRackTab(), type);
        auto* controls = editor != nullptr ? editor->getEditorControls() : nullptr;
        return controls != nullptr ? controls->find (name) : nullptr;
    }
};

TEST_F (RackEditorTexts, EveryControlOfTheMidiAndAudioEditorsExplainsItself)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    const char* types[] = {"midi_arpeggiator", "midi_pitch", "midi_humanizer", "midi_scale_chord", "midi_random",
                           "midi_velocity_curve", "bitcrusher", "filter", "limiter"};
    // The editors need not all appear in the same round, so the wait passes only in a round that
    // finds all nine. The later code that uses an editor without a null test depends on this.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        for (const char* t : types)
            if (editorOf (shell->getRackTab(), t) == nullptr)
                return false;
        return true;
    }, 5000)) << "not every editor is in the rack";

    // The middle column is the parameter name and not what the user reads: "Transpose" is
    // captioned "Amount", and "One Finger" is a switch that can read "Snap to Scale".
    const struct { const char* type; const char* control; const char* tip; } tips[] = {
        {"midi_arpeggiator", "Mode", "The order the held notes are played in - up, down, and so on."},
        {"midi_arpeggiator", "Pattern", "The rhythmic pattern the arpeggio is played with."},
        {"midi_arpeggiator", "Arp Rate", "How fast the arpeggio steps through the notes."},
        {"midi_arpeggiator", "Arp Range", "How many octaves the arpeggio climbs through before it repeats."},
        {"midi_pitch", "Mode", "Whether notes are shifted by a fixed interval or snapped into the project scale."},
        {"midi_pitch", "Transpose", "How far the incoming notes are transposed."},
        {"midi_humanizer", "Timing Randomness", "Nudges each note off the grid by a random amount, so the part stops sounding machine-perfect."},
        {"midi_humanizer", "Timing Shift", "Moves every note late by a fixed amount, for a laid-back feel."},
        {"midi_humanizer", "Velocity Randomness", "Varies how hard each note is played at random, so repeated notes stop sounding identical."},
        {"midi_humanizer", "Velocity Shift", "Shifts every note louder or softer by a fixed amount."},
        {"midi_humanizer", "Length Randomness", "Varies how long each note is held at random."},
        {"midi_humanizer", "Length Shift", "Lengthens every note by a fixed amount."},
        {"midi_scale_chord", "Key", "The root note of the key the incoming notes are matched against."},
        {"midi_scale_chord", "Scale", "The scale the incoming notes are matched against."},
        {"midi_scale_chord", "One Finger", "Snap to Scale moves off-scale notes to the nearest note in the scale; One Finger builds a whole chord from each single note."},
        {"midi_scale_chord", "Richness", "How many extra notes are added to each chord, from a plain triad to an extended voicing."},
        {"midi_scale_chord", "Bass", "Adds the root note this many octaves below the chord."},
        {"midi_scale_chord", "Strum", "Spreads the chord notes out in time, so it is strummed rather than struck at once."},
        {"midi_scale_chord", "Humanize", "Nudges the chord notes off the grid at random, so the chord sounds played rather than programmed."},
        {"midi_random", "Probability", "How likely each note is to be altered. At zero nothing changes."},
        {"midi_random", "Interval", "How far a note may be moved when it is altered."},
        {"midi_random", "Scale", "Keep the altered notes inside the project scale, so the result stays in key."},
        {"bitcrusher", "Bit Depth", "How many bits the signal is reduced to. Fewer bits mean coarser, noisier steps."},
        {"bitcrusher", "Sample Rate", "The rate the signal is resampled down to. Lower rates add aliasing grit."},
        {"bitcrusher", "Noise", "Adds dirt on top of the crushed signal, and dithers the quantizer at low bit depths."},
        {"bitcrusher", "Jitter", "Randomises the sampling interval for an unstable, broken-converter sound. Needs Rate below Full."},
        {"bitcrusher", "Prevent Aliasing", "Filters above the reduced Nyquist before resampling. Needs Rate below Full."},
        {"filter", "Cutoff", "The frequency the filter works around. Which side is removed depends on the filter type."},
        {"filter", "Resonance", "Emphasises the frequencies right at the cutoff, up to a whistling peak."},
        {"filter", "Drive", "Pushes the filter harder for a warmer, dirtier tone."},
        {"filter", "Type", "Which part of the spectrum the filter keeps - low pass, high pass, band pass and so on."},
        {"filter", "Slope", "How steeply the filter cuts past the cutoff. Steeper slopes sound more surgical."},
        {"filter", "Character", "The circuit the filter models, which sets how it colours the sound near the cutoff."},
        {"limiter", "Reduction", "How much the loud parts are pulled down before the makeup gain lifts everything back."},
        {"limiter", "Makeup Gain", "Brings the level back up after limiting has pulled it down."},
        {"limiter", "Ceiling", "The level nothing is allowed to pass. Leave a little headroom for lossy encoders."},
        {"limiter", "Lookahead", "How far ahead the limiter looks so it can duck a peak before it arrives. Longer is cleaner but adds latency."},
        {"limiter", "Release", "How quickly the limiter lets go after a peak. Short is louder, long is smoother."},
        {"limiter", "Color", "Gentle tube-style warmth. 0% is clean."},
        {"limiter", "Opto", "Opto mode - a smooth, musical leveler; a lookahead peak stage limits the peaks it lets through instead of clipping them. Adds 1.5 ms of latency."},
        {"limiter", "Brick", "Brickwall mode - looks ahead so nothing passes the ceiling, at the cost of some latency."},
        {"limiter", "True Peak", "True-peak detection (4x oversampled inter-sample peaks)"}};
    // The else belongs to the test of the pointer, since gtest's macros close their own inner if.
    // A missing control is reported without stopping, so one run lists every wrong or absent text.
    for (const auto& t : tips)
        if (auto* c = control (t.type, t.control))
            EXPECT_EQ (tipOf (*c), t.tip) << t.type << " " << t.control;
        else
            ADD_FAILURE() << t.type << " has no " << t.control;

    // The texts and travel of the controls.
    const auto* pitchMode = control ("midi_pitch", "Mode");
    const auto* snap = control ("midi_scale_chord", "One Finger");
    const auto* truePeak = control ("limiter", "True Peak");
    const auto* resonance = control ("filter", "Resonance");
    // All four are tested together before the first use, because a null here would crash the run
    // instead of failing the test.
    ASSERT_TRUE (pitchMode != nullptr && snap != nullptr && truePeak != nullptr && resonance != nullptr);
    // Item indexes count from 0, so this is the second entry of the box's list.
    EXPECT_EQ (pitchMode->combo->getItemText (1), "Scale Degrees");
    // The switch's text follows the stored state: the project has mode 1, and the control named
    // "One Finger" then reads "Snap to Scale".
    EXPECT_EQ (snap->toggle->getButtonText(), "Snap to Scale") << "the stored mode is the scale snap";
    // Must come before front(), which is undefined on an empty list.
    ASSERT_FALSE (truePeak->buttons.empty()) << "TP is a button of its own";
    EXPECT_EQ (truePeak->buttons.front()->getButtonText(), "TP");
    // Asks for the knob's travel law and not its present value, so the stored or default resonance
    // plays no part. With a plain linear law the middle would be halfway between the range's ends.
    EXPECT_NEAR (resonance->knob->proportionOfLengthToValue (0.5), 15.0, 1e-6) << "15 % at the middle of the travel";
    // The suffix includes its leading space, so a value reads like "40 %" and not "40%".
    const struct { const char* type; const char* knob; const char* suffix; } suffixes[] = {
        {"midi_random", "Probability", " %"}, {"midi_humanizer", "Velocity Randomness", " %"}};
    for (const auto& s : suffixes)
    {
        const auto* c = control (s.type, s.knob);
        ASSERT_NE (c, nullptr) << s.knob;
        EXPECT_EQ (c->knob->getTextValueSuffix(), s.suffix) << s.knob;
    }

    // The pitch's knob is the Transpose knob under its "Amount" label; Richness reads the stored fraction.
    const auto* transpose = control ("midi_pitch", "Transpose");
    const auto* richness = control ("midi_scale_chord", "Richness");
    ASSERT_TRUE (transpose != nullptr && richness != nullptr);
    EXPECT_EQ (transpose->label->getText(), "Amount");
    // Richness stays a fraction from end to end: a maximum of 1, no suffix, and 0.35 shown as
    // stored, where the randomness knobs above read in percent.
    EXPECT_EQ (richness->knob->getMaximum(), 1.0);
    EXPECT_EQ (richness->knob->getTextValueSuffix(), "");
    EXPECT_EQ (richness->knob->getTextFromValue (richness->knob->getValue()), "0.35");
    // An interval of 0 means a continuous slider in JUCE. The text still rounds to two decimals,
    // so a value such as 0.347 can be held while the knob reads "0.35".
    EXPECT_EQ (richness->knob->getInterval(), 0.0) << "the fraction turns without steps";
    EXPECT_EQ (richness->knob->getTextFromValue (0.347), "0.35");

    // The pitch's octave steps.
    const struct { const char* text; const char* tip; } steps[] = {{"-Oct", "Transpose down one octave."},
                                                                   {"+Oct", "Transpose up one octave."}};
    // The octave buttons are found by text among the editor's direct children instead of through
    // the control table. The pointer needs no test here because the wait at the top has already
    // found this editor.
    auto* pitch = editorOf (shell->getRackTab(), "midi_pitch");
    for (const auto& st : steps)
    {
        // Reset for each step, so a button found for "-Oct" cannot stand in for a missing "+Oct".
        juce::TextButton* found = nullptr;
        for (auto* child : pitch->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == st.text)
                found = b;
        ASSERT_NE (found, nullptr) << st.text;
        EXPECT_EQ (found->getTooltip(), st.tip) << st.text;
    }

    // The velocity curve's hint and its reset.
    auto* velocity = editorOf (shell->getRackTab(), "midi_velocity_curve");
    // One pass over the children gathers both facts and they are judged afterwards. If there is no
    // "Reset" button the tip stays empty and the final comparison fails, so its absence is noticed
    // too.
    bool hint = false;
    juce::String resetTip;
    for (auto* child : velocity->getChildren())
    {
        if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == "Drag the dots to shape velocity")
            hint = true;
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Reset")
            resetTip = b->getTooltip();
    }
    EXPECT_TRUE (hint) << "no hint under the curve";
    EXPECT_EQ (resetTip, "Reset the curve to a straight line, which leaves velocities untouched.");
}
} // namespace
