#pragma once

#include "app/FramePacing.h"
#include "app/StartupOptions.h"
#include "app/settings/SettingsFile.h"
#include "dialogs/ProjectInfoDialog.h"
#include "dialogs/SettingsDialogsController.h"
#include "engine/HostAudioProcessor.h"
#include "platform/CredentialStore.h"
#include "shell/GuiLoadPolicies.h"
#include "shell/LiveMidiRecording.h"
#include "shell/MidiController.h"
#include "widgets/GuiLoadMonitor.h"
#include "widgets/ToastNotification.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

// The main window's content. So far: the settings, the notices, and the
// OpenGL renderer with its start-up check and pacing.
class AppShell final : public juce::Component, private juce::Timer
{
public:
    AppShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices, bool testMode,
              Virodad::GpuStartupOverride gpuOverride, juce::File settings = Virodad::settingsFile());
    ~AppShell() override;

    void loadSettings();
    void saveSettings();
    // Hands the plug-in search folders to the CLAP format.
    void applyPluginSearchPaths();
    Virodad::SettingsValues& settingsValues() noexcept { return values; }

    // Asks about unsaved work before a quit; `quit` runs when the user agrees.
    void requestQuitConfirmation (std::function<void()> quit);

    void showToast (const juce::String& message);
    const ToastNotification* getToast() const noexcept { return toast.get(); }
    void setAudioDeviceInitWarning (const juce::String& error);
    void notifyIfNewTrackHiddenByFilter (int trackType, int trackTypeFilter);

    // Starts a background plug-in scan (a fresh one restores the default
    // folders first, a resumed one keeps them) and says whether one runs
    // afterwards. Runs the plug-in settings window's scan, the window made hidden.
    std::function<bool (bool resume)> startBackgroundPluginScan;
    // Once at start-up: a first start or an interrupted scan scans in the background.
    void announceBackgroundPluginScan();
    // Posted by the constructor, run once the window exists.
    void runDeferredStartupStep();
    Virodad::SettingsDialogsController* getSettingsDialogs() const noexcept { return settingsDialogs.get(); }

    // Opens the project information dialog once the current message is done
    // ("--open-project-info"). The dialog's owner sets the opener.
    std::function<void()> openProjectInfoDialog;
    void openProjectInfoDialogForTest();
    // Lets the hook above open the project information form over the store's project.
    void setProjectInfoStore (VirodadStore::StateStore& store);
    static juce::String defaultExportBaseName (const juce::String& title, const juce::File& projectFile);

    // The OpenGL renderer.
    void decideGpuAtStartup();
    void applyGpuAcceleration();
    void setGpuAccelerationPreference (bool on);
    void applyGlSwapInterval (int interval, const juce::String& reason);
    void logFramePacingChange (double yieldMs, const juce::String& reason);
    void handleSustainedGuiStarvation();
    // The load monitor's per-sample figures: feed the starvation detector.
    void addGuiLoadSample (double wallMs, double paintMs);
    // The pacing controller: once per GUI load report.
    void logPaintLockPressure (const Virodad::PaintLoad& load);
    // Once per tick of the shell's frame work: the render thread's pause.
    void serviceGlYield();
    juce::String describeRenderer() const;
    bool isOpenGlAttached() const { return glContext != nullptr && glContext->isAttached(); }
    double currentDisplayRefreshRate() const;
    int getSwapInterval() const noexcept { return swapInterval; }
    double getYieldMs() const noexcept { return yieldMs; }

    // Preference setters: store, publish where others read it, repaint, and
    // save when asked. The settings load calls them without saving.
    void setAutomationLaneSize (const juce::String& size, bool save);
    void setClipLoopOnEdgeDrag (bool on, bool save);
    void setClipEdgeSnap (bool on, bool save);
    void setClipAutoCrossfade (bool on, bool save);
    void setColorTrackHeaders (bool on, bool save);
    void setKnobValuePopup (bool on, bool save);
    void setLv2EmbedGuis (bool on, bool save);
    void setShowBackgroundLogo (bool on, bool save);
    void setMasterMeterMode (const juce::String& mode, bool save);
    void setMasterMeterVuRef (double db, bool save);
    // Source 0 theme, 1 primary, 2 secondary, 3 tertiary, 4 the custom colour.
    void setPlayheadColor (int source, juce::Colour custom, bool save);
    void setPluginWindowsDetached (bool on, bool save);
    void setTrackLaneTintStrength (int percent, bool save);
    // Empty: "Projects" in the Documents folder "Virodad".
    void setProjectsFolder (const juce::String& path, bool save);
    juce::File resolveProjectsFolder() const;
    void setMidiRecordOffsetMs (int milliseconds, bool save);

    // MIDI input devices: stores the configured lists and opens the enabled
    // inputs the system offers. What they send goes to the mapped controls
    // (control changes) and to the engine.
    void applyConfiguredMidiPorts (const std::vector<Virodad::MidiPortEntry>& inputs,
                                   const std::vector<Virodad::MidiPortEntry>& outputs);
    MidiController* getMidiController() noexcept { return midiController.get(); }
    // Live MIDI input recording of a take (the record commands start and stop it).
    Virodad::LiveMidiRecording& getLiveMidiRecording() noexcept { return liveMidiRecording; }
    void drainTrackMidiInputRecording() { liveMidiRecording.drainTrackMidiInputRecording(); }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    enum class FlagPreference
    {
        clipLoopOnEdgeDrag,
        clipEdgeSnap,
        clipAutoCrossfade,
        colorTrackHeaders,
        knobValuePopup,
        lv2EmbedGuis,
        showBackgroundLogo
    };
    void setFlagPreference (FlagPreference which, bool on, bool save);
    void applyLoadedPreferences();
    void saveIf (bool save);
    void timerCallback() override; // per-frame work while the renderer is attached

    HostAudioProcessor& engine;
    juce::AudioDeviceManager& devices;
    const bool testMode;
    const Virodad::GpuStartupOverride gpuOverride;

    Virodad::FileCredentialStore credentials{Virodad::defaultCredentialFile()};
    Virodad::SettingsFile settings;
    Virodad::SettingsValues values;
    Virodad::SettingsContext context;
    std::unique_ptr<ToastNotification> toast;
    std::unique_ptr<MidiController> midiController;
    std::vector<Virodad::MidiPortEntry> configuredMidiInputs, configuredMidiOutputs;
    Virodad::LiveMidiRecording liveMidiRecording{engine};
    std::unique_ptr<Virodad::SettingsDialogsController> settingsDialogs;

    std::unique_ptr<juce::OpenGLContext> glContext;
    Virodad::GuiLoadMonitor loadMonitor{33, 500};
    Virodad::GpuStarvationDetector starvationDetector;
    bool overrideActive = false, overrideValue = false, glDisabledForSession = false;
    int swapInterval = 1;
    double yieldMs = 0.0;
    bool swapPacing = true, hostYield = true;
    // Shared with the yield job on the OpenGL thread, which clears it when done;
    // the job holds its own reference, so it may outlive the shell.
    std::shared_ptr<std::atomic<bool>> yieldInFlight = std::make_shared<std::atomic<bool>> (false);

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppShell)
};
