#!/bin/sh
# Packs the built program and its resource folders into one self-extracting
# file: the stub above, then a gzip-compressed tar archive.
# Usage: make-single-file.sh BUILD_DIR OUTPUT
set -eu
build_dir=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$output")"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp "$build_dir/vantrel" "$staging/"
for folder in sound images; do
    [ -d "$build_dir/$folder" ] && cp -r "$build_dir/$folder" "$staging/"
done
{
    cat "$here/single-file-stub.sh"
    tar -czf - -C "$staging" .
} > "$output.part"
chmod +x "$output.part"
mv "$output.part" "$output"
echo "Packed $output"
