#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# pelmora-probe identify on generated files, and pelmora-probe xmlrpc against Python's own
# XML-RPC server on 127.0.0.1 (another implementation of the protocol).
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
probe=$build/tools/pelmora-probe
[[ -x $probe ]] || { echo "no $probe"; exit 77; }
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }

root=$(mktemp -d)
server_pid=
cleanup() { [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; rm -rf "$root"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$root/server.log" 2>/dev/null; exit 1; }
expect_line() { grep -qxF -- "$2" <<<"$1" || fail "expected line '$2' in:"$'\n'"$1"; }

# identify: 100000 bytes of 0x01 (hashes checked by hand: size + 2 × 8192 words of 0x0101…01).
media="$root/Show.Name.S02E05.720p.HDTV.x264-GROUP.mkv"
head -c 100000 /dev/zero | tr '\0' '\1' >"$media"
out=$("$probe" identify "$media") || fail "identify exit code"
expect_line "$out" "size: 100000"
expect_line "$out" "opensubtitles_hash: 404040404041c6a0"
expect_line "$out" "subdb_hash: 4705a0f8eb34acdeed79907bcf8ddd88"
expect_line "$out" "title: Show Name"
expect_line "$out" "season: 2"
expect_line "$out" "episode: 5"
expect_line "$out" "year: -1"
expect_line "$out" "resolution: 720p"
expect_line "$out" "release_group: GROUP"
small="$root/Movie.Title.2010.1080p.BluRay.avi"
head -c 1001 /dev/zero | tr '\0' '\1' >"$small"
out=$("$probe" identify "$small") || fail "identify small"
expect_line "$out" "opensubtitles_hash: fafafafafafafee3"
expect_line "$out" "year: 2010"
"$probe" identify "$root/absent.mkv" 2>/dev/null && fail "identify of a missing file succeeded"

# xmlrpc against Python's server.
cat >"$root/server.py" <<'PY'
import sys, datetime, xmlrpc.client
from xmlrpc.server import SimpleXMLRPCServer, SimpleXMLRPCRequestHandler
class Quiet(SimpleXMLRPCRequestHandler):
    def log_message(self, *a): pass
server = SimpleXMLRPCServer(("127.0.0.1", 0), requestHandler=Quiet, allow_none=True, logRequests=False)
def echo(*args): return list(args)
def add(a, b): return a + b
def fail(): raise xmlrpc.client.Fault(42, "Nope, café")
def when(): return xmlrpc.client.DateTime(datetime.datetime(2020, 3, 7, 10, 5, 9))
def blob(): return xmlrpc.client.Binary(b"hello")
def kinds(*args): return [type(a).__name__ for a in args]
for f in (echo, add, fail, when, blob, kinds): server.register_function(f)
with open(sys.argv[1], "w") as out: out.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$root/server.py" "$root/port" >"$root/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do [[ -s $root/port ]] && break; sleep 0.05; done
[[ -s $root/port ]] || fail "the Python server did not start"
url="http://127.0.0.1:$(cat "$root/port")/RPC2"

out=$("$probe" xmlrpc "$url" kinds 1 2.5 true '"x"' '[1]' '{"a":1}' null) || fail "kinds exit code"
[[ $(tr -d ' \n' <<<"$out") == '["int","float","bool","str","list","dict","NoneType"]' ]] || fail "argument types: $out"

out=$("$probe" xmlrpc "$url" echo '{"name":"Ünïcödé é 🎵","list":[1,-2,{"deep":[[]]}],"empty":"","q":"a<b&c"}') \
  || fail "echo exit code"
[[ $(tr -d '\n' <<<"$out" | tr -s ' ') == '[ { "empty": "", "list": [ 1, -2, { "deep": [ [] ] } ], "name": "Ünïcödé é 🎵", "q": "a<b&c" }]' ]] \
  || fail "echo: $out"

out=$("$probe" xmlrpc "$url" add 2 40) || fail "add exit code"
[[ $out == 42 ]] || fail "add: $out"
out=$("$probe" xmlrpc "$url" when) || fail "when exit code"
[[ $out == '"2020-03-07T10:05:09"' ]] || fail "when: $out"
out=$("$probe" xmlrpc "$url" blob) || fail "blob exit code"
[[ $out == '"aGVsbG8="' ]] || fail "blob: $out"

out=$("$probe" xmlrpc "$url" fail); rc=$?
[[ $rc == 1 ]] || fail "a fault must exit 1 (got $rc)"
expect_line "$out" "faultCode: 42"
expect_line "$out" "faultString: Nope, café"

"$probe" xmlrpc "$url" add '{bad' >/dev/null 2>&1; [[ $? == 2 ]] || fail "bad JSON must exit 2"
kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=
"$probe" xmlrpc "$url" add 1 2 >/dev/null 2>"$root/err"; rc=$?
[[ $rc == 3 ]] || fail "a dead server must exit 3 (got $rc)"
grep -q "Couldn't connect" "$root/err" || fail "transport error text: $(cat "$root/err")"
echo "probe identify and xmlrpc: OK"
