/*
 * Creates the editor component for a hosted processor: the plug-in's own where it supplies one,
 * otherwise the generic rows in the shared dialog look, at a size with a lower limit.
 */
#include "widgets/GenericPluginEditor.h"

#include "Common/CrashBreadcrumbs.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace Virodad
{
GenericPluginEditor::GenericPluginEditor (juce::AudioProcessor& processor) : juce::GenericAudioProcessorEditor (processor) {}

GenericPluginEditor::~GenericPluginEditor()
{
    // The dialog look is shared and not owned here, so it is detached before the base class tears
    // down.
    setLookAndFeel (nullptr);
}

void GenericPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().browser.background);
}

GenericPluginEditor* createGenericEditor (juce::AudioProcessor& processor)
{
    auto* editor = new GenericPluginEditor (processor);
    editor->setLookAndFeel (&ThemedDialog::getLookAndFeel());
    // Raises each side separately: 200 x 400 becomes 340 x 400.
    editor->setSize (juce::jmax (editor->getWidth(), 340), juce::jmax (editor->getHeight(), 160));
    return editor;
}

EditorCreation createEditorFor (juce::AudioProcessor& processor)
{
    // Recorded before the plug-in's own code runs, so a crash inside it leaves the name behind.
    CrashReporter::addBreadcrumb ("plugin editor: " + processor.getName());
    if (auto* own = processor.createEditorIfNeeded())
        return {own, true};
    return {createGenericEditor (processor), false};
}

juce::AudioProcessorEditor* createEditor (juce::AudioProcessor& processor, bool preferPluginEditor)
{
    if (preferPluginEditor)
        return createEditorFor (processor).editor;
    CrashReporter::addBreadcrumb ("plugin editor: " + processor.getName());
    return createGenericEditor (processor);
}

bool hasEditorCached (juce::AudioProcessor& processor, bool& cache)
{
    if (cache)
        return true;
    cache = processor.hasEditor();
    return cache;
}
} // namespace Virodad
