#pragma once

// Undo of parameter gestures made in hosted plug-ins' own editors: hosted
// parameters are not application state, so the store's history cannot undo
// them. Every finished gesture (begin, changes, end) becomes one entry of this
// object's own undo and redo stacks.
//
// Threads: parameter and gesture callbacks arrive on any thread, the audio
// thread included; each takes the one mutex for its bookkeeping only and
// calls onParameterChanged after releasing it. Undo, redo, watching and the
// history run on the message thread; their parameter change happens outside
// the mutex so the callbacks it causes can take it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace Virodad
{
class PluginGestureUndo final : private juce::AudioProcessorListener
{
public:
    struct Entry
    {
        juce::String label;
        juce::int64 time = 0;
        int trackIndex = 0; // -1: the master chain
        bool instrument = false;
        int slot = 0;
        juce::String pluginName;
        int parameterIndex = 0;
        juce::String parameterName;
        float valueToApply = 0.0f;
        float otherValue = 0.0f;
    };

    struct HistoryEvent
    {
        juce::String label;
        juce::int64 time = 0;
        bool isInitial = false, isPlugin = false, isRedo = false;
        int position = 0;
    };

    // Finds the hosted processor an entry names (track, instrument flag,
    // slot) in the engine's track table; null when it is gone.
    using ProcessorResolver = std::function<juce::AudioProcessor* (int trackIndex, bool instrument, int slot)>;

    static PluginGestureUndo& instance();

    std::function<void()> onHistoryChanged;
    std::function<void (int, juce::String, float)> onParameterChanged;

    void watchProcessor (juce::AudioPluginInstance* plugin, int trackIndex, bool instrument, int slot);
    void unwatchProcessor (juce::AudioPluginInstance* plugin);

    bool undo (const ProcessorResolver& resolve);
    bool redo (const ProcessorResolver& resolve);
    bool canUndo() const;
    bool canRedo() const;
    juce::int64 peekUndoSerial() const;
    juce::int64 peekRedoSerial() const;
    juce::int64 oldestUndoSerial() const;
    int undoCount() const;
    int redoCount() const;
    int trimOldest (int count);
    std::vector<HistoryEvent> getHistoryEvents() const;

    // Raised around parameter changes that are not the user's (undo, redo,
    // modulation): changes made on this thread meanwhile are not reported.
    class ApplyingScope
    {
    public:
        ApplyingScope();
        ~ApplyingScope();

    private:
        bool previous;
    };
    static bool isApplyingParameterChange() noexcept;

    // For tests: forget everything.
    void reset();

    static constexpr int maxUndoEntries = 100;

private:
    PluginGestureUndo();
    ~PluginGestureUndo() override;

    struct WatchedPlugin
    {
        int trackIndex = 0;
        bool instrument = false;
        int slot = 0;
        juce::String name;
        std::map<int, float> lastValues;
    };

    struct OpenGesture
    {
        juce::AudioProcessor* plugin = nullptr;
        int parameterIndex = 0;
        juce::String parameterName;
        float startValue = 0.0f, latestValue = 0.0f;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    bool step (std::deque<Entry>& from, std::deque<Entry>& to, const ProcessorResolver& resolve);
    void forget (juce::AudioProcessor* plugin);
    void notifyHistoryChanged();
    static juce::String gestureKey (const juce::AudioProcessor* plugin, int index);
    static juce::String parameterNameOf (juce::AudioProcessor& plugin, int index);

    mutable std::mutex mutex;
    std::deque<Entry> undoStack, redoStack;
    std::map<juce::AudioProcessor*, WatchedPlugin> watched;
    std::map<juce::String, OpenGesture> openGestures;
};
} // namespace Virodad
