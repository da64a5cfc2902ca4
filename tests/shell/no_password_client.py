"""A standard WebSocket client (python3-websockets) of a test-mode shell's control server.

Usage: no_password_client.py PORT CERTIFICATE
Trusts only the given certificate. Without signing in, the server must say no
password is needed and answer a command. Prints each failed check; exits 1 on any.
"""
import asyncio
import json
import ssl
import sys

import websockets

from ws_client_support import check, finish

PORT, CERT = int(sys.argv[1]), sys.argv[2]
URL = f"wss://localhost:{PORT}/v1/control"


async def ask(ws, message):
    await ws.send(json.dumps(message))
    return json.loads(await asyncio.wait_for(ws.recv(), 10))


async def main():
    context = ssl.create_default_context(cafile=CERT)
    async with websockets.connect(URL, ssl=context) as ws:
        hello = await ask(ws, {"type": "hello", "id": "h"})
        check(hello.get("data", {}).get("authRequired") is False, f"hello: {hello}")
        state = await ask(ws, {"method": "transport.getState", "id": 1})
        check(state.get("ok") is True, f"a command without signing in: {state}")


asyncio.run(main())
finish()
