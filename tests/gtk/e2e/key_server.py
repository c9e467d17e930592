#!/usr/bin/env python3
"""Serves the key test page on 127.0.0.1 and keeps what it reports.

  key_server.py PORT_FILE        serve on a free port, written to PORT_FILE
  key_server.py events PORT FROM  print the reports numbered FROM and up, in the page's order
"""
import http.server
import os
import sys
import threading
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "key_page.html")
# /typing: the same reports from a page with a chat box (a text field) and room outside it.
TYPING_PAGE = os.path.join(HERE, "typing_page.html")
# /key_logger.js: the script of both pages that reports their keys.
KEY_LOGGER = os.path.join(HERE, "key_logger.js")


class Reports:
    def __init__(self):
        self.lock = threading.Lock()
        self.lines = []


REPORTS = Reports()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def _send(self, body, kind="text/plain; charset=utf-8"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/events"):
            first = int(self.path.partition("from=")[2] or 0)
            with REPORTS.lock:
                lines = [l for l in REPORTS.lines if int(l.split()[0]) >= first]
            lines.sort(key=lambda l: int(l.split()[0]))
            self._send(("\n".join(lines) + "\n").encode() if lines else b"")
            return
        if self.path.startswith("/key_logger.js"):
            with open(KEY_LOGGER, "rb") as script:
                self._send(script.read(), "text/javascript; charset=utf-8")
            return
        with open(TYPING_PAGE if self.path.startswith("/typing") else PAGE, "rb") as page:
            self._send(page.read(), "text/html; charset=utf-8")

    def do_POST(self):
        # A batch of reports, one a line.
        length = int(self.headers.get("Content-Length", 0))
        batch = self.rfile.read(length).decode(errors="replace").splitlines()
        with REPORTS.lock:
            REPORTS.lines.extend(line.strip() for line in batch if line.strip())
        self._send(b"ok")


def serve(port_file):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


def events(port, first):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/events?from={first}") as reply:
        sys.stdout.write(reply.read().decode())


if __name__ == "__main__":
    if sys.argv[1] == "events":
        events(sys.argv[2], sys.argv[3])
    else:
        serve(sys.argv[1])
