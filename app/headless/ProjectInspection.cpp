/*
 * Prints a text summary of a project without building an engine or loading plug-ins.
 * inspectProject reads the document, makes one pass over all clips for the totals and the last
 * beat, then one over the tracks for a line each. A failed read goes to standard error with exit
 * code 1, before anything is printed to standard output.
 */
#include "app/headless/HeadlessRender.h"

#include "sync/ProjectDocumentRead.h"
#include "sync/StateStoreProjectPersistence.h"

#include <iostream>

namespace Virodad::HeadlessRender
{
namespace
{
using VirodadStore::ContentState;

// Accepts the shapes the notes may have: an array counts its items, an object counts its "notes"
// array, an object without one or any other value counts as 1, and a void value as 0.
int noteEventCount (const juce::var& notes)
{
    if (const auto* list = notes.getArray())
        return list->size();
    if (notes.isObject())
    {
        const auto inner = notes.getProperty ("notes", {});
        return inner.isArray() ? inner.size() : 1;
    }
    return notes.isVoid() ? 0 : 1;
}

juce::String kindName (ContentState::Type type)
{
    switch (type)
    {
    case ContentState::Type::Sample:
        return "sample";
    case ContentState::Type::Automation:
        return "automation";
    case ContentState::Type::Beats:
        return "beats";
    default:
        return "notes";
    }
}
} // namespace

int inspectProject (const CommandOptions& options)
{
    // The loader's own reading and checks, so inspect accepts exactly what a load accepts.
    const auto& file = options.projectFile;
    if (!file.existsAsFile())
    {
        std::cerr << "Project file does not exist: " << file.getFullPathName() << std::endl;
        return 1;
    }
    VirodadStore::ProjectDocument document;
    // Only the parse failure is reworded for the user; other messages are printed as the reader
    // gives them.
    if (const auto read = VirodadStore::StateStoreProjectPersistence::readProjectFile (file, nullptr, false, document);
        read.failed())
    {
        const auto message = read.getErrorMessage();
        std::cerr << (message == VirodadStore::projectJsonParseFailure ? juce::String ("Failed to parse project JSON.")
                                                                       : message)
                  << std::endl;
        return 1;
    }
    const auto& state = document.state;

    int notesClips = 0, sampleClips = 0, automationClips = 0, beatsClips = 0, noteEvents = 0;
    double endBeat = 0.0;
    for (const auto& [id, clip] : state.contents)
    {
        // The numbers are the enum's own values, so reordering ContentState::Type would shift
        // these counts, though not the names from kindName.
        switch ((int)clip.type)
        {
        case 0:
            ++notesClips;
            noteEvents += noteEventCount (clip.notesData);
            break;
        case 1:
            ++sampleClips;
            break;
        case 2:
            ++automationClips;
            break;
        case 3:
            ++beatsClips;
            break;
        default:
            break;
        }
        // Keeps the latest end, not a sum: clips over beats 0 to 16 and 8 to 12 give 16, which is
        // 8 seconds at a steady 120 BPM. With no clips it stays 0.
        endBeat = juce::jmax (endBeat, clip.startBeat + clip.lengthBeats);
    }
    const double seconds = state.project.buildTempoMap().beatToSeconds (endBeat);

    const auto title = state.projectTitle.isNotEmpty() ? state.projectTitle : file.getFileNameWithoutExtension();
    std::cout << "Project: " << file.getFullPathName() << "\n"
              << "Title: " << title << "\n"
              << "BPM: " << juce::String (state.project.bpm, 2) << "\n"
              << "Tracks: " << (int)state.tracks.size() << "\n"
              << "Contents: " << (int)state.contents.size() << " (" << notesClips << " notes, " << sampleClips
              << " samples, " << beatsClips << " beats, " << automationClips << " automation)\n"
              << "Note events: " << noteEvents << "\n"
              << "Estimated duration: " << juce::String (seconds, 2) << " seconds\n";

    for (const auto& track : state.tracks)
    {
        juce::StringArray kinds;
        // Ids without a stored clip are skipped, so the count printed is of clips found.
        for (const auto id : track.contentIds)
            if (const auto* clip = state.findContent (id))
                kinds.add (kindName (clip->type));
        std::cout << "  [" << track.index << "] " << track.name << " - " << kinds.size() << " clip(s)";
        if (!kinds.isEmpty())
            std::cout << " [" << kinds.joinIntoString (",") << "]";
        std::cout << "\n";
    }
    std::cout << std::flush;
    return 0;
}
} // namespace Virodad::HeadlessRender
