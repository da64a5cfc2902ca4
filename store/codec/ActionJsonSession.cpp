// Payloads of the selection, transport, view, clipboard, project and history kinds.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

// Kinds without fields, and the two whose local path never leaves this machine.
#define VIRODAD_EMPTY_PAYLOAD(Record)                                                                                  \
    void writePayload (const Record&, PayloadWriter&) {}                                                               \
    void readPayload (const juce::var&, Record&) {}

// Each use expands to a writer that adds nothing and a reader that leaves the record as it was
// handed in. A field added to one of these kinds would therefore be dropped without an error until
// the kind gets its own pair of functions.
VIRODAD_EMPTY_PAYLOAD (SelectAllContentsAction)
VIRODAD_EMPTY_PAYLOAD (DeselectAllAction)
VIRODAD_EMPTY_PAYLOAD (PlayAction)
VIRODAD_EMPTY_PAYLOAD (PauseAction)
VIRODAD_EMPTY_PAYLOAD (StartRecordingAction)
VIRODAD_EMPTY_PAYLOAD (StopRecordingAction)
VIRODAD_EMPTY_PAYLOAD (CopySelectionAction)
VIRODAD_EMPTY_PAYLOAD (CutSelectionAction)
VIRODAD_EMPTY_PAYLOAD (SaveProjectAction)
VIRODAD_EMPTY_PAYLOAD (SetProjectPathAction)
VIRODAD_EMPTY_PAYLOAD (PluginRescanCompleteAction)
VIRODAD_EMPTY_PAYLOAD (UndoAction)
VIRODAD_EMPTY_PAYLOAD (RedoAction)
#undef VIRODAD_EMPTY_PAYLOAD

// {"mode", "contentId"}.
#define VIRODAD_MODE_PAYLOAD(Record)                                                                                   \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("mode", record.mode).set ("contentId", record.contentId);                                             \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.mode = readJsonInt (in, "mode", 0);                                                                     \
        record.contentId = readJsonInt64 (in, "contentId", 0);                                                         \
    }

VIRODAD_MODE_PAYLOAD (SetPreviewModeAction)
VIRODAD_MODE_PAYLOAD (SetEditorModeAction)
#undef VIRODAD_MODE_PAYLOAD

void writePayload (const SelectContentAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId).set ("addToSelection", record.addToSelection);
}

// Writer and reader share nothing but the spelling of the keys. A key renamed on one side still
// compiles, and the reader then falls back to 0 or false.
void readPayload (const juce::var& in, SelectContentAction& record)
{
    record.contentId = readJsonInt64 (in, "contentId", 0);
    // Without the key the flag reads as false, so a payload has to ask for adding explicitly.
    record.addToSelection = readJsonBool (in, "addToSelection", false);
}

void writePayload (const SelectContentsAction& record, PayloadWriter& out)
{
    out.set ("contentIds", appendedList (record.contentIds));
}

void readPayload (const juce::var& in, SelectContentsAction& record)
{
    // Ids go through the 64-bit list reader, like the single contentId. An id such as 5000000000
    // does not fit the 32-bit int used for track indices.
    record.contentIds = int64ListFromVar (jsonProperty (in, "contentIds"));
}

void writePayload (const SelectTrackAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("addToSelection", record.addToSelection);
}

void readPayload (const juce::var& in, SelectTrackAction& record)
{
    // The fallback 0 is also an ordinary index, so the reader cannot tell an absent key from index
    // 0. That is why the writer sets the key unconditionally.
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.addToSelection = readJsonBool (in, "addToSelection", false);
}

void writePayload (const SelectTracksAction& record, PayloadWriter& out)
{
    out.set ("primaryTrackIndex", record.primaryTrackIndex);
    out.set ("selectedTrackIndices", appendedList (record.selectedTrackIndices));
}

void readPayload (const juce::var& in, SelectTracksAction& record)
{
    // The primary index and the list are read independently. Nothing here requires the primary
    // index to appear in the list.
    record.primaryTrackIndex = readJsonInt (in, "primaryTrackIndex", 0);
    record.selectedTrackIndices = intListFromVar (jsonProperty (in, "selectedTrackIndices"));
}

void writePayload (const StopAction& record, PayloadWriter& out)
{
    // Below 0 the transport returns to where playback started; a missing key reads as -1.
    if (record.positionBeats >= 0.0)
        out.set ("positionBeats", record.positionBeats);
}

void readPayload (const juce::var& in, StopAction& record)
{
    // The fallback has to stay below 0 to match the writer. A position of 0.0 passes the writer's
    // test and comes back as 0.0, while -3.5 is left out and comes back as -1.0, so just the sign
    // of a negative value survives.
    record.positionBeats = readJsonDouble (in, "positionBeats", -1.0);
}

void writePayload (const SetPlayheadPositionAction& record, PayloadWriter& out)
{
    // Unlike the stop position, this one is written whatever its sign, because no value here means
    // "not given".
    out.set ("positionBeats", record.positionBeats);
}

void readPayload (const juce::var& in, SetPlayheadPositionAction& record)
{
    record.positionBeats = readJsonDouble (in, "positionBeats", 0.0);
}

void writePayload (const SetZoomAction& record, PayloadWriter& out)
{
    out.set ("beatsPerPixel", record.beatsPerPixel);
}

void readPayload (const juce::var& in, SetZoomAction& record)
{
    // Falls back to 1.0 rather than 0, since at 0 beats per pixel a view of any width would span
    // no time.
    record.beatsPerPixel = readJsonDouble (in, "beatsPerPixel", 1.0);
}

void writePayload (const SetScrollPositionAction& record, PayloadWriter& out)
{
    out.set ("positionBeats", record.positionBeats);
}

void readPayload (const juce::var& in, SetScrollPositionAction& record)
{
    record.positionBeats = readJsonDouble (in, "positionBeats", 0.0);
}

void writePayload (const SetGridSnapAction& record, PayloadWriter& out)
{
    out.set ("snapBeats", record.snapBeats);
}

void readPayload (const juce::var& in, SetGridSnapAction& record)
{
    // The 4.0 applies when the key is absent. A snapBeats of 0 in the document is read as 0 and
    // not replaced.
    record.snapBeats = readJsonDouble (in, "snapBeats", 4.0);
}

void writePayload (const PasteAction& record, PayloadWriter& out)
{
    // The payload says where and how to paste, but does not contain the contents to be pasted.
    out.set ("atBeat", record.atBeat).set ("trackIndex", record.trackIndex).set ("asAlias", record.asAlias);
}

void readPayload (const juce::var& in, PasteAction& record)
{
    record.atBeat = readJsonDouble (in, "atBeat", 0.0);
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.asAlias = readJsonBool (in, "asAlias", false);
}

void writePayload (const NewProjectAction& record, PayloadWriter& out)
{
    out.set ("numTracks", record.numTracks);
}

void readPayload (const juce::var& in, NewProjectAction& record)
{
    // An absent count reads as 8, while an explicit 0 stays 0.
    record.numTracks = readJsonInt (in, "numTracks", 8);
}

void writePayload (const LoadProjectAction& record, PayloadWriter& out)
{
    // Here the path is part of the payload, unlike the path kinds in the empty list above.
    out.set ("filePath", record.filePath);
}

void readPayload (const juce::var& in, LoadProjectAction& record)
{
    record.filePath = readJsonString (in, "filePath", {});
}

// The texts travel: the reducer replaces all four, so without them a peer or a
// replay would wipe the project info. A document without them still clears it.
void writePayload (const SetProjectMetadataAction& record, PayloadWriter& out)
{
    // Written with set and not setIfNotEmpty, so a text the user cleared appears in the document
    // as an empty string.
    out.set ("projectTitle", record.projectTitle).set ("comment", record.comment);
    out.set ("author", record.author).set ("genre", record.genre);
}

void readPayload (const juce::var& in, SetProjectMetadataAction& record)
{
    // Each text falls back on its own. A document with just "author" gives that author and three
    // empty texts, which then replace the current ones.
    record.projectTitle = readJsonString (in, "projectTitle", {});
    record.comment = readJsonString (in, "comment", {});
    record.author = readJsonString (in, "author", {});
    record.genre = readJsonString (in, "genre", {});
}
} // namespace VirodadStore::ActionJson
