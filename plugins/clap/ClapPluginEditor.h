#pragma once

// A hosted CLAP plug-in's own editor: embedded in a native child window when
// the plug-in supports the "x11" window API embedded, otherwise floating in a
// window of its own. Keeps the plug-in's GUI size and the editor's in step
// (display scale, resize hints, adjust_size, set_size). Message thread only;
// the plug-in's resize and close requests are posted here.

#include "plugins/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Virodad
{
// Asked by a window that hosts an editor while the user drags its corner.
class HostedEditorSizeNegotiator
{
public:
    virtual ~HostedEditorSizeNegotiator() = default;
    virtual std::pair<int, int> negotiateEditorSize (int width, int height) = 0;
};
} // namespace Virodad

namespace Virodad::Clap
{
class ClapPluginInstance;

// A native child window for an embedded GUI.
class ClapNativeWindow
{
public:
    virtual ~ClapNativeWindow() = default;
    virtual juce::Component& getComponent() = 0;
    virtual const char* getApi() const = 0;
    virtual clap_xwnd getHandle() = 0;
    virtual bool isValid() = 0;
    virtual void updateBounds() = 0;
};

class ClapPluginEditor final : public juce::AudioProcessorEditor,
                               public HostedEditorSizeNegotiator,
                               private juce::AsyncUpdater
{
public:
    explicit ClapPluginEditor (ClapPluginInstance& instance);
    ~ClapPluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    std::pair<int, int> negotiateEditorSize (int width, int height) override;

    bool isEmbedded() const noexcept { return nativeWindow != nullptr && guiCreated; }
    bool isFloating() const noexcept { return floating && guiCreated; }
    bool hasGui() const noexcept { return guiCreated; }
    bool isGuiResizable() const noexcept { return canResize; }
    juce::String getMessageText() const;

private:
    struct Size
    {
        int width = -1, height = -1;
        bool operator== (const Size&) const = default;
    };

    void handleAsyncUpdate() override;
    void createNativeWindow();
    void createGui();
    void readResizeHints();
    void applyPluginSize();
    void placeNativeWindow();
    bool negotiateSize (int width, int height, Size& answer);
    void rebuildEmbed();
    void setEditorSize (Size editorSize);
    double combinedScale() const;
    int toPlugin (int v) const;
    int toEditor (int v) const;
    bool pluginSize (uint32_t& w, uint32_t& h) const;
    void log (const juce::String& text) const;

    ClapPluginInstance& instance;
    const clap_plugin_gui_t* gui = nullptr;
    std::unique_ptr<ClapNativeWindow> nativeWindow;
    float nativeScale = 1.0f;
    std::unique_ptr<juce::NativeScaleFactorNotifier> scaleNotifier;
    bool guiCreated = false, floating = false, canResize = false, transientSet = false, applyingSize = false;
    double lastScaleSent = 0.0, lastAppliedScale = 0.0;
    Size lastNegotiated, lastReportedPluginSize;
    bool hintsKnown = false, canResizeHorizontally = true, canResizeVertically = true, preserveAspect = false;
    uint32_t aspectWidth = 0, aspectHeight = 0;
};
} // namespace Virodad::Clap
