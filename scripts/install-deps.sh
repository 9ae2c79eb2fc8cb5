#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing
# (gzip: the tests unpack backup parts with gunzip, as a clerk may by hand;
# sqlite3, SQLite's shell: the backup benchmark times it beside the program;
# bindfs: the tests share a data folder through a FUSE mount whose locks do
# not meet those of the folder's own disk).
set -eu
PACKAGES="cmake ninja-build g++ qt6-base-dev libsqlite3-dev zlib1g-dev libssl-dev libgtest-dev libbenchmark-dev libgl-dev python3 gzip sqlite3 bindfs"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y --no-install-recommends $missing >/dev/null || {
    $SUDO apt-get update >/dev/null && $SUDO apt-get install -y --no-install-recommends $missing >/dev/null; }
