#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stand-ins for the SubDB, podnapisi and turkcealtyazi services on 127.0.0.1, for tests.

Each service lives under its own path (/subdb, /podnapisi, /turk). Prints the port on the first line
of stdout, then serves until killed. --stall makes every request wait before answering. Requests are
appended to --log, one line each ("METHOD target").
"""
import argparse
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

p = argparse.ArgumentParser()
p.add_argument("--stall", type=float, default=0)
p.add_argument("--log", default="")
args = p.parse_args()
LOCK = threading.Lock()


def srt(text):
    return f"1\n00:00:00,000 --> 00:00:30,000\n{text}\n\n".encode()


PODNAPISI = """<?xml version="1.0" encoding="utf-8"?>
<results><pagination><current>1</current><count>1</count></pagination>
<subtitle><pid>top</pid><title>Movie</title><url>http://127.0.0.1/top</url><format>SubRip</format>
<languageId>2</languageId><languageName>English</languageName><cds>1</cds><flags></flags>
<downloads>1000</downloads><fps>25.000</fps><releases><release>Movie.Top</release></releases></subtitle>
<subtitle><pid>low</pid><title>Movie</title><format>SubRip</format><languageId>2</languageId><cds>1</cds>
<downloads>95</downloads><releases><release>Movie.Low</release></releases></subtitle>
</results>"""

TURK_FIND = """<html><div style="float:left;width:108px;padding-left:8px;"><a href="/mov/1/movie.html">x</a></div></html>"""
TURK_TITLE = """<html><div class="altsonsez2 row-class1"><div class="fl"><a href="/sub/1.html">Movie</a></div>
<div class="aldil"><span class="flagen"></span></div><div class="alcd">1</div><div class="alfps">25.000</div>
<div class="alindirme">900</div><div class="ripdiv"><span>r</span></span>Movie.Turk</div></div></html>"""
TURK_FORM = """<input type="hidden" name="idid" value="1" /><input type="hidden" name="altid" value="2" />
<input type="hidden" name="sidid" value="3" />"""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, status, body):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self):
        if args.log:
            with LOCK, open(args.log, "a") as f:
                f.write(f"{self.command} {self.path}\n")
        if args.stall:
            time.sleep(args.stall)

    def do_GET(self):
        self.record()
        path = self.path
        if path.startswith("/subdb/?action=languages"):
            return self.answer(200, "en,tr")
        if path.startswith("/subdb/?action=search"):
            return self.answer(200, "en")
        if path.startswith("/subdb/?action=download"):
            return self.answer(200, srt("SUBDB SUBTITLE"))
        if path.startswith("/podnapisi/ppodnapisi/search"):
            return self.answer(200, PODNAPISI)
        if path.startswith("/podnapisi/subtitles/top/download"):
            return self.answer(200, srt("TOP SUBTITLE"))
        if path.startswith("/podnapisi/subtitles/low/download"):
            return self.answer(200, srt("LOW SUBTITLE"))
        if path.startswith("/turk/find.php"):
            return self.answer(200, TURK_FIND)
        if path == "/turk/mov/1/movie.html":
            return self.answer(200, TURK_TITLE)
        if path == "/turk/sub/1.html":
            return self.answer(200, TURK_FORM)
        return self.answer(404, "not here")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self.record()
        if self.path.startswith("/subdb/?action=upload"):
            return self.answer(201, "")
        if self.path == "/turk/ind":
            return self.answer(200, srt("TURK SUBTITLE"))
        return self.answer(404, "not here")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
