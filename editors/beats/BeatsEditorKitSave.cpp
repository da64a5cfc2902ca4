// The beats editor's kit commands: a new empty kit, and saving the rows as
// a user kit after a name and, for a name in use, a question. Message thread.

#include "editors/beats/BeatsEditorContainer.h"

#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"
#include "widgets/ThemedDialog.h"

// The kit is created in the dialog's callback, so cancelling changes nothing here. Once a name
// arrives, the engine makes the kit first and the views are then refilled from it.
void BeatsEditorContainer::handleNewDrumkit()
{
    if (!engineLive())
        return;
    Virodad::ThemedDialog::showTextInput (
        "New Drumkit", "Enter a name for the new drumkit:", "My Drumkit",
        [safe = juce::Component::SafePointer<BeatsEditorContainer> (this)] (const juce::String& name)
        {
            // The editor can be deleted or lose its engine while the dialog is open. SafePointer
            // turns null on deletion, and the engine is tested again because the check at the top
            // no longer counts.
            if (safe == nullptr || !safe->engineLive())
                return;
            safe->engine->newKit (name);
            safe->rebuildTrackControls();
            safe->fillKitList();
            safe->resizeGrid();
            safe->grid.repaint();
            // Reported last, so the owner's handler meets an editor that already shows the new
            // kit's rows.
            if (safe->onKitChosen)
                safe->onKitChosen (safe->boundId, name);
        },
        this, "Create");
}

void BeatsEditorContainer::handleSaveDrumkit()
{
    if (!engineLive())
        return;
    if (engine->getNumRows() == 0)
    {
        Virodad::ThemedDialog::showMessage ("Save Drumkit", "Add at least one drum before saving the drumkit.", this);
        return;
    }
    const auto* kit = engine->getActiveKitEntry();
    // Offers the active kit's own name, so accepting it unchanged for a user kit leads to the
    // overwrite question.
    const auto initial = kit != nullptr && kit->name.isNotEmpty() ? kit->name : juce::String ("My Drumkit");
    Virodad::ThemedDialog::showTextInput (
        "Save Drumkit", "Enter a name for the drumkit:", initial,
        [safe = juce::Component::SafePointer<BeatsEditorContainer> (this)] (const juce::String& name)
        {
            if (safe == nullptr || !safe->engineLive())
                return;
            // Two kinds of clash are told apart: a user kit would be overwritten, while a stored
            // kit of that name is only replaced in the list. A name with neither clash is saved at
            // once. The flag is captured below so that the question and its button match this
            // test.
            const bool userKit = DrumkitLibrary::userDrumkitExists (name);
            if (!userKit && !safe->engine->hasStoredKitNamed (name))
            {
                safe->saveDrumkitNamed (name);
                return;
            }
            // Asked once the name dialog has gone.
            juce::MessageManager::callAsync (
                [safe, name, userKit]
                {
                    if (safe == nullptr)
                        return;
                    const auto question =
                        userKit ? juce::String ("This drumkit already exists. Overwrite it?")
                                : juce::String ("A built-in drumkit already uses this name. Your saved copy will "
                                                "replace it in the drumkit list.");
                    Virodad::ThemedDialog::showOkCancelUnparented (
                        "Drumkit Exists", name + "\n\n" + question,
                        [safe, name] (bool confirmed)
                        {
                            if (confirmed && safe != nullptr && safe->engineLive())
                                safe->saveDrumkitNamed (name);
                        },
                        userKit ? "Overwrite" : "Save");
                });
        },
        this, "Save");
}

void BeatsEditorContainer::saveDrumkitNamed (const juce::String& name)
{
    if (!engineLive())
        return;
    const auto* before = engine->getActiveKitEntry();
    // Copied as a string because the comparison after the save needs the old name, whatever the
    // save does to the active entry.
    const auto previousName = before != nullptr ? before->name : juce::String();
    juce::StringArray missing;
    // An empty error text means success. Samples that could not be copied are no error: they
    // collect in missing and are told at the end.
    if (const auto error = engine->saveDrumkit (name, missing); error.isNotEmpty())
    {
        Virodad::ThemedDialog::showMessageWithDetails ("Save Failed", "Could not save the drumkit.", error, this);
        return;
    }

    if (onKitListChanged)
        onKitListChanged();
    fillKitList();
    fillPatternList();
    fillEmptyClip(); // a refilled list gives an empty clip its "init", as binding does
    if (auto* clip = checkBoundClip())
    {
        // Reselects the clip's pattern by name, ignoring case, in the refilled list. Combo box ids
        // start at 1 because JUCE keeps 0 for no selection, so names[2] has id 3. No notification
        // is sent, since choosing a pattern would rewrite the clip.
        const auto names = engine->getPatternNames();
        for (int i = 0; i < names.size(); ++i)
            if (names[i].equalsIgnoreCase (clip->beatsStepData->patternName))
            {
                patternList.setSelectedId (i + 1, juce::dontSendNotification);
                break;
            }
    }
    rebuildTrackControls();
    resizeGrid();
    grid.repaint();
    const auto* after = engine->getActiveKitEntry();
    // An active name going from "A" to "B" is reported as a kit choice; saving "B" again as "B" is
    // reported as an edit. The comparison is case-sensitive, so "b" to "B" also counts as a
    // choice.
    if (after != nullptr && after->name != previousName)
    {
        if (onKitChosen)
            onKitChosen (boundId, after->name);
    }
    else if (onKitEdited)
        onKitEdited (boundId);
    if (!missing.isEmpty())
        Virodad::ThemedDialog::showMessageWithDetails (
            "Drumkit Saved", "The drumkit was saved, but some samples could not be found and were not copied:",
            missing.joinIntoString ("\n"), this);
}
