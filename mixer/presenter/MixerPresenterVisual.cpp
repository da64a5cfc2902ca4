/*
 * Connects a visual panel to the presenter through callbacks and a view model pointer, so the
 * presenter must outlive their use.
 */
#include "mixer/presenter/MixerPresenter.h"

#include "mixer/visual/VisualMixerPanel.h"

namespace Virodad
{
void MixerPresenter::attach (VisualMixerPanel& panel)
{
    panel.onIntent = [this] (const Mixer::MixerIntent& intent) { handleIntent (intent); };
    panel.channelSource = &viewModel;
    panel.refreshChannels = [this] { return refreshViewModel(); };
}
} // namespace Virodad
