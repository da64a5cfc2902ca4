// The note surface's own commands and keys, kept off the application's
// command list: tool toggles, grid steps, quantize and the note edits.
#include "editors/PianoRollComponent.h"

namespace Virodad
{
namespace
{
// JUCE's commandModifier is Command on macOS and Ctrl elsewhere, so one table of keys serves every
// platform.
juce::KeyPress ctrl (int key)
{
    return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0);
}
} // namespace

// Fills the component's own command set in two steps: add registers an action with the keys that
// need no argument, and the bindings at the end attach the arrow keys, each with an argument for
// its action. The actions capture this, so they must not run once the component is gone.
void PianoRollComponent::registerPianoRollCommands()
{
    const juce::String category ("Piano Roll");
    auto add = [this, &category] (const char* id, const char* label, std::vector<juce::KeyPress> keys,
                                  CommandSet::Action action) {
        commands.add ({id, label, category}, std::move (keys), std::move (action));
    };
    auto toggle = [this] (int target) {
        return [this, target] (const juce::var&) {
            // Pressing the key of the active tool falls back to multiTool: with the knife active
            // Ctrl+K gives multiTool, with the eraser active it gives the knife. The current tool
            // is read when the key is pressed, not when the command is registered.
            setTool (target == pencilTool ? (tool == pencilTool ? multiTool : pencilTool)
                                          : (tool == target ? multiTool : target));
            return juce::var();
        };
    };
    add ("pianoroll.toggleEditMode", "Toggle Pen/Select Tool", {ctrl ('b')}, toggle (pencilTool));
    add ("pianoroll.toggleKnifeTool", "Toggle Knife Tool", {ctrl ('k')}, toggle (knifeTool));
    add ("pianoroll.toggleEraseTool", "Toggle Erase Tool", {ctrl ('e')}, toggle (eraseTool));
    add ("pianoroll.toggleMuteTool", "Toggle Mute Tool", {ctrl ('m')}, toggle (muteTool));
    auto gridRequest = [this] (bool coarser) {
        return [this, coarser] (const juce::var&) {
            // The roll does not change the grid itself; it passes the wish to its owner. The
            // result is void even when nobody listens, not the false that stretchBy uses for
            // unhandled.
            if (onGridStepRequest)
                onGridStepRequest (coarser);
            return juce::var();
        };
    };
    add ("pianoroll.gridFiner", "Finer Grid Snap", {ctrl ('1')}, gridRequest (false));
    add ("pianoroll.gridCoarser", "Coarser Grid Snap", {ctrl ('2')}, gridRequest (true));
    add ("pianoroll.quantize", "Quantize Notes", {ctrl ('u')}, [this] (const juce::var&) {
        // This action and the note edits below return the edit's own result, so each edit decides
        // what the command set is told.
        return quantizeWithOptions();
    });
    add ("pianoroll.selectAll", "Select All Notes", {ctrl ('a')}, [this] (const juce::var&) { return selectAllNotes(); });
    add ("pianoroll.transposeOctave", "Transpose Octave", {},
         [this] (const juce::var& a) { return transposeSelectionOctave (a); });
    add ("pianoroll.shiftBar", "Shift Notes by Bar", {}, [this] (const juce::var& a) { return shiftSelectionByBar (a); });
    add ("pianoroll.nudgeSemitone", "Nudge Note Pitch", {},
         [this] (const juce::var& a) { return nudgeSelectionPitch (a); });
    add ("pianoroll.nudgeGrid", "Nudge Note by Grid", {}, [this] (const juce::var& a) { return nudgeSelectionByGrid (a); });
    // Unhandled (false) without a selection of two or more to stretch.
    auto stretchBy = [this] (double ratio) {
        return [this, ratio] (const juce::var&) {
            // Tested on each run, since the selection changes long after registration.
            if (validSelection().size() < 2)
                return juce::var (false);
            stretchSelectionByRatio (ratio, stretchFromStart);
            return juce::var();
        };
    };
    add ("pianoroll.stretchDouble", "Stretch Notes x2", {}, stretchBy (2.0));
    add ("pianoroll.stretchHalf", "Stretch Notes x1/2", {}, stretchBy (0.5));
    add ("pianoroll.copy", "Copy Notes", {ctrl ('c')}, [this] (const juce::var&) { return copySelectedNotes(); });
    add ("pianoroll.cut", "Cut Notes", {ctrl ('x')}, [this] (const juce::var&) { return cutSelectedNotes(); });
    add ("pianoroll.paste", "Paste Notes", {ctrl ('v')}, [this] (const juce::var&) { return pasteNotes(); });
    // Both keys are needed: the key marked "delete" on Mac keyboards arrives as backspace.
    add ("pianoroll.deleteNotes", "Delete Notes",
         {juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey)},
         [this] (const juce::var&) { return deleteSelectedNotes(); });

    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // The last argument reaches the action as its var, so one command serves two directions and
    // needs no default key of its own. Ctrl takes the large step (octave, bar) and Shift the small
    // one (semitone, grid). The words must stay the ones the edit methods understand.
    commands.addKeyBinding (ctrl (K::upKey), "pianoroll.transposeOctave", "up");
    commands.addKeyBinding (ctrl (K::downKey), "pianoroll.transposeOctave", "down");
    commands.addKeyBinding (ctrl (K::leftKey), "pianoroll.shiftBar", "left");
    commands.addKeyBinding (ctrl (K::rightKey), "pianoroll.shiftBar", "right");
    commands.addKeyBinding (K (K::upKey, shift, 0), "pianoroll.nudgeSemitone", "up");
    commands.addKeyBinding (K (K::downKey, shift, 0), "pianoroll.nudgeSemitone", "down");
    commands.addKeyBinding (K (K::leftKey, shift, 0), "pianoroll.nudgeGrid", "left");
    commands.addKeyBinding (K (K::rightKey, shift, 0), "pianoroll.nudgeGrid", "right");
}

bool PianoRollComponent::keyPressed (const juce::KeyPress& key)
{
    // A false result lets JUCE offer the key to the parent components.
    return commands.handleKeyPress (key, 2);
}
} // namespace Virodad
