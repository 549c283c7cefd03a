#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: `cmake --install` lays out the program, its translations, the
# notification picture, the desktop entry, the icons and the metainfo under a prefix; the entry and
# the metainfo validate; CPack's Debian package holds the same files, declares the runtime packages
# it needs (all of them real, installed packages here) and its program runs from a fresh root.
#   tests/e2e/package.sh BUILD_DIR     (exit 77 = skipped)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
[[ -x $build/pelmora ]] || { echo "skipped: pelmora not built"; exit 77; }
# A sanitizer build is no program to ship.
grep -qE '^PELMORA_SANITIZE:[A-Z]+=(ON|1|TRUE|thread)$' "$build/CMakeCache.txt" && { echo "skipped: sanitizer build"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
expected=(
  bin/pelmora
  share/applications/pelmora.desktop
  share/icons/hicolor/scalable/apps/pelmora.svg
  share/icons/hicolor/256x256/apps/pelmora.png
  share/metainfo/org.pelmora.pelmora.metainfo.xml
  share/pelmora/img/PelmoraToast.png
  share/man/man1/pelmora.1.gz
  share/doc/pelmora/copyright
  share/doc/pelmora/changelog.gz
)
for f in "${expected[@]}"; do [[ -f $work/prefix/$f ]] || fail "not installed: $f"; done
if compgen -G "$build/lang/*.qm" >/dev/null; then
  compgen -G "$work/prefix/share/pelmora/lang/*.qm" >/dev/null || fail "translations not installed"
fi
desktop=$work/prefix/share/applications/pelmora.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]] || fail "desktop-file-validate: $out"
grep -qx 'Exec=pelmora %F' "$desktop" && grep -qx 'TryExec=pelmora' "$desktop" || fail "Exec/TryExec: $(cat "$desktop")"
grep -q '^MimeType=.*video/mp4;' "$desktop" || fail "no MIME types"
appstreamcli validate --no-net "$work/prefix/share/metainfo/org.pelmora.pelmora.metainfo.xml" || fail "appstreamcli"

# The package, built only here (it reinstalls the build into its own staging folder).
(cd "$work" && cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" > cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/pelmora_*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || fail "no pelmora_*.deb"
listing=$(dpkg-deb -c "$deb")
for f in "${expected[@]}"; do grep -q " \./usr/$f\$" <<<"$listing" || fail "not in the package: usr/$f"; done

# Runtime dependencies: Qt, FFmpeg (its capture inputs and filters too, loaded when wanted), SDL and the X11
# platform plugin, each an installed package.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6dbus6 libavcodec libavformat libavdevice libavfilter libsdl2 libass qt6-qpa-plugins; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
for name in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | sort -u); do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed' || fail "unknown dependency $name"
done

# What Debian's own checker says: no error and no warning.
lintian --fail-on error,warning "$deb" > "$work/lintian.out" 2>&1 || { cat "$work/lintian.out"; fail "lintian"; }
zcat "$work/prefix/share/man/man1/pelmora.1.gz" | grep -q '^\.SH KEYS' || fail "manual page without keys"

# A fresh root holding only the package: its program starts (--help needs no display).
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/pelmora" --help > "$work/help.out" 2>&1 || fail "packaged program does not start"
grep -q '/vol:' "$work/help.out" || fail "packaged program prints no help"
"$work/root/usr/bin/pelmora" --version > "$work/version.out" 2>&1 || fail "--version"
version=$(dpkg-deb -f "$deb" Version)
grep -qx "Pelmora $version" <(head -n 1 "$work/version.out") || fail "version $(head -n 1 "$work/version.out") is not the package's $version"
grep -q '^FFmpeg ' "$work/version.out" && grep -q '^Qt 6' "$work/version.out" && grep -q '^SDL 2' "$work/version.out" ||
  fail "library versions: $(cat "$work/version.out")"
echo "PASS"
