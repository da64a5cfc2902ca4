// The sample editor's file menu and the audio files dropped on it or opened
// for the shown clip; what is written is SampleEditorExport's.
#include "editors/sample/SampleEditorContainer.h"

#include "Common/AudioFormats.h"
#include "engine/TrackContent.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
namespace
{
// Looks at the name only, so it can answer during a drag without touching the disk.
bool hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;mp3;flac;aiff;ogg;aif");
}

bool isAudioFile (const juce::File& file)
{
    return file.existsAsFile() && hasAudioExtension (file);
}
} // namespace

// The common gate for opening, loading, dragging and dropping: a file needs a clip to go into,
// unless openingWithoutClip lets one be taken with none shown.
bool SampleEditorContainer::canTakeAFile() { return getShownClip (false) != nullptr || openingWithoutClip; }

// The item numbers are the contract with handleFileMenu and must change in both places. Items that
// need a clip or a selection are greyed out, while "New (clear)" is left out altogether when
// nobody listens for it.
juce::PopupMenu SampleEditorContainer::makeFileMenu()
{
    const bool clip = getShownClip() != nullptr;
    const bool selection = clip && hasValidSelection();
    juce::PopupMenu menu;
    if (onClearRequested)
        menu.addItem (6, "New (clear)", clip);
    menu.addItem (1, "Open...");
    menu.addSeparator();
    menu.addItem (2, "Save...", clip);
    menu.addItem (3, "Save selection...", selection);
    menu.addSeparator();
    menu.addItem (4, "Export...", clip);
    menu.addItem (5, "Export selection...", selection);
    return menu;
}

void SampleEditorContainer::showFileMenu()
{
    // The menu is asynchronous and may be answered after the editor is gone, so the callback goes
    // through a SafePointer.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    makeFileMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton), [self] (int item)
                                  {
                                      if (auto* editor = self.getComponent())
                                          editor->handleFileMenu (item);
                                  });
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
    // A menu dismissed without a choice reports 0 and ends here.
    default: break;
    }
}

// Finds where the shown clip's sample file lies, to give the choosers a starting point. The result
// can be a file and not a folder, so a caller that needs a folder has to check. The fallback comes
// back when there is no clip, no resolver, no absolute path or no answer from the resolver.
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
    if (!canTakeAFile() || !chooseFileToOpen)
        return;
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    // Remembered because another clip may be shown by the time a file is picked; the callback
    // compares it with contentId and drops the file on a mismatch.
    const auto shown = contentId;
    const auto start = lastFolder != juce::File() ? lastFolder
                                                  : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    chooseFileToOpen (resolveSamplePath (start), [self, shown] (const juce::File& file)
    {
        // Loaded only into the clip the chooser was opened for.
        if (auto* editor = self.getComponent(); editor != nullptr && editor->contentId == shown && file.existsAsFile())
            editor->loadAudioFile (file);
    });
}

// Checks a file's header and passes a replace request to the owner. The clip itself is not changed
// here, and each refusal goes to showNotice and ends the load.
void SampleEditorContainer::loadAudioFile (const juce::File& file)
{
    if (!canTakeAFile())
        return;
    const auto refuse = [this] (const juce::String& message)
    {
        if (showNotice)
            showNotice ("Load Error", message);
    };
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // Only the header is read here; the owner decodes the file.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return refuse ("Could not read audio file: " + file.getFileName()
                       + "\n\nSupported formats: WAV, MP3, FLAC, OGG, AIFF");
    // Written as a negated comparison so that a NaN rate is refused too. The duration further down
    // divides by this rate.
    if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || !(reader->sampleRate > 0.0))
        return refuse ("Invalid audio file format");
    if (enforceLengthLimit && reader->lengthInSamples > maxOpenedFrames)
        return refuse ("Audio file is too large (max 10 minutes)");
    if (!onReplaceSampleSource)
        return;
    SampleReplaceRequest request;
    request.contentId = contentId;
    request.sourceFile = file;
    request.sampleRate = reader->sampleRate;
    // Converted to double before dividing, so fractions of a second survive: 66150 frames at 44100
    // Hz give 1.5 s.
    request.durationSeconds = (double)reader->lengthInSamples / reader->sampleRate;
    request.name = file.getFileNameWithoutExtension();
    request.fromFile = true;
    onReplaceSampleSource (request);
}

// One usable name is enough to accept the drag: a list of "notes.txt" and "kick.wav" is welcome,
// and filesDropped later skips the text file. The absolute-path test comes first because
// juce::File expects a full path.
bool SampleEditorContainer::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (!canTakeAFile() || !onAudioFileDropped)
        return false;
    // The names decide here; the drop itself takes only a file that exists.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && hasAudioExtension (juce::File (path)))
            return true;
    return false;
}

void SampleEditorContainer::setDragHovering (bool hovering)
{
    // Repaints only when the state really changes, so repeated enter or exit calls cost nothing.
    if (dragHovering == hovering)
        return;
    dragHovering = hovering;
    repaint();
}

void SampleEditorContainer::fileDragEnter (const juce::StringArray&, int, int) { setDragHovering (true); }

void SampleEditorContainer::fileDragExit (const juce::StringArray&) { setDragHovering (false); }

// Accepts items dragged inside the application whose description has the type "browser_sample";
// itemDropped then reads the file from the same description's "path" property.
bool SampleEditorContainer::isInterestedInDragSource (const SourceDetails& details)
{
    return canTakeAFile() && onAudioFileDropped
           && details.description.getProperty ("type", {}).toString() == "browser_sample";
}

void SampleEditorContainer::itemDragEnter (const SourceDetails&) { setDragHovering (true); }

void SampleEditorContainer::itemDragExit (const SourceDetails&) { setDragHovering (false); }

void SampleEditorContainer::itemDropped (const SourceDetails& details)
{
    // Cleared before the checks, so that no early return can leave the hover state on.
    setDragHovering (false);
    // Asked again at the drop, since the clip or the listener may have gone since the drag began.
    if (!isInterestedInDragSource (details))
        return;
    const auto path = details.description.getProperty ("path", {}).toString();
    if (!juce::File::isAbsolutePath (path))
        return;
    if (const juce::File file (path); file.existsAsFile())
        onAudioFileDropped (contentId, file);
}

void SampleEditorContainer::filesDropped (const juce::StringArray& files, int, int)
{
    setDragHovering (false);
    if (!canTakeAFile() || !onAudioFileDropped)
        return;
    // The first existing audio file in the list's order wins. With "a.txt", "b.wav" and "c.wav"
    // dropped together, only "b.wav" is passed on.
    for (const auto& path : files)
        if (const juce::File file (path); isAudioFile (file))
        {
            onAudioFileDropped (contentId, file);
            return; // one clip takes one file
        }
}
} // namespace Virodad
