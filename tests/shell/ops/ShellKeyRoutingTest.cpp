/*
 * Checks at which stage a key press ends when the shell routes it, and how the typing piano turns
 * key codes into notes, octaves and velocities. The routing tests set flags on a fake shell, turn
 * it into a set of hooks, hand these to routeShellKey and compare the returned stage and the
 * recorded side effects. The piano tests drive a TypingPianoKeys object directly and compare its
 * callbacks, in order, with a list. The two halves meet in the fake shell, whose piano hooks call
 * a real TypingPianoKeys, so a key must belong to its layout to reach the piano stage.
 */
#include "shell/ops/ShellKeyRouting.h"
#include "shell/ops/TypingPianoKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using Stage = Virodad::ShellKeyStage;

// A state of the shell as the stages see it; each hook takes its key when listed.
struct Shell
{
    // The defaults describe an active main window with nothing focused and no hook taking a key,
    // so a case sets just the flags it is about.
    bool active = true, tutorial = false, text = false, piano = false, fromTab = false;
    bool priority = false, normal = false, everyWindow = false, mixer = false, roll = false, sample = false, mapped = false;
    // The listener form's clipboard keys: which editor is reachable, whether
    // it takes the key, and what reached the arrangement.
    bool listener = false, rollReach = false, sampleReach = false, beatsReach = false, editorTakes = false;
    bool notesOnClipboard = false, arrangement = true;
    // Clip actions in the order they arrived; an empty list proves that the key did not reach the
    // arrangement.
    std::vector<juce::String> clipActions;
    bool tutorialStopped = false, released = false, deleted = false;
    // Starts in the two-row layout at octave 3, where "s" is a key but "a" is not.
    Virodad::TypingPianoKeys keys;

    // The lambdas hold a pointer to this Shell and read its flags when called, so the Shell must
    // stay alive and in place while the result is in use. The flags fromTabWindow and listenerForm
    // are copied here instead, so a later change to them needs a new call.
    Virodad::ShellKeyStages stages()
    {
        Virodad::ShellKeyStages s;
        s.fromTabWindow = fromTab;
        s.windowActive = [this] { return active; };
        s.tutorialRunning = [this] { return tutorial; };
        s.stopTutorial = [this] { tutorialStopped = true; };
        s.textInputTarget = [this] { return text; };
        s.releaseTypingKeys = [this] { released = true; };
        s.routesToTypingPiano = [this] { return piano; };
        s.priorityBindings = [this] (const juce::KeyPress&) { return priority; };
        s.normalBindings = [this] (const juce::KeyPress&) { return normal; };
        s.floatingBindings = [this] (const juce::KeyPress&) { return everyWindow; };
        s.mixerArrows = [this] (const juce::KeyPress&) { return mixer; };
        s.pianoRollEditKeys = [this] (const juce::KeyPress&) { return roll; };
        // One flag answers for both the edit and the tool keys of the roll.
        s.pianoRollToolKeys = s.pianoRollEditKeys;
        s.sampleEditorEditKeys = [this] (const juce::KeyPress&) { return sample; };
        s.mappedControls = [this] (const juce::KeyPress&) { return mapped; };
        s.isPianoKey = [this] (const juce::KeyPress& k)
        { return keys.isPianoKey (k.getKeyCode(), Virodad::TypingPianoKeys::modifierFlags (k.getModifiers())); };
        // Unlike the yes-or-no hooks, this one really presses the key, so routing can leave a held
        // note or a changed octave behind in keys.
        s.typingPiano = [this] (const juce::KeyPress& k)
        { return keys.keyDown (k.getKeyCode(), Virodad::TypingPianoKeys::modifierFlags (k.getModifiers())); };
        s.deleteSelectedClips = [this] { deleted = true; };
        s.listenerForm = listener;
        s.pianoRollReachable = [this] { return rollReach; };
        s.sampleEditorReachable = [this] { return sampleReach; };
        s.beatsEditorReachable = [this] { return beatsReach; };
        s.clipboardHoldsNotes = [this] { return notesOnClipboard; };
        // An editor that is out of reach refuses the key even when editorTakes is set; the two
        // hooks below keep the same rule.
        s.pianoRollClipboardKeys = [this] (const juce::KeyPress&) { return rollReach && editorTakes; };
        s.sampleEditorClipboardKeys = [this] (const juce::KeyPress&) { return sampleReach && editorTakes; };
        s.beatsGridClipboardKeys = [this] (const juce::KeyPress&) { return beatsReach && editorTakes; };
        // Reports whether there was an arrangement to select in, which decides between the
        // clipboard stage and none.
        s.selectAllClips = [this]
        {
            if (arrangement)
                clipActions.push_back ("select all");
            return arrangement;
        };
        s.copyClips = [this] (bool cut) { clipActions.push_back (cut ? "cut" : "copy"); };
        s.pasteClips = [this] (bool alias) { clipActions.push_back (alias ? "paste alias" : "paste"); };
        return s;
    }
};

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

// Most cases switch on a second, competing hook as well, so the expected stage shows which of the
// two wins and not merely that one works.
TEST (ShellKeyRouting, EachStateSendsTheKeyToItsStage)
{
    struct Case
    {
        const char* what;
        Shell shell;
        juce::KeyPress key;
        Stage stage;
    };
    // Builds a fresh default Shell, applies one change and returns it, so no case inherits flags
    // from another.
    auto with = [] (auto change)
    {
        Shell s;
        change (s);
        return s;
    };
    // The letter is one the default two-row layout plays; a key outside the layout could not show
    // the piano winning or losing.
    const juce::KeyPress letterS ('s', {}, 's'), escape (juce::KeyPress::escapeKey), del (juce::KeyPress::deleteKey);
    std::vector<Case> cases;
    cases.push_back ({"inactive window", with ([] (Shell& s) { s.active = false; s.normal = true; }), letterS, Stage::inactive});
    cases.push_back ({"tutorial swallows", with ([] (Shell& s) { s.tutorial = true; s.normal = true; }), letterS, Stage::tutorial});
    cases.push_back ({"priority wins over piano", with ([] (Shell& s) { s.priority = true; s.piano = true; }), letterS, Stage::priorityBinding});
    // The text field stands ahead of both normal bindings and the piano, yet a priority binding is
    // asked before the piano too, as the case above shows.
    cases.push_back ({"text field keeps it", with ([] (Shell& s) { s.text = true; s.normal = true; s.piano = true; }), letterS, Stage::none});
    cases.push_back ({"mixer arrows", with ([] (Shell& s) { s.mixer = true; s.normal = true; }), juce::KeyPress (juce::KeyPress::leftKey), Stage::mixer});
    cases.push_back ({"piano key beats a binding", with ([] (Shell& s) { s.piano = true; s.normal = true; }), letterS, Stage::typingPiano});
    cases.push_back ({"binding without piano", with ([] (Shell& s) { s.normal = true; }), letterS, Stage::normalBinding});
    // Without the listener form, a clipboard key is passed on ahead of the mapped controls, which
    // would have taken it here.
    cases.push_back ({"ctrl+c passes the component form", with ([] (Shell& s) { s.mapped = true; }), juce::KeyPress ('c', ctrl, 0), Stage::clipboardPassThrough});
    cases.push_back ({"ctrl+shift+v passes the component form", with ([] (Shell&) {}), juce::KeyPress ('v', ctrlShift, 0), Stage::clipboardPassThrough});
    // Normal bindings are asked before the clipboard handling, so a shortcut bound to this
    // combination keeps working in the listener form.
    cases.push_back ({"a binding takes ctrl+shift+v first", with ([] (Shell& s) { s.normal = true; s.listener = true; }), juce::KeyPress ('v', ctrlShift, 0), Stage::normalBinding});
    cases.push_back ({"roll edits", with ([] (Shell& s) { s.roll = true; s.sample = true; }), juce::KeyPress (juce::KeyPress::leftKey, shift, 0), Stage::clipEditor});
    cases.push_back ({"sample editor second", with ([] (Shell& s) { s.sample = true; }), del, Stage::clipEditor});
    // This case and the next differ in the listener flag alone: with it an untaken delete removes
    // the selected clips, without it the key stays unconsumed.
    cases.push_back ({"delete falls to the clips in the listener form", with ([] (Shell& s) { s.listener = true; }), del, Stage::deleteClips});
    cases.push_back ({"the component form leaves delete to the listeners", with ([] (Shell&) {}), del, Stage::none});
    // The floating bindings come before the piano, whereas the normal bindings come after it, as
    // the earlier piano case shows.
    cases.push_back ({"every-window bindings beat the piano", with ([] (Shell& s) { s.listener = s.everyWindow = s.piano = true; }), letterS, Stage::normalBinding});

    // A mapped control is asked before the piano, so a mapped letter does not sound a note.
    cases.push_back ({"mapped control", with ([] (Shell& s) { s.mapped = true; s.piano = true; }), letterS, Stage::mappedControl});
    cases.push_back ({"piano off: unconsumed", with ([] (Shell&) {}), letterS, Stage::none});
    // A key from a tab window passes although the main window is inactive.
    cases.push_back ({"tab window while inactive", with ([] (Shell& s) { s.active = false; s.fromTab = true; s.normal = true; }), letterS, Stage::normalBinding});
    cases.push_back ({"escape in a tutorial", with ([] (Shell& s) { s.tutorial = true; }), escape, Stage::tutorial});
    // The hooks are made here, after the vector has stopped growing, because they point into its
    // elements and a reallocation would move those.
    for (auto& c : cases)
        EXPECT_EQ (Virodad::routeShellKey (c.shell.stages(), c.key), c.stage) << c.what;
}

// The editors differ in what happens when they refuse a key. The roll lets a refused copy go on to
// the clips, while the beats grid's refusal ends the routing. Paste into the roll also needs notes
// on the clipboard: with clips there, the result is none even though the roll would take the key.
TEST (ShellKeyRouting, TheListenerFormGivesClipboardKeysToTheReachableEditorElseToTheClips)
{
    struct Case
    {
        const char* what;
        std::function<void (Shell&)> setUp;
        juce::KeyPress key;
        Stage stage;
        std::vector<juce::String> clipActions;
    };
    const juce::KeyPress a ('a', ctrl, 0), c ('c', ctrl, 0), x ('x', ctrl, 0), v ('v', ctrl, 0), aliasV ('v', ctrlShift, 0);
    const std::vector<Case> cases{
        {"copy with no editor", [] (Shell&) {}, c, Stage::clipboard, {"copy"}},
        {"cut with no editor", [] (Shell&) {}, x, Stage::clipboard, {"cut"}},
        {"from a tab window too", [] (Shell& s) { s.fromTab = true; }, c, Stage::clipboard, {"copy"}},
        {"the roll copies its notes", [] (Shell& s) { s.rollReach = s.editorTakes = true; }, c, Stage::clipEditor, {}},
        {"a roll with nothing selected leaves it to the clips", [] (Shell& s) { s.rollReach = true; }, c, Stage::clipboard, {"copy"}},
        {"the sample editor cuts its range", [] (Shell& s) { s.sampleReach = s.editorTakes = true; }, x, Stage::clipEditor, {}},
        {"the beats grid's answer is final", [] (Shell& s) { s.beatsReach = true; }, c, Stage::none, {}},
        {"the roll pastes notes it holds", [] (Shell& s) { s.rollReach = s.editorTakes = s.notesOnClipboard = true; }, v, Stage::clipEditor, {}},
        {"clips on the clipboard are not pasted from the roll", [] (Shell& s) { s.rollReach = s.editorTakes = true; }, v, Stage::none, {}},
        {"paste with no editor", [] (Shell&) {}, v, Stage::clipboard, {"paste"}},
        {"alias paste with no editor", [] (Shell&) {}, aliasV, Stage::clipboard, {"paste alias"}},
        {"an editor keeps ctrl+shift+v", [] (Shell& s) { s.sampleReach = true; }, aliasV, Stage::none, {}},
        {"the beats grid's alias paste", [] (Shell& s) { s.beatsReach = s.editorTakes = true; }, aliasV, Stage::clipEditor, {}},
        {"select all clips", [] (Shell&) {}, a, Stage::clipboard, {"select all"}},
        {"select all without an arrangement", [] (Shell& s) { s.arrangement = false; }, a, Stage::none, {}},
        {"the sample editor's select all is final", [] (Shell& s) { s.sampleReach = true; }, a, Stage::none, {}},
        {"the roll selects its notes", [] (Shell& s) { s.rollReach = s.editorTakes = true; }, a, Stage::clipEditor, {}},
    };
    for (const auto& c : cases)
    {
        Shell shell;
        shell.listener = true;
        shell.mapped = true; // nothing after the clipboard keys may take them
        // Applied after the two flags above, on a Shell made anew for this case, so recorded
        // actions cannot carry over.
        c.setUp (shell);
        EXPECT_EQ (Virodad::routeShellKey (shell.stages(), c.key), c.stage) << c.what;
        // The stage alone would not tell copy from cut or paste from alias paste, since all four
        // end at the clipboard stage.
        EXPECT_EQ (shell.clipActions, c.clipActions) << c.what;
    }
}

TEST (ShellKeyRouting, ATextFieldKeyReleasesHeldNotesAndEscapeEndsTheTutorial)
{
    Shell s;
    s.text = true;
    Virodad::routeShellKey (s.stages(), juce::KeyPress ('z', {}, 'z'));
    EXPECT_TRUE (s.released);
    EXPECT_EQ (s.keys.getOctave(), 3) << "typing z in a text field never shifts the octave";
    Shell t;
    t.tutorial = true;
    // Any other key is swallowed by the tutorial without ending it; escape, below, does end it.
    Virodad::routeShellKey (t.stages(), juce::KeyPress ('a', {}, 'a'));
    EXPECT_FALSE (t.tutorialStopped);
    Virodad::routeShellKey (t.stages(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (t.tutorialStopped);
}

// Two keys can share a note. The note starts with the first hold and ends with the last, so two
// different keys down and up give one "on" and one "off".
TEST (TypingPianoKeys, KeysPlayHeldNotesAndRepeatsHoldNothingMore)
{
    Virodad::TypingPianoKeys keys; // two rows, octave 3
    std::vector<juce::String> played;
    keys.onNoteOn = [&] (int n, int v) { played.push_back ("on " + juce::String (n) + " " + juce::String (v)); };
    keys.onNoteOff = [&] (int n) { played.push_back ("off " + juce::String (n)); };
    EXPECT_TRUE (keys.keyDown ('q', 0));  // note 48 + 36 - 24
    // Upper and lower case count as the same key, so this adds no hold.
    EXPECT_TRUE (keys.keyDown ('Q', 0));  // a repeat
    EXPECT_TRUE (keys.keyDown (',', 0));  // also 48: one note, two holds
    EXPECT_EQ (keys.heldCount (60), 2);
    // With ctrl down the letter is refused, which leaves it free for shortcuts.
    EXPECT_FALSE (keys.keyDown ('q', Virodad::TypingPianoKeys::ctrlFlag));
    EXPECT_FALSE (keys.keyDown ('a', 0)) << "a is no key of the two rows";
    // The comma still holds note 60, so this release sends nothing; the next one sends the "off".
    keys.keyUp ('q');
    keys.keyUp (',');
    EXPECT_EQ (played, (std::vector<juce::String>{"on 60 100", "off 60"}));
}

TEST (TypingPianoKeys, KeysHoldNotesAndALayoutChangeReleasesThem)
{
    Virodad::TypingPianoKeys keys; // two rows, octave 3
    std::vector<juce::String> played;
    keys.onNoteOn = [&played] (int note, int velocity) { played.push_back ("on " + juce::String (note) + " " + juce::String (velocity)); };
    keys.onNoteOff = [&played] (int note) { played.push_back ("off " + juce::String (note)); };

    EXPECT_TRUE (keys.keyDown ('s', 0)); // note 37 + 12 x 3 - 24
    EXPECT_TRUE (keys.keyDown ('S', 0)); // a repeat holds nothing more
    EXPECT_FALSE (keys.keyDown ('1', 0)) << "1 is no key of the two rows";
    EXPECT_EQ (keys.heldCount (49), 1);
    keys.setTranspose (2); // the key already down keeps its note
    // The comma's offset is 48, so with the new transpose it plays 48 + 36 - 24 + 2 = 62.
    EXPECT_TRUE (keys.keyDown (',', 0)); // a punctuation key by its code here
    EXPECT_EQ (played, (std::vector<juce::String>{"on 49 100", "on 62 100"}));

    // Letting go first matters because a held key may not exist in the new layout, and its note
    // would then keep sounding.
    keys.setLayout (1); // the piano row: every held key is let go first
    EXPECT_EQ (played, (std::vector<juce::String>{"on 49 100", "on 62 100", "off 49", "off 62"}));
    keys.setTranspose (0);
    EXPECT_EQ (keys.heldCount (49), 0);
    EXPECT_FALSE (keys.keyDown ('q', 0)) << "q is no key of the piano row";
    EXPECT_TRUE (keys.keyDown ('a', 0));
    EXPECT_TRUE (keys.keyUp ('a'));
    // In the piano row "a" plays 60 at octave 3 with no transpose.
    EXPECT_EQ (played.back(), "off 60");
}

TEST (TypingPianoKeys, OctaveAndVelocityStopAtTheirLimitsAndAutoRepeatActsOnce)
{
    Virodad::TypingPianoKeys keys (1);
    std::vector<int> octaves;
    keys.onOctaveChanged = [&] (int o) { octaves.push_back (o); };
    // Three key-downs without a key-up count as one press, so the octave goes from 3 to 4 and is
    // told once.
    for (int i = 0; i < 3; ++i)
        keys.keyDown ('x', 0); // held with auto-repeat
    EXPECT_EQ (octaves, std::vector<int>{4});
    // Each round is a real new press: 4 becomes 5, then 6, and the remaining four stay at the
    // limit of 6.
    for (int i = 0; i < 6; ++i)
    {
        keys.keyUp ('x');
        keys.keyDown ('x', 0);
    }
    EXPECT_EQ (keys.getOctave(), 6);
    // 6 - 10 would be -4, which is held at 0.
    keys.shiftOctave (-10);
    EXPECT_EQ (keys.getOctave(), 0);

    // The keys "c" and "v" move the velocity between 10 and 120, a narrower range than the 1 to
    // 127 that setVelocity accepts.
    for (int i = 0; i < 8; ++i)
    {
        keys.keyDown ('c', 0);
        keys.keyUp ('c');
    }
    EXPECT_EQ (keys.getVelocity(), 10);
    for (int i = 0; i < 8; ++i)
    {
        keys.keyDown ('v', 0);
        keys.keyUp ('v');
    }
    EXPECT_EQ (keys.getVelocity(), 120);
    // Keys that change velocity or octave count as piano keys too, not just those that play notes.
    EXPECT_TRUE (keys.isPianoKey ('C', 0));
    EXPECT_FALSE (Virodad::TypingPianoKeys (0).isPianoKey ('1', 0));
    EXPECT_TRUE (Virodad::TypingPianoKeys (0).isPianoKey ('2', 0));
}

TEST (TypingPianoKeys, SettersClampAndKeysOutsideTheTableOrRepeatedDoNothing)
{
    Virodad::TypingPianoKeys keys; // two rows, octave 3
    std::vector<juce::String> played;
    keys.onNoteOn = [&] (int n, int v) { played.push_back ("on " + juce::String (n) + " " + juce::String (v)); };
    keys.onNoteOff = [&] (int n) { played.push_back ("off " + juce::String (n)); };
    std::vector<int> octaves;
    keys.onOctaveChanged = [&] (int o) { octaves.push_back (o); };

    struct Case
    {
        int octave, transpose, velocity;    // given
        int wantOctave, wantTranspose, wantVelocity;
    };
    // The cases run on one object, so each starts from the values the last one left. The allowed
    // ranges are 0 to 6 for the octave, -12 to 12 for the transpose and 1 to 127 for the velocity.
    for (auto c : {Case{-3, -30, -5, 0, -12, 1}, Case{0, -12, 0, 0, -12, 1}, Case{9, 13, 128, 6, 12, 127},
                   Case{6, 12, 127, 6, 12, 127}, Case{4, 4, 4, 4, 4, 4}})
    {
        keys.setOctave (c.octave);
        keys.setTranspose (c.transpose);
        keys.setVelocity (c.velocity);
        EXPECT_EQ (keys.getOctave(), c.wantOctave) << c.octave;
        EXPECT_EQ (keys.getTranspose(), c.wantTranspose) << c.transpose;
        EXPECT_EQ (keys.getVelocity(), c.wantVelocity) << c.velocity;
    }
    // From octave 3 the five cases give 0, 0, 6, 6 and 4; the second and fourth change nothing and
    // so are not told.
    EXPECT_EQ (octaves, (std::vector<int>{0, 6, 4})) << "only changes are told";

    keys.setOctave (3);
    keys.setTranspose (2);
    keys.setVelocity (90);
    // A key code below or above the table is ignored rather than used as an index.
    keys.setKeyDown (-1, true);
    keys.setKeyDown (10000, true);
    keys.setKeyDown (0, false); // not held: nothing to release
    EXPECT_TRUE (played.empty());
    keys.keyDown ('q', 0); // offset 48 + 36 - 24 + 2
    // The note is remembered from the key press: 62 is ended, not the 55 that the new transpose
    // would give.
    keys.setTranspose (-5);  // the held key still ends the note it started
    keys.keyUp ('q');
    EXPECT_EQ (played, (std::vector<juce::String>{"on 62 90", "off 62"}));
}

TEST (TypingPianoKeys, PollingReleasesKeysNoLongerDownAndEverythingWhenNotWanted)
{
    Virodad::TypingPianoKeys keys (1);
    // Plays the part of the keyboard's real state, with letters by their upper-case codes,
    // although the keys were pressed in lower case.
    std::set<int> down;
    keys.keyDown ('a', 0);
    keys.keyDown ('s', 0);
    down = {'S'};
    // In this layout "a" holds 60 and "s" holds 62. The poll finds just S still down, so 60 is
    // released and 62 goes on.
    keys.pollHeldKeys (true, 0, [&] (int code) { return down.count (code) > 0; });
    EXPECT_EQ (keys.heldCount (60), 0);
    EXPECT_EQ (keys.heldCount (62), 1);
    // S is still down, but with false as the first argument the poll releases it all the same.
    keys.pollHeldKeys (false, 0, [&] (int code) { return down.count (code) > 0; });
    EXPECT_EQ (keys.heldCount (62), 0);
}

// The clock's poll is skipped only when it could change nothing: no note
// held, no Z/X/C/V hold, none of the layout's keys down.
TEST (TypingPianoKeys, APollIsNeededOnlyWhileAKeyIsHeldOrDown)
{
    Virodad::TypingPianoKeys keys (1);
    std::set<int> down;
    // Captures the set by reference, so each later change to it is seen by the next poll.
    const std::function<bool (int)> isDown = [&] (int code) { return down.count (code) > 0; };
    EXPECT_FALSE (keys.pollCouldChange (isDown)) << "nothing held or down";
    down = {'S'};
    EXPECT_TRUE (keys.pollCouldChange (isDown)) << "a piano key down that no event reported";
    down.clear();
    keys.keyDown ('a', 0);
    EXPECT_TRUE (keys.pollCouldChange (isDown)) << "a held note whose key went up unseen";
    // The poll lets go of the note whose key is up, after which there is nothing left for another
    // poll to do.
    keys.pollHeldKeys (true, 0, isDown);
    EXPECT_EQ (keys.heldCount (60), 0);
    EXPECT_FALSE (keys.pollCouldChange (isDown));
    down = {'?'};
    EXPECT_FALSE (keys.pollCouldChange (isDown)) << "a key the piano does not use";
}
} // namespace
