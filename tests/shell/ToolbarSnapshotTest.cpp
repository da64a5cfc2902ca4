/*
 * Pushes hand-made snapshots of the project state through applyToolbarSnapshot into a set of bare
 * widgets, then reads back what the widgets, hooks and automation recorder received. No window or
 * store is needed, since ToolbarControls names the targets and ToolbarPushMemory carries what must
 * be remembered from one push to the next. Several tests therefore push more than once through the
 * same Toolbar, and the order of those pushes matters. The last test is separate: it paints the
 * shell background into an image and probes its pixels.
 */
#include "shell/AutomationWriteEngine.h"
#include "shell/ShellBackground.h"
#include "shell/ToolbarSnapshot.h"
#include "shell/ToolbarText.h"
#include "widgets/MusicalSettingsButton.h"
#include "widgets/ValueTexts.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

// Owns the widgets that its ToolbarControls refers to. The widgets are declared before controls,
// so they already exist when it is built and outlive it.
struct Toolbar
{
    juce::Slider tempoKnob, volumeKnob;
    juce::Label tempoLabel, volumeLabel;
    juce::ComboBox timeSig, key, scale;
    MusicalSettingsButton musical;
    juce::TextButton automation, undo, redo, loop, metronome;
    juce::Component record;
    AutomationWriteEngine recorder;
    // Filled by position, so the order must match the fields of ToolbarControls; two swapped
    // buttons, such as undo and redo, would still compile.
    ToolbarControls controls{tempoKnob, tempoLabel, timeSig, key,  scale, musical,
                             volumeKnob, volumeLabel, automation, undo, redo,  record};
    ToolbarPushMemory memory;

    Toolbar()
    {
        // The ranges must be set before a push: a JUCE slider starts with 0 to 10 and would clamp
        // a tempo of 120.5 to 10.
        tempoKnob.setRange (30.0, 240.0);
        volumeKnob.setRange (0.0, 4.0);
        const char* sigs[] = {"2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "3/8", "6/8", "7/8", "9/8", "12/8"};
        // Item ids are the list index plus one, because JUCE keeps id 0 for "nothing selected".
        // 4/4 at index 2 has id 3, and 6/8 at index 7 has id 8.
        for (int i = 0; i < 11; ++i)
            timeSig.addItem (sigs[i], i + 1);
        const char* keys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        for (int i = 0; i < 12; ++i)
            key.addItem (keys[i], i + 1);
        const char* scales[] = {"Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Pentatonic Maj",
                                "Pentatonic Min", "Blues", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian",
                                "Chromatic"};
        for (int i = 0; i < 13; ++i)
            scale.addItem (scales[i], i + 1);
        // These targets are pointers set after construction. The function hooks stay empty here,
        // and a push must work without them.
        controls.loopButton = &loop;
        controls.metronomeButton = &metronome;
        controls.recorder = &recorder;
    }
};

struct VolumeCase
{
    double gain;
    const char* text;
};

class ToolbarVolume : public ::testing::TestWithParam<VolumeCase>
{
};

// The gain becomes 20 * log10(gain), rounded: 0.5 gives -6.02 and shows "-6", while 2.0 shows "+6"
// with its sign. 0.99 is about -0.09 dB and must show "0", not "-0". 0.00001 still shows "-100",
// but 0.0000005, about -126 dB, gets a special text outside ASCII, which is why the expected texts
// are read as UTF-8.
TEST_P (ToolbarVolume, TextInWholeDecibels)
{
    Toolbar t;
    ToolbarSnapshot s;
    s.masterVolume = GetParam().gain;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_EQ (t.volumeLabel.getText(), juce::String::fromUTF8 (GetParam().text));
}

INSTANTIATE_TEST_SUITE_P (Toolbar, ToolbarVolume,
                          ::testing::Values (VolumeCase{1.0, "0"}, VolumeCase{2.0, "+6"},
                                             VolumeCase{0.0000005, "\xe2\x88\x92\xe2\x88\x9e"},
                                             VolumeCase{0.00001, "-100"}, VolumeCase{0.5, "-6"},
                                             VolumeCase{0.99, "0"}));

TEST (Toolbar, TempoTextSignatureItemsAndTheSummary)
{
    // Tempo text is limited to 30 to 240 and carries no trailing zeros.
    EXPECT_EQ (Virodad::formatBpmText (120.5), "120.5");
    EXPECT_EQ (Virodad::formatBpmText (300.0), "240");
    EXPECT_EQ (Virodad::formatBpmText (120.0), "120");
    EXPECT_EQ (Virodad::formatBpmText (92.25), "92.25");
    EXPECT_EQ (Virodad::formatBpmText (10.0), "30");

    Toolbar t;
    ToolbarSnapshot s;
    s.tempo = 120.5;
    s.timeSigNumerator = 6;
    s.timeSigDenominator = 8;
    s.keyRoot = 0;
    s.scale = 2;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_EQ (t.tempoLabel.getText(), "120.5");
    EXPECT_DOUBLE_EQ (t.tempoKnob.getValue(), 120.5);
    EXPECT_EQ (t.timeSig.getSelectedId(), 8);
    // Scale 2 is the third item, "Harmonic Minor"; the summary shortens it, while the combo box
    // keeps the full name.
    EXPECT_EQ (t.musical.getFirstLine(), "C Harm. Min.");
    EXPECT_EQ (t.musical.getSecondLine(), "6/8");

    s.timeSigNumerator = 5;
    s.timeSigDenominator = 16; // not offered: 4/4
    s.keyRoot = 40;            // limited to the last key
    s.scale = -3;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_EQ (t.timeSig.getSelectedId(), 3);
    EXPECT_EQ (t.key.getSelectedId(), 12);
    EXPECT_EQ (t.scale.getSelectedId(), 1);
    // The summary is built from the limited values, root 11 and scale 0, and not from the raw 40
    // and -3.
    EXPECT_EQ (t.musical.getFirstLine(), "B Maj.");
    EXPECT_EQ (timeSignatureItemId (12, 8), 11);
}

TEST (Toolbar, ButtonsModeRecorderAndHooks)
{
    Toolbar t;
    // The start values differ from what the push should deliver, so a hook that is never called
    // fails its check.
    double arrangementTempo = 0.0, arrangementVolume = -1.0;
    float arrangementPan = 0.0f;
    int pianoKey = 0, pianoScale = -1, keySets = 0, saves = 0;
    t.controls.arrangementTempo = [&] (double bpm) { arrangementTempo = bpm; };
    t.controls.arrangementMaster = [&] (double v, float p)
    {
        arrangementVolume = v;
        arrangementPan = p;
    };
    // Reports the key last set, which lets a push skip the setter when nothing changes. 14 mod 12
    // is 2, unlike the initial 0, so the first push sets it; the next finds 2 and leaves keySets
    // at 1.
    t.controls.pianoRollKey = [&] { return pianoKey; };
    t.controls.setPianoRollKey = [&] (int k)
    {
        pianoKey = k;
        ++keySets;
    };
    t.controls.setPianoRollScale = [&] (int sc) { pianoScale = sc; };
    t.memory.settingsLoaded = true;
    t.memory.saveSettings = [&] { ++saves; };

    ToolbarSnapshot s;
    s.tempo = 300.0;
    s.keyRoot = 14; // piano roll key mod 12
    s.scale = 4;
    s.masterVolume = 0.5;
    s.masterPan = -0.25f;
    s.loopEnabled = true;
    s.metronomeEnabled = true;
    s.automationMode = 2;
    s.canUndo = true;
    s.hasArmedTrack = false;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_EQ (t.tempoLabel.getText(), "240");
    // The arrangement receives the raw 300, although the label is limited to 240.
    EXPECT_DOUBLE_EQ (arrangementTempo, 300.0);
    EXPECT_DOUBLE_EQ (arrangementVolume, 0.5);
    EXPECT_FLOAT_EQ (arrangementPan, -0.25f);
    EXPECT_EQ (pianoKey, 2);
    EXPECT_EQ (pianoScale, 4);
    EXPECT_TRUE (t.loop.getToggleState());
    EXPECT_TRUE (t.metronome.getToggleState());
    // Loop and metronome both switch on in this push, yet the settings are saved once.
    EXPECT_EQ (saves, 1);
    EXPECT_TRUE (t.automation.getToggleState());
    EXPECT_EQ (t.automation.getTooltip(), "Automation mode: Latch (click to toggle writing)");
    EXPECT_EQ (t.recorder.getMode(), 2);
    EXPECT_EQ (t.memory.lastAutomationMode, 2);
    EXPECT_TRUE (t.undo.isEnabled());
    EXPECT_FALSE (t.redo.isEnabled());
    EXPECT_FALSE (t.record.isEnabled());
    s.takeRunning = true; // the record control stops a running take
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_TRUE (t.record.isEnabled());
    s.takeRunning = false;

    s.automationMode = 0;
    applyToolbarSnapshot (t.controls, t.memory, s); // same key and loop: no new key set, no save
    EXPECT_EQ (keySets, 1);
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (t.automation.getToggleState());
    // Going back to mode 0 does not overwrite the remembered mode, so the last writing mode, 2, is
    // still known.
    EXPECT_EQ (t.memory.lastAutomationMode, 2);
    EXPECT_EQ (t.recorder.getMode(), 0);
    // Out of range, mode 9 is handled differently by each target: the tooltip falls back to
    // "Read", while the recorder is limited to 3.
    s.automationMode = 9;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_EQ (t.automation.getTooltip(), "Automation mode: Read (click to toggle writing)");
    EXPECT_EQ (t.recorder.getMode(), 3);

    // With a transport bar the shell's own buttons are left alone.
    bool barLoop = true;
    t.controls.transportLoop = [&] (bool on) { barLoop = on; };
    t.controls.transportMetronome = [] (bool) {};
    s.loopEnabled = false;
    applyToolbarSnapshot (t.controls, t.memory, s);
    EXPECT_FALSE (barLoop);
    // The shell's loop button keeps its old "on" state because the change went to the transport
    // hook; the changed flag is still saved, bringing saves to 2.
    EXPECT_TRUE (t.loop.getToggleState());
    EXPECT_EQ (saves, 2);
    EXPECT_EQ (automationLaneSizeName (0), "Small");
    // An unknown size index falls back to "Medium".
    EXPECT_EQ (automationLaneSizeName (7), "Medium");
}

TEST (ShellBackground, BandDarkensToHalfBrightness)
{
    // The palette is shared by the whole process, so it is reset in case an earlier test changed
    // its colours.
    ThemePalette::resetToDefaultsForTesting();
    juce::Image image (juce::Image::ARGB, 100, 120, true);
    {
        juce::Graphics g (image);
        paintShellBackground (g, 100, 120);
    }
    const auto bg = ThemePalette::instance().app.pluginWindow.background;
    EXPECT_EQ (image.getPixelAt (50, 10).getARGB(), bg.getARGB());
    EXPECT_EQ (image.getPixelAt (50, 100).getARGB(), bg.getARGB());
    // The dark band lies between the two plain probes at heights 10 and 100. The limit of 0.6
    // leaves some room above half brightness; the background must not be black, or nothing could
    // be darker.
    EXPECT_LT (image.getPixelAt (50, 80).getBrightness(), bg.getBrightness() * 0.6f);
}
} // namespace
