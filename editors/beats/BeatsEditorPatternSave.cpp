// The beats editor's save-pattern command: a name, a question before a
// pattern of the kit is overwritten, then the save into the kit's user
// pattern file. Message thread.

#include "editors/beats/BeatsEditorContainer.h"

#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"
#include "widgets/ThemedDialog.h"

void BeatsEditorContainer::handleSavePattern()
{
    if (checkBoundClip() == nullptr || !engineLive())
        return;
    // The text shown in the pattern list becomes the suggested name, so saving over the current
    // pattern needs no typing but still passes through the question.
    const auto chosen = patternList.getText();
    Virodad::ThemedDialog::showTextInput (
        "Save Pattern", "Enter a name for the pattern:", chosen.isNotEmpty() ? chosen : juce::String ("My Pattern"),
        [safe = juce::Component::SafePointer<BeatsEditorContainer> (this)] (const juce::String& name)
        {
            if (safe == nullptr || !safe->engineLive())
                return;
            // A new name is saved without a question; one the kit already has must be confirmed
            // first.
            if (!safe->engine->hasPattern (name))
            {
                safe->savePatternNamed (name);
                return;
            }
            // Asked once the name dialog has gone.
            juce::MessageManager::callAsync (
                [safe, name]
                {
                    if (safe == nullptr)
                        return;
                    Virodad::ThemedDialog::showOkCancelUnparented (
                        "Pattern Exists", name + "\n\nThis pattern already exists. Overwrite it?",
                        [safe, name] (bool overwrite)
                        {
                            // The engine is not tested here because savePatternNamed checks both
                            // the clip and the engine itself.
                            if (overwrite && safe != nullptr)
                                safe->savePatternNamed (name);
                        },
                        "Overwrite");
                });
        },
        this, "Save");
}

// Looks the clip up afresh, so after the dialogs it saves the grid of whichever clip is bound at
// that moment.
void BeatsEditorContainer::savePatternNamed (const juce::String& name)
{
    auto* clip = checkBoundClip();
    if (clip == nullptr || !engineLive())
        return;
    const auto result = engine->savePattern (name, *clip->beatsStepData);
    // Leaves before the list or the clip's pattern name is touched, so a failed save keeps both as
    // they were.
    if (!result.saved)
    {
        Virodad::ThemedDialog::showMessage ("Save Failed",
                                            "Could not save the pattern. Make sure the drumkit folder is writable.", this);
        return;
    }
    fillPatternList();
    const auto names = engine->getPatternNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (name))
        {
            // Selected silently, because the clip already holds this pattern and a notification
            // would act like a user's choice.
            patternList.setSelectedId (i + 1, juce::dontSendNotification);
            // The clip takes the engine's spelling, not the typed one: typing "groove" when the
            // list has "Groove" stores "Groove".
            clip->beatsStepData->patternName = names[i];
            break;
        }
    // A default-constructed File stands for nothing set aside. Otherwise the save still succeeded,
    // and the user learns where the unreadable file went.
    if (result.setAside != juce::File())
        Virodad::ThemedDialog::showMessage (
            "Pattern Saved",
            "The kit's pattern file could not be read, so it was kept as \"" + result.setAside.getFileName()
                + "\" and a new file was written with this pattern.",
            this);
}
