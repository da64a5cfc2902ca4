"""A standard WebSocket client (python3-websockets) of the running shell's control server.

Usage: ui_state_client.py PORT CERTIFICATE
Trusts only the given certificate. Subscribes to "ui.state", moves the focus to
the browser and expects the topic's event; a second client that did not
subscribe must see none. Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish, messages_until

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"
def ui_events(seen):
    return [m for m in seen if m.get("type") == "event" and m.get("method") == "ui.state"]


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws, websockets.connect(URL, ssl=context) as bystander:
        await ws.send(json.dumps({"method": "state.subscribe", "id": 1, "params": {"topics": ["ui.state"]}}))
        subscribed = json.loads(await asyncio.wait_for(ws.recv(), 5))
        check(subscribed.get("ok") is True and subscribed["data"]["subscribed"] == ["ui.state"],
              f"subscribe: {subscribed}")

        await ws.send(json.dumps({"method": "ui.setActivePanel", "id": 2, "params": {"panel": "browser"}}))
        seen = await messages_until(ws, lambda s: ui_events(s) and any(m.get("id") == "2" for m in s), 10)
        replies = [m for m in seen if m.get("id") == "2"]
        check(replies and replies[0].get("ok") is True, f"command reply: {seen}")
        events = ui_events(seen)
        check(events and events[-1]["params"]["activePanel"] == "browser", f"ui.state event: {seen}")
        check(events and isinstance(events[-1]["params"].get("browserVisible"), bool), f"ui.state event: {seen}")

        # The toggle names the visibility first, then the panel.
        before = events[-1]["params"] if events else {}
        await ws.send(json.dumps({"method": "ui.browser.toggle", "id": 3, "params": {}}))
        seen = await messages_until(ws, lambda s: any(m.get("id") == "3" for m in s) and ui_events(s), 10)
        toggled = ui_events(seen)
        check(toggled and list(toggled[-1]["params"].keys()) == ["browserVisible", "activePanel"],
              f"toggle's ui.state: {seen}")
        check(toggled and toggled[-1]["params"]["browserVisible"] != before.get("browserVisible"),
              f"toggle's ui.state after {before}: {seen}")
        check(events and list(events[-1]["params"].keys()) == ["activePanel", "browserVisible"],
              f"panel's ui.state: {events}")

        quiet = await messages_until(bystander, lambda s: False, 1)
        check(not ui_events(quiet), f"a client that did not subscribe got: {quiet}")


asyncio.run(main())
finish()
