/*
 * Puts the commands of all the document families on one executor by calling each family's add
 * function in turn. It holds no logic or state of its own, so a family's checks and replies live
 * in that family's source. A new family becomes reachable through this function only when its
 * header is included and its add function is called below.
 */
#include "remote/commands/DocumentCommands.h"

#include "remote/commands/AudioImportCommands.h"
#include "remote/commands/AutomationCommands.h"
#include "remote/commands/CaptureCommands.h"
#include "remote/commands/ClipContentCommands.h"
#include "remote/commands/CloudCommands.h"
#include "remote/commands/ClipPlacementCommands.h"
#include "remote/commands/ControllerMappingCommands.h"
#include "remote/commands/EffectChainCommands.h"
#include "remote/commands/HostCommands.h"
#include "remote/commands/InstrumentCommands.h"
#include "remote/commands/LiveMidiCommands.h"
#include "remote/commands/PluginEditorCommands.h"
#include "remote/commands/PresetCommands.h"
#include "remote/commands/ProjectCommands.h"
#include "remote/commands/RoutingCommands.h"
#include "remote/commands/SendCommands.h"
#include "remote/commands/TestHarnessCommands.h"
#include "remote/commands/TimelineCommands.h"
#include "remote/commands/TrackListCommands.h"
#include "remote/commands/TrackQueryCommands.h"
#include "remote/commands/TransportCommands.h"
#include "remote/commands/ViewCommands.h"
#include "remote/commands/TrackPropertyCommands.h"

namespace Virodad
{
void addDocumentCommands (ControlCommandExecutor& executor)
{
    // Each function gets the same executor. The effect chain, host and instrument families take
    // the host from it with getHost() and keep a reference in their handlers, so the host has to
    // outlive the registered commands.
    addTrackPropertyCommands (executor);
    addTrackListCommands (executor);
    addTrackQueryCommands (executor);
    addTimelineCommands (executor);
    addTransportCommands (executor);
    addViewCommands (executor);
    addClipContentCommands (executor);
    addAudioImportCommands (executor);
    addClipPlacementCommands (executor);
    addControllerMappingCommands (executor);
    addEffectChainCommands (executor);
    addHostCommands (executor);
    addCloudCommands (executor);
    addLiveMidiCommands (executor);
    addProjectCommands (executor);
    addSendCommands (executor);
    addInstrumentCommands (executor);
    addAutomationCommands (executor);
    addPluginEditorCommands (executor);
    addCaptureCommands (executor);
    addTestHarnessCommands (executor);
    addRoutingCommands (executor);
    addPresetCommands (executor);
}
} // namespace Virodad
