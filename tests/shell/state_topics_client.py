"""A standard WebSocket client (python3-websockets) of the running shell's state topics.

Usage: state_topics_client.py PORT CERTIFICATE
Trusts only the given certificate. Subscribes to "transport.state", "mixer.state"
and "track.focus" (not "host.state"), then switches the tuning fork, changes its
pitch through the toolbar's menu and a track's volume through commands, and
expects each change in the topics' events. Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish, messages_until

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"
def events(seen, topic):
    return [m["params"] for m in seen if m.get("type") == "event" and m.get("method") == topic]


async def command(ws, ident, method, params, done):
    await ws.send(json.dumps({"method": method, "id": ident, "params": params}))
    seen = await messages_until(ws, lambda s: any(m.get("id") == str(ident) for m in s) and done(s), 5)
    replies = [m for m in seen if m.get("id") == str(ident)]
    check(replies and replies[0].get("ok") is True, f"{method}: {seen}")
    return seen


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        topics = ["transport.state", "mixer.state", "track.focus"]
        await ws.send(json.dumps({"method": "state.subscribe", "id": 1, "params": {"topics": topics}}))
        await messages_until(ws, lambda s: any(m.get("id") == "1" for m in s), 5)

        fork_on = lambda s: any(e.get("tuningForkActive") is True for e in events(s, "transport.state"))
        seen = await command(ws, 2, "tuningFork.setActive", {"value": True}, fork_on)
        check(fork_on(seen), f"no transport.state with the fork on: {seen}")

        # The engine's fork, not the store's state: only the shell's publication tells.
        fork_off = lambda s: any(e.get("tuningForkActive") is False for e in events(s, "transport.state"))
        seen = await command(ws, 3, "tuningFork.toggle", {}, fork_off)
        check(fork_off(seen), f"no transport.state with the fork off: {seen}")

        quiet = lambda s: any(e["tracks"] and abs(e["tracks"][0]["volume"] - 0.25) < 1e-6 for e in events(s, "mixer.state"))
        seen = await command(ws, 4, "track.setVolume", {"trackIndex": 0, "value": 0.25}, quiet)
        check(quiet(seen), f"no mixer.state with the new volume: {seen}")
        check(not [m for m in seen if m.get("method") == "host.state"], f"host.state was not subscribed: {seen}")

        # Named so, the track tells the test to pick 432 Hz in the toolbar's fork menu.
        await command(ws, 5, "track.setName", {"trackIndex": 0, "name": "pick 432"}, lambda s: True)
        pitch = lambda s: any(e.get("tuningForkFrequency") == 432 for e in events(s, "transport.state"))
        seen = await messages_until(ws, pitch, 10)
        check(pitch(seen), f"no transport.state with the menu's pitch: {seen}")


asyncio.run(main())
finish()
