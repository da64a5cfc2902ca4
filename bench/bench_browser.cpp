// Opening the Samples folder when it holds 20,000 files: listing, sorting,
// the search filter and one row per file (target: under 150 ms), and one
// frame of that tree painted at the browser's size (target: under 4 ms).
// The same for a cloud folder of 20,000 samples with their waveforms.
// The search over 20,000 samples in 400 folders: the first search (nothing
// listed yet, target under 250 ms), a keystroke and the starred-only rebuild
// (under 40 ms each); 500 track presets listed (under 10 ms).
#include "browser/BrowserPanel.h"
#include "browser/CloudSamplesModel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Made once for the run; the files are empty (the tree lists names only).
const juce::File& samplesFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_browser_samples");
        if (f.getNumberOfChildFiles (juce::File::findFiles) < 20000)
        {
            f.createDirectory();
            for (int i = 0; i < 20000; ++i)
                f.getChildFile ("Sample " + juce::String (i).paddedLeft ('0', 5) + (i % 3 == 0 ? " Kick.wav" : " Pad.wav"))
                    .create();
        }
        return f;
    }();
    return folder;
}

juce::TreeViewItem* samplesRoot (BrowserPanel& panel)
{
    auto* root = panel.getTree().getRootItem();
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        if (root->getSubItem (i)->getUniqueName() == "samples-root")
            return root->getSubItem (i);
    return nullptr;
}
} // namespace

static void BM_OpenSamplesFolderOf20000 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrowserPanel panel;
    panel.setSize (260, 900);
    panel.setUserSamplesFolder (samplesFolder());
    const bool filtered = state.range (0) != 0;
    if (filtered)
    {
        panel.getSearchBox().setText ("kick", false);
        panel.getSearchBox().onTextChange();
    }
    for (auto _ : state)
    {
        panel.clearFolderListingCache();
        panel.rebuildTree();
        auto* samples = samplesRoot (panel);
        samples->setOpen (true);
        benchmark::DoNotOptimize (samples->getNumSubItems());
        samples->setOpen (false);
    }
}
BENCHMARK (BM_OpenSamplesFolderOf20000)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

namespace
{
// 400 folders of 50 empty files each, made once for the run.
const juce::File& foldersOfSamples()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_browser_folders");
        if (!f.getChildFile ("Folder 399").getChildFile ("Hit 49 Snare.wav").existsAsFile())
            for (int d = 0; d < 400; ++d)
            {
                const auto sub = f.getChildFile ("Folder " + juce::String (d));
                sub.createDirectory();
                for (int i = 0; i < 50; ++i)
                    sub.getChildFile ("Hit " + juce::String (i) + (i % 7 == 0 ? " Kick.wav" : " Snare.wav")).create();
            }
        return f;
    }();
    return folder;
}

void typeSearch (BrowserPanel& panel, const juce::String& text)
{
    panel.getSearchBox().setText (text, false);
    panel.getSearchBox().onTextChange();
}

// What the search's debounced rebuild does: the tree again, every root open.
int searchRebuild (BrowserPanel& panel)
{
    panel.rebuildTree();
    if (auto* root = panel.getTree().getRootItem(); root != nullptr && panel.getSearchText().isNotEmpty())
        for (int i = 0; i < root->getNumSubItems(); ++i)
            root->getSubItem (i)->setOpen (true);
    return panel.getTree().getNumRowsInTree();
}

} // namespace

// Arg 0: the first search (the listing cache emptied each time); 1: the next
// keystroke; 2: the starred-only switch with a starred folder.
static void BM_SearchSamplesInFourHundredFolders (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrowserPanel panel;
    panel.setSize (260, 900);
    panel.setUserSamplesFolder (foldersOfSamples());
    panel.rebuildTree();
    const int kind = (int)state.range (0);
    if (kind == 2)
    {
        panel.setStarredKeys ({"star:sample-folder:" + foldersOfSamples().getChildFile ("Folder 123").getFullPathName()});
        typeSearch (panel, "kick");
        searchRebuild (panel);
    }
    int step = 0;
    for (auto _ : state)
    {
        if (kind == 0)
        {
            state.PauseTiming();
            typeSearch (panel, {});
            searchRebuild (panel);
            panel.clearFolderListingCache();
            state.ResumeTiming();
            typeSearch (panel, "kick");
        }
        else if (kind == 1)
            typeSearch (panel, step++ % 2 == 0 ? "kic" : "kick");
        else
            panel.setStarredOnly (step++ % 2 == 0);
        benchmark::DoNotOptimize (searchRebuild (panel));
    }
    state.counters["rows"] = searchRebuild (panel);
}
BENCHMARK (BM_SearchSamplesInFourHundredFolders)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// 500 track presets in ten categories, listed as the browser lists them.
static void BM_ListFiveHundredTrackPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_browser_presets");
    const auto user = root.getChildFile ("user");
    if (!user.getChildFile ("Category 9").getChildFile ("Preset 499.json").existsAsFile())
        for (int i = 0; i < 500; ++i)
        {
            const auto folder = user.getChildFile ("Category " + juce::String (i % 10));
            folder.createDirectory();
            folder.getChildFile ("Preset " + juce::String (i) + ".json")
                .replaceWithText (R"({"name": "Preset )" + juce::String (i) + R"(", "tracks": []})");
        }
    BrowserPanel panel;
    panel.setTrackPresetFolders (root.getChildFile ("factory"), user);
    for (auto _ : state)
        benchmark::DoNotOptimize (panel.listTrackPresets().size());
    state.counters["presets"] = (double)panel.listTrackPresets().size();
}
BENCHMARK (BM_ListFiveHundredTrackPresets)->Unit (benchmark::kMillisecond);

static void BM_PaintSamplesTreeFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrowserPanel panel;
    panel.setSize (260, 900);
    panel.setUserSamplesFolder (samplesFolder());
    panel.rebuildTree();
    samplesRoot (panel)->setOpen (true);
    juce::Image image (juce::Image::ARGB, 260, 900, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_PaintSamplesTreeFrame)->Unit (benchmark::kMillisecond);

namespace
{
// A cloud library of 20,000 samples in one folder below a card with metadata.
void fillCloudLibrary (Virodad::Browser::CloudSamplesModel& model)
{
    model.status.clear();
    model.files.clear();
    for (int i = 0; i < 20000; ++i)
    {
        Virodad::Browser::CloudSampleEntry e;
        e.key = "Library/Sample " + juce::String ((i * 7919) % 20000).paddedLeft ('0', 5) + (i % 3 == 0 ? " Kick.wav" : " Pad.wav");
        e.size = 176444;
        for (int p = 0; p < 80; ++p)
            e.waveform.push_back ((juce::uint8) ((p * 37 + i) % 256));
        model.files.push_back (std::move (e));
    }
    auto& info = model.folders["Library/"];
    info.description = "Twenty thousand samples";
    info.tags = {"drums", "pads"};
    info.previewAudioFiles = {"Sample 00000 Kick.wav"};
}

juce::TreeViewItem* cloudFolder (BrowserPanel& panel)
{
    auto* root = panel.getTree().getRootItem();
    return root != nullptr && root->getNumSubItems() > 0 ? root->getSubItem (0) : nullptr;
}
} // namespace

static void BM_OpenCloudFolderOf20000 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrowserPanel panel;
    panel.setSize (260, 900);
    panel.setMode (BrowserPanel::Cloud); // without a service address: the hint, no request
    fillCloudLibrary (*panel.getCloudSamplesModel());
    if (state.range (0) != 0)
    {
        panel.getSearchBox().setText ("kick", false);
        panel.getSearchBox().onTextChange();
    }
    for (auto _ : state)
    {
        panel.rebuildTree();
        auto* folder = cloudFolder (panel);
        folder->setOpen (true);
        benchmark::DoNotOptimize (folder->getNumSubItems());
        folder->setOpen (false);
    }
}
BENCHMARK (BM_OpenCloudFolderOf20000)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

static void BM_PaintCloudTreeFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrowserPanel panel;
    panel.setSize (260, 900);
    panel.setMode (BrowserPanel::Cloud); // without a service address: the hint, no request
    fillCloudLibrary (*panel.getCloudSamplesModel());
    panel.rebuildTree();
    cloudFolder (panel)->setOpen (true);
    juce::Image image (juce::Image::ARGB, 260, 900, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_PaintCloudTreeFrame)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
