#!/bin/sh
# Builds the project in a folder of its own.
set -e

usage() {
    echo "usage: $0 [-c] [folder]"
    exit 1
}

clean()
{
    rm -rf "$1"
}

function configure {
    mkdir -p "$1"
    (cd "$1" && cmake ..)
}

build_all() {
    configure "$1"
    make -C "$1"
}

case "$1" in
    -h) usage ;;
    -c) clean build; shift ;;
esac
build_all "${1:-build}"
