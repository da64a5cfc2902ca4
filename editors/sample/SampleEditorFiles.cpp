// The sample editor's file menu and the audio files dropped on it or opened
// for the shown clip; what is written is SampleEditorExport's.
#include "editors/sample/SampleEditorContainer.h"

#include "engine/TrackContent.h"

namespace Virodad
{
namespace
{
bool isAudioFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
}
} // namespace

juce::PopupMenu SampleEditorContainer::makeFileMenu()
{
    const bool clip = getShownClip() != nullptr;
    const bool selection = clip && hasValidSelection();
    juce::PopupMenu menu;
    menu.addItem (1, "Open...", getShownClip (false) != nullptr);
    menu.addItem (2, "Save...", clip);
    menu.addItem (3, "Save selection...", selection);
    menu.addItem (4, "Export...", clip);
    menu.addItem (5, "Export selection...", selection);
    if (onClearRequested)
        menu.addItem (6, "New (clear)");
    return menu;
}

void SampleEditorContainer::handleFileMenu (int item)
{
    switch (item)
    {
    case 1: openAudioFile(); break;
    case 2: saveSample(); break;
    case 3: saveSelection(); break;
    case 4: exportClip(); break;
    case 5: exportSelection(); break;
    case 6:
        if (onClearRequested)
            onClearRequested();
        break;
    default: break;
    }
}

juce::File SampleEditorContainer::resolveSamplePath (const juce::File& fallback)
{
    const auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    if (samplePathResolver == nullptr || clip == nullptr || clip->sampleFilePath.isEmpty()
        || !juce::File::isAbsolutePath (clip->sampleFilePath))
        return fallback;
    const auto resolved = samplePathResolver (juce::File (clip->sampleFilePath));
    return resolved != juce::File() ? resolved : fallback;
}

void SampleEditorContainer::openAudioFile()
{
    if (getShownClip (false) == nullptr || !chooseFileToOpen)
        return;
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    const auto shown = contentId;
    chooseFileToOpen (resolveSamplePath (lastFolder), [self, shown] (const juce::File& file)
    {
        // Loaded only into the clip the chooser was opened for.
        if (auto* editor = self.getComponent(); editor != nullptr && editor->contentId == shown && isAudioFile (file)
                                                && editor->onAudioFileDropped)
            editor->onAudioFileDropped (shown, file);
    });
}

bool SampleEditorContainer::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (getShownClip (false) == nullptr || !onAudioFileDropped)
        return false;
    for (const auto& path : files)
        if (isAudioFile (juce::File (path)))
            return true;
    return false;
}

void SampleEditorContainer::filesDropped (const juce::StringArray& files, int, int)
{
    if (getShownClip (false) == nullptr || !onAudioFileDropped)
        return;
    for (const auto& path : files)
        if (const juce::File file (path); isAudioFile (file))
        {
            onAudioFileDropped (contentId, file);
            return; // one clip takes one file
        }
}
} // namespace Virodad
