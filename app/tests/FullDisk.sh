#!/bin/bash
# The full-disk tests' file system: a tmpfs of 2 MB mounted at DIR (as root), and taken
# down again. Without the right to mount, DIR stays a plain folder and holds the file
# "not-mounted": the tests then skip and say so. DIR may be a mount of the folder onto
# itself that the scripts made to share what is mounted on it with the Wine 10 namespaces
# (scripts/common.sh, tw_shared_mounts): the tmpfs goes on it, and only the tmpfs goes.
# usage: FullDisk.sh mount|unmount DIR
set -u
dir="$2"
ours() { mountpoint -q "$dir" && [ "$(findmnt -n -o FSTYPE --mountpoint "$dir" | tail -1)" = tmpfs ]; }
case "$1" in
  mount)
    mkdir -p "$dir"
    if ours; then umount "$dir" 2>/dev/null; fi
    rm -f "$dir/not-mounted"
    if ! mount -t tmpfs -o size=2m tmpfs "$dir" 2>/dev/null; then
      echo "cannot mount a tmpfs at $dir: the full-disk tests skip" >&2
      touch "$dir/not-mounted"
    fi
    ;;
  unmount)
    if ours; then umount "$dir"; fi
    rm -f "$dir/not-mounted"
    rmdir "$dir" 2>/dev/null
    ;;
esac
exit 0
