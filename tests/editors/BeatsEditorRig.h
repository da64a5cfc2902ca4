/*
 * Builds a real kit folder on disk and binds a beats editor to it, so that tests can act on rows
 * that have names, files and notes. RowKit writes the samples and the kit description and loads
 * them into a kit list. EditorRig passes that list to an engine, binds engine and clip to the
 * editor, and logs the editor's reports as short texts in labels. Tests compare those labels and
 * the text from litSteps with what they expect after a row changes.
 */
#pragma once

#include "DrumSampleFiles.h"
#include "KitFolders.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

// A beats editor over a generated kit, as the shell binds them, for the row tests.
namespace EditorsTest
{
inline const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// A kit of named drums, each with its own sample, and a sample folder for new ones.
struct RowKit
{
    ScratchFolder scratch;
    std::vector<DrumKitEntry> kits;

    // The loop writes one sample per name and collects its JSON entry, with notes counting up from
    // 36. The description is written after the loop, and the folder is loaded last because both
    // must be on disk by then.
    explicit RowKit (juce::StringArray names)
    {
        const auto folder = scratch.root.getChildFile ("Kit");
        folder.createDirectory();
        juce::StringArray drums;
        for (int i = 0; i < names.size(); ++i)
        {
            const auto file = names[i].toLowerCase() + ".wav";
            writeSample (folder.getChildFile (file), clickSample (32, {{i, 1.0f}}));
            drums.add (R"({"name": ")" + names[i] + R"(", "file": ")" + file + R"(", "note": )" + juce::String (36 + i)
                       + "}");
        }
        folder.getChildFile ("drumkit.json")
            .replaceWithText (R"({"kitName": "Rows", "instruments": [)" + drums.joinIntoString (", ") + "]}");
        DrumkitLibrary::loadKitFolder (folder, kits);
    }

    juce::File sample (const juce::String& name)
    {
        auto file = scratch.root.getChildFile (name);
        writeSample (file, clickSample (32, {{3, 1.0f}}));
        return file;
    }
};

inline juce::StringArray rowNames (const KitBeatsEngine& engine)
{
    return engine.getRowNames();
}

// The editor over a generated kit and a 16-step clip, as the shell binds them.
struct EditorRig
{
    // Members are built in this order and destroyed in reverse, so the editor goes before the
    // clip, engine and kit files it uses.
    RowKit kit{{"Kick", "Snare", "Hat", "Tom"}};
    KitBeatsEngine engine;
    TrackContent clip;
    BeatsEditorContainer editor;
    std::vector<juce::String> labels;

    EditorRig()
    {
        engine.setKitList (kit.kits);
        engine.loadKit (0);
        clip.type = TrackContent::beatsKind;
        clip.beatsStepData->numSteps = 16;
        for (int r = 0; r < 4; ++r)
            clip.beatsStepData->steps[r][r] = true; // row r lit on step r
        editor.setSize (1100, 400);
        editor.setContentLookup ([this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
        editor.setEngine (&engine);
        editor.bindContent (&clip);
        // The cell text is cut to four rows of 16 cells and the 3 separators between them, 67
        // characters. A report for another clip is marked as stray.
        editor.onPatternChangedWithLabel = [this] (juce::int64 id, const juce::String& label, int, const juce::String& steps,
                                                   const juce::String&, const juce::String&)
        { labels.push_back ((id == clip.uniqueId ? label : "stray") + " " + steps.substring (0, 16 * 4 + 3)); };
        editor.onKitEdited = [this] (juce::int64) { labels.push_back ("kit edited"); };
    }

    // Gives the last lit step of each of five rows, or -1 for none. The rig starts as
    // "0,1,2,3,-1", so a moved row shows as a moved number, and the fifth place shows a row added
    // after the four.
    juce::String litSteps() const
    {
        juce::String s;
        for (int r = 0; r < 5; ++r)
        {
            int lit = -1;
            for (int j = 0; j < 16; ++j)
                if (clip.beatsStepData->steps[r][j])
                    lit = j;
            s << (r > 0 ? "," : "") << lit;
        }
        return s;
    }

    // Runs the message loop for 10 ms so that posted messages are handled before the test goes on.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); }
};
} // namespace EditorsTest
