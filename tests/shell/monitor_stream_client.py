"""Listens to the running shell's monitor stream over TLS, standard library only.

Usage: monitor_stream_client.py PORT CERTIFICATE OUT FRAMES
Trusts only the given certificate. Asks for the stream, prints the format
reply as one JSON line, writes the payload bytes of the binary messages that
follow to OUT until FRAMES stereo frames have come, then stops the stream.
Exits 1 with a message on any failure.
"""
import base64
import json
import os
import socket
import ssl
import struct
import sys

PORT, CERT, OUT, WANTED = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("the server closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def read_head(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise EOFError("no upgrade answer")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        return head.decode("latin-1")

    def send_text(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        else:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def read_message(self):
        first, second = self.read(2)
        opcode, length = first & 0x0F, second & 0x7F
        if length == 126:
            length = struct.unpack(">H", self.read(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self.read(8))[0]
        mask = self.read(4) if second & 0x80 else None
        payload = self.read(length)
        if mask:
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        return opcode, payload


def main():
    context = ssl.create_default_context(cafile=CERT)
    raw = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    conn = Connection(context.wrap_socket(raw, server_hostname="localhost"))
    key = base64.b64encode(os.urandom(16)).decode()
    conn.sock.sendall((f"GET /v1/control HTTP/1.1\r\nHost: localhost:{PORT}\r\nUpgrade: websocket\r\n"
                       f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = conn.read_head()
    if " 101 " not in head.split("\r\n")[0]:
        sys.exit(f"upgrade refused: {head}")

    conn.send_text(json.dumps({"method": "mixer.startMonitorStream", "id": 1, "params": {}}))
    received = bytearray()
    replied = False
    while len(received) < WANTED * 8:
        opcode, payload = conn.read_message()
        if opcode == 1:
            message = json.loads(payload)
            if message.get("id") == "1":
                if message.get("ok") is not True:
                    sys.exit(f"stream refused: {message}")
                print(json.dumps(message["data"]), flush=True)
                replied = True
        elif opcode == 2:
            if not replied:
                sys.exit("audio came before the format reply")
            received += payload
        elif opcode == 8:
            sys.exit("the server closed the stream")
    conn.send_text(json.dumps({"method": "mixer.stopMonitorStream", "id": 2, "params": {}}))
    with open(OUT, "wb") as out:
        out.write(received)


main()
