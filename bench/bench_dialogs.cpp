// The preferences window opened and painted on its first page (target under
// 150 ms), a page switch painted (under 30 ms), and the markdown view laying
// out a 200 KB document (under 60 ms).

#include "dialogs/MarkdownDocumentDialog.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "theme/ThemeFileWatcher.h"

#include <benchmark/benchmark.h>

namespace
{
// Drives the dialogs without showing them: paint draws a component and its children straight into
// an image, so no window or message loop is needed and the whole cost falls inside the timed call.
// The first benchmark builds and destroys a dialog on each pass, the second keeps one dialog and
// changes its page, and the third asks a view for its height without painting.
void paint (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

juce::String longDocument (int bytes)
{
    juce::String text;
    // Stops at the first whole section that reaches the size, so the text may run slightly over.
    // Measuring it on every turn is slow, but this happens before the timing starts.
    for (int i = 0; text.getNumBytesAsUTF8() < (size_t) bytes; ++i)
        text << "## Section " << i << "\n\nA paragraph with **bold** words, `code` and a [link](https://example.org/" << i
             << ") that wraps over the width of the view, as the manual's paragraphs do.\n\n- a bullet\n- another\n\n"
             << "| Key | Does |\n|---|---|\n| F" << i % 12 << " | something |\n\n";
    return text;
}
} // namespace

static void BM_PreferencesOpenOnFirstPage (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ThemeFileWatcher watcher;
    juce::Image image (juce::Image::ARGB, PreferencesDialog::width, PreferencesDialog::height, true);
    for (auto _ : state)
    {
        PreferencesDialog dialog (watcher, {});
        paint (dialog, image);
    }
}
BENCHMARK (BM_PreferencesOpenOnFirstPage)->Unit (benchmark::kMillisecond);

static void BM_PreferencesPageSwitch (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ThemeFileWatcher watcher;
    PreferencesDialog dialog (watcher, {});
    juce::Image image (juce::Image::ARGB, PreferencesDialog::width, PreferencesDialog::height, true);
    // Neighbours in this cycle differ, including the step from the last back to the first, so from
    // the second pass on the dialog is always asked for another page.
    const char* pages[]{"theme", "arrangementInteraction", "pianoRollInteraction", "remoteBrowserUi"};
    int i = 0;
    for (auto _ : state)
    {
        dialog.selectPage (pages[i++ % 4]);
        paint (dialog, image);
    }
}
BENCHMARK (BM_PreferencesPageSwitch)->Unit (benchmark::kMillisecond);

static void BM_MarkdownLayout200KB (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto text = longDocument (200 * 1024);
    Virodad::MarkdownDocumentDialogContent::MarkdownView view;
    for (auto _ : state)
    {
        // The text is set anew on each pass, so the measured time includes taking in the markdown
        // as well as finding its height at 640 pixels.
        view.setMarkdown (text);
        benchmark::DoNotOptimize (view.getHeightForWidth (640));
    }
}
BENCHMARK (BM_MarkdownLayout200KB)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
