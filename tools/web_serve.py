#!/usr/bin/env python3
"""Serves the browser build as a static host should (tools/web.sh --serve uses it).

    tools/web_serve.py [--port PORT] [--bind ADDRESS] FOLDER

A file is sent pre-compressed when the browser takes it and the build wrote it (NAME.br for
brotli, NAME.gz for gzip), with the type of NAME, Content-Encoding and Vary: Accept-Encoding.
Files whose names carry their contents' hash (blockyard.0123456789.wasm) may be kept for a year;
everything else (the page, sw.js, the manifest, the icons) is asked for again each time
(no-cache, answered with 304 when unchanged).
"""
import argparse
import email.utils
import functools
import http.server
import os
import re
import sys
import threading
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".json": "application/json",
         ".png": "image/png", ".txt": "text/plain; charset=utf-8"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
HASHED = re.compile(r"\.[0-9a-f]{10}\.[a-z]+$")
FOREVER = "public, max-age=31536000, immutable"


def cache_control(name):
    return FOREVER if HASHED.search(name) else "no-cache"


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        if self.server_verbose:
            super().log_message(*args)

    server_verbose = False

    def send_head(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.directory, path.lstrip("/")))
        root = os.path.realpath(self.directory)
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            self.send_error(404, "File not found")
            return None
        name = os.path.basename(full)
        kind = TYPES.get(os.path.splitext(name)[1], "application/octet-stream")
        accepted = {part.split(";")[0].strip()
                    for part in self.headers.get("Accept-Encoding", "").split(",")}
        send, encoding = full, None
        for coding, suffix in ENCODINGS:
            if coding in accepted and os.path.isfile(full + suffix):
                send, encoding = full + suffix, coding
                break
        compressible = any(os.path.isfile(full + s) for _, s in ENCODINGS)
        stat = os.stat(send)
        modified = email.utils.formatdate(int(os.stat(full).st_mtime), usegmt=True)
        tag = f'"{int(stat.st_mtime_ns):x}-{stat.st_size:x}"'
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", cache_control(name))
            if compressible:
                self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        f = open(send, "rb")
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", cache_control(name))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f


def serve(folder, port=0, bind="127.0.0.1", verbose=False):
    """Starts serving in a thread; returns the server (its port: server.server_address[1])."""
    handler = functools.partial(type("Served", (Handler,), {"server_verbose": verbose}),
                                directory=folder)
    server = http.server.ThreadingHTTPServer((bind, port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("folder")
    args = parser.parse_args()
    handler = functools.partial(type("Served", (Handler,), {"server_verbose": True}),
                                directory=os.path.abspath(args.folder))
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    print(f"serving {args.folder} on http://{args.bind}:{args.port}/ (Ctrl-C stops)")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
