// Lobby replies and channel messages from the API server: any bytes are read
// to the end, and a refused catalog reply always says why.

#include "fuzz/FuzzInput.h"

#include "cloud/lobby/LobbyClient.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadCollab;
    const auto text = VirodadFuzz::textFromBytes (data, size);
    for (int status : {200, 403})
    {
        const auto r = LobbyClient::readCatalogReply (status, text);
        VirodadFuzz::check (r.ok == (status == 200), "only 200 is ok");
        VirodadFuzz::check (r.ok || r.error.isNotEmpty(), "a refused reply says why");
        VirodadFuzz::check (r.ok || r.projects.empty(), "a refused reply lists nothing");
    }
    LobbyRealtimeClient lobby;
    int seen = 0;
    lobby.onWelcome = [&] (auto& others, auto&, auto&, auto&, bool) { seen += (int)others.size(); };
    lobby.onChatHistory = [&] (auto& list) { seen += (int)list.size(); };
    lobby.handleText (text);
    return 0;
}
