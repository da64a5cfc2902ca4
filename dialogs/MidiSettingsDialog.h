#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The MIDI settings form: which MIDI inputs and outputs open, their port
// numbers and each input's controller-script driver. It edits copies; OK
// hands the enabled rows to onApply after its window has closed. Message thread.
class MidiSettingsDialog : public juce::Component
{
public:
    struct DeviceSelection
    {
        juce::String identifier, name;
        bool enabled = false;
        int port = 1;
        juce::String driverId; // inputs only; empty: "Generic"
    };

    struct DriverOption
    {
        juce::String id, displayName;
        juce::StringArray namePatterns, vendorIds;
    };

    using Devices = juce::Array<juce::MidiDeviceInfo>;

    // The device lists default to the system's current MIDI ports.
    MidiSettingsDialog (const std::vector<DeviceSelection>& savedInputs, const std::vector<DeviceSelection>& savedOutputs,
                        const std::vector<DriverOption>& drivers, bool remoteEnabled, const juce::String& controllersFolder,
                        bool remoteHasPassword, const Devices& inputDevices = juce::MidiInput::getAvailableDevices(),
                        const Devices& outputDevices = juce::MidiOutput::getAvailableDevices());
    ~MidiSettingsDialog() override;

    std::function<void (std::vector<DeviceSelection> inputs, std::vector<DeviceSelection> outputs)> onApply;

    std::vector<DeviceSelection> getEnabledInputs() const;
    std::vector<DeviceSelection> getEnabledOutputs() const;
    // Kept for tests: they tick rows and press OK as a user would.
    std::vector<DeviceSelection>& inputRows() noexcept { return inputs; }
    std::vector<DeviceSelection>& outputRows() noexcept { return outputs; }
    const juce::Label& noteLabel() const noexcept { return note; }
    juce::TableListBox& inputTable() noexcept { return inputList; }
    juce::TextButton& okButtonRef() noexcept { return okButton; }

    // The driver a device gets when nothing was saved for it: empty for none.
    static juce::String chooseDriver (const juce::MidiDeviceInfo& device, const std::vector<DriverOption>& drivers);

    void finish (bool ok);
    void paint (juce::Graphics&) override;
    void resized() override;

    class DeviceTableModel : public juce::TableListBoxModel
    {
    public:
        class PortTextEditor : public juce::TextEditor
        {
        public:
            std::function<void (int)> onStep;
            void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        };

        DeviceTableModel (std::vector<DeviceSelection>& rows, const std::vector<DriverOption>& drivers, bool isInput);
        int getNumRows() override { return (int) rows.size(); }
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
        juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    private:
        std::vector<DeviceSelection>& rows;
        const std::vector<DriverOption>& drivers;
        bool isInput;
    };

private:
    static std::vector<DeviceSelection> buildRows (const Devices& devices, const std::vector<DeviceSelection>& saved,
                                                   const std::vector<DriverOption>* drivers);
    static void addColumns (juce::TableListBox& table, bool isInput);

    std::vector<DriverOption> drivers;
    std::vector<DeviceSelection> inputs, outputs;
    juce::Label inputsLabel, outputsLabel, note;
    DeviceTableModel inputModel{inputs, drivers, true}, outputModel{outputs, drivers, false};
    juce::TableListBox inputList{"inputs", &inputModel}, outputList{"outputs", &outputModel};
    juce::TextButton okButton, cancelButton;
};
