"""A standard WebSocket client (python3-websockets) of the running shell's control server.

Usage: password_change_client.py PORT CERTIFICATE PASSWORD
Trusts only the given certificate. The password was just changed in the
program's preferences: another one must be refused, and a command without
signing in must ask for it; the new one must sign the client in, after which
a command is answered. Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish, messages_until

PORT, CERT, PASSWORD = int(sys.argv[1]), sys.argv[2], sys.argv[3]
URL = f"wss://localhost:{PORT}/v1/control"


async def ask(ws, ident, method, params=None):
    message = {"method": method, "id": ident}
    if params is not None:
        message["params"] = params
    await ws.send(json.dumps(message))
    seen = await messages_until(ws, lambda s: any(m.get("id") == str(ident) for m in s), 5)
    return next((m for m in seen if m.get("id") == str(ident)), {})


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        reply = await ask(ws, 1, "track.count")
        check("AUTH_REQUIRED" in json.dumps(reply), f"a command before signing in: {reply}")
        reply = await ask(ws, 2, "auth", {"password": "not-the-new-one"})
        check("AUTH_FAILED" in json.dumps(reply), f"another password: {reply}")
    async with websockets.connect(URL, ssl=context) as ws:
        reply = await ask(ws, 3, "auth", {"password": PASSWORD})
        check("error" not in reply and reply != {}, f"the new password: {reply}")
        reply = await ask(ws, 4, "track.count")
        check("error" not in reply and reply != {}, f"a command once signed in: {reply}")


asyncio.run(main())
finish()
