#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in for the OpenSubtitles services on 127.0.0.1, for tests.

--mode xmlrpc speaks the XML-RPC method table at /xml-rpc; --mode rest the REST API under /api/v1.
Prints the port on the first line of stdout, then serves until killed. Every request is appended to
--log as one JSON line, so tests can check what the client sent.
"""
import argparse
import base64
import gzip
import json
import os
import sys
import threading
import time
import urllib.parse
import xmlrpc.server
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

p = argparse.ArgumentParser()
p.add_argument("--mode", choices=["xmlrpc", "rest"], required=True)
p.add_argument("--user", default="alice")
p.add_argument("--password", default="s3cret")
p.add_argument("--key", default="test-key")
p.add_argument("--languages", default="en,tr")
p.add_argument("--name", default="Movie.srt", help="file name of every result")
p.add_argument("--title", default="Movie")
p.add_argument("--text", default="Hello from the service", help="cue text; the language code is appended")
p.add_argument("--stall", type=float, default=0, help="seconds a search waits before answering")
p.add_argument("--already-in-db", action="store_true")
p.add_argument("--fail-download", default="", help="language whose downloads fail")
p.add_argument("--rate-limit-once", action="store_true")
p.add_argument("--quota-exhausted", action="store_true")
p.add_argument("--no-operation-fails", type=int, default=0, help="how many first NoOperation calls fail")
p.add_argument("--hold-login", default="", help="a login waits until this file exists")
p.add_argument("--upload-status", default="200 OK", help="status of every UploadSubtitles answer")
p.add_argument("--movie-unknown", action="store_true",
               help="the hash checks know no movie: only SearchMoviesOnIMDB finds it")
p.add_argument("--log", default="")
args = p.parse_args()

LANGS = [l for l in args.languages.split(",") if l]
LOCK = threading.Lock()
THREE = {"en": "eng", "tr": "tur", "de": "ger", "fr": "fre"}


def log(entry):
    if not args.log:
        return
    with LOCK, open(args.log, "a") as f:
        f.write(json.dumps(entry, default=str) + "\n")


def hold_login():
    while args.hold_login and not os.path.exists(args.hold_login):
        time.sleep(0.02)


def srt(lang):
    return f"1\n00:00:00,000 --> 00:00:30,000\n{args.text} {lang}\n\n".encode()


# ---- XML-RPC ----
TOKENS = set()


def ok(**more):
    return dict(status="200 OK", seconds=0.01, **more)


class Methods:
    def LogIn(self, user, password, language, agent):
        log({"method": "LogIn", "user": user, "language": language, "agent": agent})
        hold_login()
        if user == "" or (user == args.user and password == args.password):
            token = "tok-" + (user or "anonymous")
            TOKENS.add(token)
            return ok(token=token)
        return {"status": "401 Unauthorized", "seconds": 0.01}

    def NoOperation(self, token):
        log({"method": "NoOperation", "token": token})
        with LOCK:
            STATE["no_op_failures"] = STATE.get("no_op_failures", 0) + 1
            fail = STATE["no_op_failures"] <= args.no_operation_fails
        if fail:
            return {"status": "503 Service Unavailable"}
        return ok() if token in TOKENS else {"status": "406 No session"}

    def LogOut(self, token):
        log({"method": "LogOut", "token": token})
        TOKENS.discard(token)
        return ok()

    def GetSubLanguages(self, language):
        log({"method": "GetSubLanguages"})
        return ok(data=[{"SubLanguageID": THREE.get(l, l), "ISO639": l, "LanguageName": l} for l in LANGS + ["fr"]])

    def SearchSubtitles(self, token, queries, options):
        log({"method": "SearchSubtitles", "token": token, "queries": queries, "options": options})
        if args.stall:
            time.sleep(args.stall)
        if token not in TOKENS:
            return {"status": "401 Unauthorized"}
        data = []
        for i, lang in enumerate(LANGS):
            for n in (1, 2):
                data.append({
                    "IDSubtitleFile": f"{lang}{n}", "SubActualCD": "1", "SubSumCD": "1", "SubFormat": "srt",
                    "ISO639": lang, "LanguageName": lang, "SubDownloadsCnt": str(100 * n),
                    "SubFileName": args.name, "MovieName": args.title if n == 1 else '"Series" Episode',
                    "MovieYear": "0", "SeriesSeason": "0", "SeriesEpisode": "0", "SubHearingImpaired": "0",
                    "SubtitlesLink": "http://example.invalid/sub", "MovieReleaseName": "Movie.2020.720p",
                    "IDMovieImdb": "123", "SubBad": "0", "MovieFPS": "25.000"})
        return ok(data=data)

    def DownloadSubtitles(self, token, ids):
        log({"method": "DownloadSubtitles", "token": token, "ids": ids})
        if token not in TOKENS:
            return {"status": "401 Unauthorized"}
        lang = ids[0][:-1]
        if lang == args.fail_download:
            return ok(data=[])
        payload = base64.b64encode(gzip.compress(srt(lang))).decode()
        return ok(data=[{"idsubtitlefile": ids[0], "data": payload}])

    def TryUploadSubtitles(self, token, cds):
        log({"method": "TryUploadSubtitles", "token": token, "cds": cds})
        return ok(alreadyindb=1 if args.already_in_db else 0, data=False)

    def CheckMovieHash(self, token, hashes):
        log({"method": "CheckMovieHash"})
        if args.movie_unknown:
            return ok(data={hashes[0]: {"MovieName": "Another Film", "MovieImdbID": "1"}})
        return ok(data={hashes[0]: {"MovieName": args.title, "MovieImdbID": "4242"}})

    def CheckMovieHash2(self, token, hashes):
        log({"method": "CheckMovieHash2"})
        if args.movie_unknown:
            return ok(data=[])
        return ok(data={hashes[0]: [{"MovieName": args.title, "MovieImdbID": "4343"}]})

    def SearchMoviesOnIMDB(self, token, query):
        log({"method": "SearchMoviesOnIMDB", "query": query})
        # Near misses first: another title, the same title of another year.
        return ok(data=[{"id": "5001", "title": f"{args.title}s (2020)"},
                        {"id": "5002", "title": f"{args.title} (1999)"},
                        {"id": "5003", "title": f"{args.title} (2020)"}])

    def InsertMovieHash(self, token, movies):
        log({"method": "InsertMovieHash", "movies": movies})
        return ok(data={"accepted_moviehashes": [movies[0]["moviehash"]]})

    def UploadSubtitles(self, token, info):
        log({"method": "UploadSubtitles", "info": info})
        if args.upload_status != "200 OK":
            return {"status": args.upload_status, "seconds": 0.01}
        return ok(alreadyindb=0, data="http://example.invalid/uploaded")


class RpcServer(xmlrpc.server.SimpleXMLRPCServer):
    daemon_threads = True


class ThreadingRpcServer(__import__("socketserver").ThreadingMixIn, RpcServer):
    pass


class RpcHandler(xmlrpc.server.SimpleXMLRPCRequestHandler):
    rpc_paths = ("/xml-rpc",)

    def log_message(self, *a):
        pass


# ---- REST ----
STATE = {"limited": False}


class RestHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, status, body, headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Content-Type", "application/octet-stream" if isinstance(body, bytes)
                         else "application/json")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, method):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode() if length else ""
        log({"method": method, "path": url.path, "query": url.query, "body": body,
             "api_key": self.headers.get("Api-Key"), "auth": self.headers.get("Authorization"),
             "agent": self.headers.get("User-Agent")})
        if url.path.startswith("/file/"):
            return self.reply(200, srt(url.path.rsplit("/", 1)[1][:-1]))
        if self.headers.get("Api-Key") != args.key:
            return self.reply(401, {"message": "You cannot consume this service"})
        if method == "POST" and url.path == "/api/v1/login":
            hold_login()
            cred = json.loads(body or "{}")
            if cred.get("username") == args.user and cred.get("password") == args.password:
                return self.reply(200, {"token": "rest-token", "base_url": f"127.0.0.1:{PORT}",
                                        "user": {"allowed_downloads": 100, "remaining_downloads": 99}})
            return self.reply(401, {"message": "Error, invalid username/password", "status": 401})
        if method == "GET" and url.path == "/api/v1/subtitles":
            if args.rate_limit_once and not STATE["limited"]:
                STATE["limited"] = True
                return self.reply(429, {"message": "Throttle limit reached. Retry later."}, [("Retry-After", "1")])
            if args.stall:
                time.sleep(args.stall)
            data = []
            for lang in LANGS:
                data.append({"id": f"{lang}9", "type": "subtitle", "attributes": {
                    "subtitle_id": f"{lang}9", "language": lang, "download_count": 5, "hearing_impaired": False,
                    "fps": 25.0, "release": "Movie.2020.720p", "moviehash_match": lang == LANGS[0],
                    "url": "https://example.invalid/s",
                    "feature_details": {"feature_type": "Movie", "year": 2020, "title": args.title,
                                        "movie_name": f"2020 - {args.title}", "imdb_id": 123},
                    "files": [{"file_id": 1000 + LANGS.index(lang), "cd_number": 1, "file_name": args.name}]}})
            return self.reply(200, {"total_pages": 1, "total_count": len(data), "per_page": 60, "page": 1,
                                    "data": data})
        if method == "POST" and url.path == "/api/v1/download":
            if args.quota_exhausted:
                return self.reply(406, {"message": "You have downloaded your allowed 20 subtitles for 24h."
                                                   " Your quota will be renewed in 05 hours and 10 minutes"
                                                   " (2026-12-14 05:00:00 UTC) UTC",
                                        "requests": 21, "remaining": -1})
            file_id = json.loads(body)["file_id"]
            lang = LANGS[file_id - 1000]
            return self.reply(200, {"link": f"http://127.0.0.1:{PORT}/file/{lang}x", "file_name": args.name,
                                    "requests": 1, "remaining": 19, "message": "ok"})
        return self.reply(404, {"message": "not found"})

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_DELETE(self):
        self.handle_any("DELETE")


if args.mode == "xmlrpc":
    server = ThreadingRpcServer(("127.0.0.1", 0), requestHandler=RpcHandler, logRequests=False,
                                allow_none=True)
    server.register_instance(Methods())
else:
    server = ThreadingHTTPServer(("127.0.0.1", 0), RestHandler)
    server.daemon_threads = True
PORT = server.server_address[1]
print(PORT, flush=True)
server.serve_forever()
