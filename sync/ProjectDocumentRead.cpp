/*
 * Reads a project file's text into a ProjectDocument in steps that depend on each other. The text
 * is parsed and its version checked before `out` is touched, so a failure leaves `out` as it was.
 * Paths are rewritten in the JSON tree before the state is built from it, which gives both the
 * same paths. The plug-in section is then keyed by track position, and the counts at the end look
 * it up by those keys.
 */
#include "sync/ProjectDocumentRead.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "Common/JsonTextReader.h"
#include "store/json/ProjectJson.h"
#include "sync/ProjectPaths.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace VirodadStore
{
namespace
{
// Elements that are not objects are left out, so an array of two objects and a null counts 2.
// Anything but an array counts 0.
int countObjects (const juce::var& array)
{
    int n = 0;
    if (auto* a = array.getArray())
        for (const auto& e : *a)
            n += e.getDynamicObject() != nullptr ? 1 : 0;
    return n;
}

// The saved plug-in states are keyed by the file's "index" of their track.
// The store takes a track's position as its index, so where the file's
// indices are the positions in another order the keys follow their tracks;
// indices that repeat or leave gaps name no track for sure and stay as read.
juce::var pluginStatesByPosition (const juce::var& root, const juce::var& plugins)
{
    auto* object = plugins.getDynamicObject();
    const auto* tracks = root["tracks"].getArray();
    if (object == nullptr || tracks == nullptr)
        return plugins;

    const auto count = tracks->size();
    std::vector<int> stored;
    std::vector<bool> seen ((size_t)count, false);
    bool reordered = false;
    for (int position = 0; position < count; ++position)
    {
        // A missing index reads as 0 and a negative one is raised to 0. Two tracks without an
        // index therefore count as a repeat, and the section is returned as read.
        const auto index = juce::jmax (0, Virodad::readJsonInt (tracks->getReference (position), "index", 0));
        // The range test must come first, as it guards the access to `seen`. When `count` indices
        // pass with no repeat, they cover 0 to count - 1, so gaps need no test of their own.
        if (index >= count || seen[(size_t)index])
            return plugins;
        seen[(size_t)index] = true;
        stored.push_back (index);
        reordered = reordered || index != position;
    }
    if (!reordered)
        return plugins;

    // A new object is filled because renaming keys in place could overwrite an entry not yet
    // moved. The old object is shared with `root`, whose own "plugins" section keeps the file's
    // keys.
    auto* moved = new juce::DynamicObject();
    // Names that are not plain numbers are carried over unchanged. Numeric keys survive only
    // through the loop below, so "7" is dropped when there are three tracks.
    for (const auto& property : object->getProperties())
        if (!property.name.toString().containsOnly ("0123456789"))
            moved->setProperty (property.name, property.value);
    for (int position = 0; position < count; ++position)
    {
        // With stored indices 2, 0, 1 the entry "2" moves to key "0", "0" to "1" and "1" to "2". A
        // track without a saved entry gets no key.
        const juce::Identifier key {juce::String (stored[(size_t)position])};
        if (object->hasProperty (key))
            moved->setProperty (juce::String (position), object->getProperty (key));
    }
    return juce::var (moved);
}
} // namespace

juce::Result readProjectDocument (const juce::String& text, const juce::File& file,
                                  ProjectPersistence::LoadIssueList* issues, bool applyLegacyTrackColors,
                                  ProjectDocument& out)
{
    juce::var root;
    // A parse that succeeds but yields nothing is a failure too. The parser's own message goes to
    // the log, and the caller gets the fixed text.
    if (const auto parsed = Virodad::readJsonText (text, root); parsed.failed() || root.isVoid())
    {
        Virodad::AppLog::write ("[ProjectLoad] parse failed: " + parsed.getErrorMessage());
        return juce::Result::fail (projectJsonParseFailure);
    }
    if (root.getDynamicObject() == nullptr || !root.hasProperty ("version"))
        return juce::Result::fail ("Invalid project file: Missing version.");

    const int version = Virodad::readJsonInt (root, "version", 1);
    if (version > currentProjectFileVersion)
        return juce::Result::fail ("This project uses file format version " + juce::String (version) +
                                   " but this software only supports up to version " +
                                   juce::String (currentProjectFileVersion) +
                                   ". Use 'Help -> Check for updates' to update your software.");

    // Must run before appStateFromVar, which copies the paths out of this tree into the state.
    rewriteProjectPaths (root, file, false, issues);

    const auto savedWith = Virodad::readJsonString (root, "appVersion", {});
    // A process without a JUCE application object has no version to compare, and the notice below
    // is then skipped.
    const auto running = juce::JUCEApplicationBase::getInstance() != nullptr
                             ? juce::JUCEApplicationBase::getInstance()->getApplicationVersion()
                             : juce::String();
    // The natural comparison reads digits as numbers, so 1.10 is newer than 1.9. A newer program
    // version adds an issue but does not stop the load.
    if (savedWith.isNotEmpty() && running.isNotEmpty() && savedWith.compareNatural (running, false) > 0)
        addLoadIssue (issues, "This file was saved with a newer version of this software (v" + savedWith + ").",
                      "Some features may not load correctly. Use 'Help -> Check for updates' to update.");

    auto& state = out.state;
    state = appStateFromVar (root);
    // A file's global tempo or signature may disagree with its first points;
    // the points are what the lanes show, so they are what plays.
    if (!state.project.tempoPoints.empty())
        state.project.installTempoPoints (state.project.tempoPoints);
    if (!state.project.meterPoints.empty())
        state.project.installMeterPoints (state.project.meterPoints);
    state.editorView.selectedContentIds.clear();
    for (auto& [id, clip] : state.contents)
        clip.selected = false;
    // With no track selected in the file, the first armed track becomes the selection. If none is
    // armed, the selection stays empty.
    if (state.editorView.selectedTrackIndices.empty())
        for (const auto& t : state.tracks)
            if (t.armed)
            {
                state.editorView.selectedTrackIndices.push_back (t.index);
                break;
            }

    // State and file tracks are paired by position, so the loop stops at the shorter list. A
    // colour the state already has is kept.
    if (applyLegacyTrackColors)
        if (const auto* fileTracks = root["tracks"].getArray())
            for (size_t i = 0; i < state.tracks.size() && (int)i < fileTracks->size(); ++i)
                if (state.tracks[i].customColor.isEmpty())
                    if (const auto colour = Virodad::readJsonString (fileTracks->getReference ((int)i), "color", {});
                        colour.isNotEmpty())
                        state.tracks[i].customColor = colour;

    // The plug-ins the file names, and those it saved a state for.
    out.plugins = pluginStatesByPosition (root, root["plugins"]);
    const bool hasPlugins = out.plugins.getDynamicObject() != nullptr;
    // The two counts need not agree, because saved MIDI effects count in savedPlugins but have no
    // part in namedPlugins. A track naming an instrument and one effect, with states saved for
    // both and for one MIDI effect, adds 2 and 3.
    out.namedPlugins = out.savedPlugins = 0;
    for (const auto& s : state.tracks)
    {
        out.namedPlugins += s.instrumentPluginPath.isNotEmpty() ? 1 : 0;
        for (const auto& e : s.effects)
            out.namedPlugins += e.pluginPath.isNotEmpty() ? 1 : 0;
        const auto key = juce::String (s.index);
        if (hasPlugins && out.plugins.hasProperty (key))
        {
            const auto entry = out.plugins[key.toRawUTF8()];
            // A saved instrument counts only while the track still names one. Saved effects are
            // counted by entry, without a look at the track's slots.
            out.savedPlugins += (entry.hasProperty ("instrument") && s.instrumentPluginPath.isNotEmpty()) ? 1 : 0;
            out.savedPlugins += countObjects (entry["effects"]) + countObjects (entry["midiEffects"]);
        }
    }
    // Moved last, because the tracks and plug-ins above are read from it. `out.plugins` holds its
    // own reference and is not affected.
    out.root = std::move (root);
    return juce::Result::ok();
}

} // namespace VirodadStore
