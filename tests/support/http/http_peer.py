#!/usr/bin/python3
"""HTTP (or HTTPS) test peer on 127.0.0.1 for the network-service tests.

Prints "PORT <n>" once listening on an ephemeral port. Routes:
  /status/<code>[?nolength|empty|nobody]  answer with that status
  /slow/<ms>                           wait, then 204
  /hang                                never answer (until stopped)
  /file/<bytes>[?rate=<bytes/s>]       a download of that size, optionally paced
  /nolength                            200 with a body and no Content-Length
  /redirect?to=<url>                   302 to that address (any scheme)
  /attachment/<name>                   a small text file the server marks
                                       to be saved as <name>
  /_requests                           JSON list of the requests seen so far
  /pages/<name>                        the file <name> of --pages (a plain
                                       file name only; 404 otherwise)
Every other request is recorded and answered 204.
"""
import argparse
import json
import mimetypes
import os
import signal
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qs

RECORDED = []
LOCK = threading.Lock()
STOP = threading.Event()
PAGES = None  # folder served under /pages/


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _record(self, body):
        with LOCK:
            RECORDED.append({
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("latin-1"),
            })

    def _send(self, code, body=b"", length=True):
        self.send_response(code)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if body:
            self.wfile.write(body)

    def _route(self, body):
        url = urlsplit(self.path)
        query = parse_qs(url.query, keep_blank_values=True)
        parts = [p for p in url.path.split("/") if p]
        if parts == ["_requests"]:
            with LOCK:
                data = json.dumps(RECORDED).encode()
            self._send(200, data)
            return
        self._record(body)
        if len(parts) == 2 and parts[0] == "status":
            code = int(parts[1])
            if "empty" in query:
                self._send(code, b"")
            elif "nobody" in query:
                self.send_response(code)
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
            elif code in (204, 304) or code < 200:
                self.send_response(code)
                self.end_headers()
            elif "nolength" in query:
                self._send(code, b"answer body", length=False)
            else:
                self._send(code, b"answer body")
        elif len(parts) == 2 and parts[0] == "slow":
            STOP.wait(int(parts[1]) / 1000.0)
            self.send_response(204)
            self.end_headers()
        elif parts == ["hang"]:
            STOP.wait(30)
            self.close_connection = True
        elif len(parts) == 2 and parts[0] == "file":
            self._file(int(parts[1]), int(query.get("rate", ["0"])[0]))
        elif parts == ["nolength"]:
            self._send(200, b"some body bytes", length=False)
        elif parts == ["redirect"]:
            self.send_response(302)
            self.send_header("Location", query.get("to", ["/"])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif len(parts) == 2 and parts[0] == "attachment":
            data = b"#!/bin/sh\necho saved\n"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Disposition", 'attachment; filename="%s"' % parts[1])
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif len(parts) == 2 and parts[0] == "pages":
            self._page(parts[1])
        else:
            self.send_response(204)
            self.end_headers()

    def _file(self, size, rate):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        chunk = bytes(range(256)) * 64  # 16 KiB
        sent = 0
        start = time.monotonic()
        try:
            while sent < size and not STOP.is_set():
                n = min(len(chunk), size - sent)
                self.wfile.write(chunk[:n])
                sent += n
                if rate > 0:
                    ahead = sent / rate - (time.monotonic() - start)
                    if ahead > 0:
                        STOP.wait(ahead)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def _page(self, name):
        # Only plain names of files directly inside the folder.
        path = os.path.join(PAGES, name) if PAGES else None
        if (not path or name in (".", "..") or os.sep in name or not os.path.isfile(path)):
            self._send(404, b"no such page")
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", mimetypes.guess_type(name)[0] or "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self._route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        self._route(self.rfile.read(length) if length > 0 else b"")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--pages", help="folder served under /pages/")
    args = ap.parse_args()
    global PAGES
    PAGES = os.path.realpath(args.pages) if args.pages else None
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)

    def stop(*_):
        STOP.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    sys.exit(main())
