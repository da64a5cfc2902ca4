"""A standard WebSocket client (python3-websockets) of the running shell's "project.state" topic.

Usage: project_state_client.py PORT CERTIFICATE
Subscribes to "project.state", then sets the project's title to "ready", upon which the
test opens another project the way the File menu does. Expects that project's information
in the topic once it is loaded, then asks for a new project and expects the new project's.
Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish, messages_until

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"


def events(seen):
    return [m["params"] for m in seen if m.get("type") == "event" and m.get("method") == "project.state"]


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        await ws.send(json.dumps({"method": "state.subscribe", "id": 1, "params": {"topics": ["project.state"]}}))
        await messages_until(ws, lambda s: any(m.get("id") == "1" for m in s), 5)

        await ws.send(json.dumps({"method": "project.setMetadata", "id": 2, "params": {"title": "ready"}}))
        opened = lambda s: any(e.get("title") == "Harbour Lights" for e in events(s))
        seen = await messages_until(ws, opened, 15)
        check(opened(seen), f"the opened project never reached the topic: {events(seen)}")
        last = events(seen)[-1] if events(seen) else {}
        check(last.get("trackCount") == 3 and last.get("fileName") == "harbour.kelv", f"opened: {last}")

        await ws.send(json.dumps({"method": "project.new", "id": 3, "params": {}}))
        fresh = lambda s: any(e.get("hasPath") is False and e.get("title") != "Harbour Lights" for e in events(s))
        seen = await messages_until(ws, fresh, 15)
        check(fresh(seen), f"the new project never reached the topic: {events(seen)}")


asyncio.run(main())
finish()
