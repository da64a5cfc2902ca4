// Drops from the browser and the desktop: handed to the drop controller or
// the shell with their fields unchanged.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "browser/BrowserDropController.h"

namespace Virodad
{
using namespace Arrangement;

namespace
{
// Gives the call the drop controller by reference, so the handler bodies below need no null check
// of their own. The call runs at once, before toDrop returns, which is why the handlers' lambdas
// can capture the intent by reference.
template <typename Fn>
void toDrop (ArrangementPresenter& p, Fn&& call)
{
    // The controller is optional; without one the drop is ignored and the call is never made.
    if (p.deps.browserDrop != nullptr)
        call (*p.deps.browserDrop);
}
} // namespace

// Defines the visitor's handler for one intent. The body is pasted into the lambda and may use two
// names from the macro: i for the intent and d for the controller. Commas in the body must sit
// inside parentheses, as in a normal call's argument list, or the preprocessor would read them as
// further macro arguments.
#define VIRODAD_DROP(Intent, body)                                                                                     \
    void ArrangementIntentVisitor::operator() (const Intent& i) const                                                  \
    {                                                                                                                  \
        toDrop (p, [&] (BrowserDropController& d) { body; });                                                          \
    }
// Defines a handler that calls an optional shell service directly, without the drop controller.
// The service name is pasted after p.deps. twice, once to test it and once to call it, so it must
// be a member that converts to bool. SampleDropRejectedIntent, for example, tests
// p.deps.flashSampleDropRejected and then calls it with i.filePath and i.position. The arguments
// are variadic because the services take different numbers of them.
#define VIRODAD_SERVICE(Intent, service, ...)                                                                          \
    void ArrangementIntentVisitor::operator() (const Intent& i) const                                                  \
    {                                                                                                                  \
        if (p.deps.service)                                                                                            \
            p.deps.service (__VA_ARGS__);                                                                              \
    }

// Each entry defines one overload, so an intent may be listed only once across both macros.
// Argument order follows the receiving method and varies between entries: inserting an instrument
// track puts insertIndex before uid, while inserting a sample track ends with insertIndex. Local
// samples travel as a file path, cloud samples as a key with a name. The two effect entries also
// pass a fixed -1, which does not come from the intent. No entry opens a transaction or queues a
// crossfade, unlike the clip moves.
VIRODAD_DROP (DropSampleOnTrackIntent, d.handleSampleDrop (i.trackIndex, i.filePath, i.beat))
VIRODAD_DROP (DropSampleOnClipIntent, d.handleSampleDropOnContent (i.trackIndex, i.contentId, i.filePath))
VIRODAD_DROP (DropSampleOnAudioTrackIntent, d.handleSampleDropOnTrack (i.trackIndex, i.filePath, i.name))
VIRODAD_DROP (DropSampleOnInstrumentIntent, d.handleSampleDropOnInstrument (i.trackIndex, i.filePath, i.name))
VIRODAD_DROP (DropSampleAsTrackIntent, d.handleSampleDropToNewTrack (i.filePath, i.name))
VIRODAD_DROP (DropSampleAsSamplerTrackIntent, d.handleSampleDropToNewSamplerTrack (i.filePath, i.name))
VIRODAD_DROP (InsertTrackWithSampleIntent, d.handleSampleDropToInsertedTrack (i.filePath, i.name, i.insertIndex))
VIRODAD_DROP (DropSampleToNewTrackAtBeatIntent, d.handleSampleDropToNewTrackAtBeat (i.filePath, i.beat))
VIRODAD_DROP (DropCloudSampleOnTrackIntent, d.handleCloudSampleDrop (i.trackIndex, i.key, i.name))
VIRODAD_DROP (DropCloudSampleAtBeatIntent, d.handleCloudSampleDropAtBeat (i.trackIndex, i.key, i.name, i.beat))
VIRODAD_DROP (DropCloudSampleOnClipIntent, d.handleCloudSampleDropOnContent (i.trackIndex, i.contentId, i.key, i.name))
VIRODAD_DROP (DropCloudSampleOnInstrumentIntent, d.handleCloudSampleDropOnInstrument (i.trackIndex, i.key, i.name))
VIRODAD_DROP (DropCloudSampleAsTrackIntent, d.handleCloudSampleDropToNewTrack (i.key, i.name))
VIRODAD_DROP (DropCloudSampleAsSamplerTrackIntent, d.handleCloudSampleDropToNewSamplerTrack (i.key, i.name))
VIRODAD_DROP (InsertTrackWithCloudSampleIntent, d.handleCloudSampleDropToInsertedTrack (i.key, i.name, i.insertIndex))
VIRODAD_DROP (DropMidiFileOnTrackIntent, d.handleMidiDrop (i.trackIndex, i.filePath, i.beat))
VIRODAD_DROP (DropMidiFilesAsTracksIntent, d.handleMidiDropToNewTracks (i.filePaths, i.beat))
VIRODAD_DROP (DropHarmonyChordClipIntent, d.createChordClip (i.trackIndex, i.notes, i.lengthBeats, i.name, i.beat))
VIRODAD_DROP (DropEffectOnTrackIntent, d.handleEffectDrop (i.trackIndex, i.path, i.name, -1, i.uid))
VIRODAD_DROP (DropMidiEffectOnTrackIntent, d.handleMidiEffectDrop (i.trackIndex, i.path, -1, i.uid))
VIRODAD_DROP (DropInstrumentOnTrackIntent, d.handleInstrumentDrop (i.trackIndex, i.path, i.presetIndex, i.presetName, i.uid))
VIRODAD_DROP (DropInstrumentAsTrackIntent,
              d.handleInstrumentDropToNewTrack (i.path, i.name, i.presetIndex, i.presetName, i.uid))
VIRODAD_DROP (InsertTrackWithInstrumentIntent,
              d.handleInstrumentDropToInsertedTrack (i.path, i.name, i.presetIndex, i.presetName, i.insertIndex, i.uid))

VIRODAD_SERVICE (DropSampleFilesAsTracksIntent, addSampleFilesAsTracks, i.files, i.beat)
VIRODAD_SERVICE (SampleDropRejectedIntent, flashSampleDropRejected, i.filePath, i.position)
VIRODAD_SERVICE (DropClipFileOnTrackIntent, importClipFileOnTrack, i.trackIndex, i.file, i.beat)
VIRODAD_SERVICE (DropClipPathOnTrackIntent, importClipPathOnTrack, i.trackIndex, i.filePath, i.name, i.beat)
VIRODAD_SERVICE (DropClipFileAsTrackIntent, createTrackFromClipFile, i.file, i.beat)
VIRODAD_SERVICE (MoveProjectClipToTrackIntent, moveClipToTrackById, i.contentId, i.trackIndex, i.beat)
VIRODAD_SERVICE (PlaceRecorderTakeIntent, placeRecorderTake, i.takeId, i.trackIndex, i.beat, i.excerptStart, i.excerptEnd)
VIRODAD_SERVICE (DropGeneratedMidiClipIntent, importMidiNotes, i.trackIndex, i.beat, i.name, i.noteData, i.lengthBeats)
VIRODAD_SERVICE (AddOrSelectTrackIntent, addOrSelectTrack, i.trackId, i.name, i.trackType)
VIRODAD_SERVICE (InstrumentDropRejectedIntent, flashInstrumentDropRejected, i.name, i.position)

#undef VIRODAD_DROP
#undef VIRODAD_SERVICE
} // namespace Virodad
