#!/bin/sh
# Re-renders every PNG in this folder from the SVG sources in src/.
# Needs rsvg-convert (Debian: librsvg2-bin). Safe to run repeatedly.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src="$here/src"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "render.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
fi

# Toolbar and find bar icons: 128 x 128 RGBA.
for name in sticky_mode back forward home_topic print export_pdf \
            reset_zoom zoom_in zoom_out search_text; do
    rsvg-convert --format=png --width=128 --height=128 \
        --output="$here/$name.png" "$src/$name.svg"
done

# The find bar's Previous and Next buttons share the history arrows.
cp "$here/back.png" "$here/search_previous.png"
cp "$here/forward.png" "$here/search_next.png"

# The same pictures drawn for dark palettes; the viewer picks them by the window colour.
mkdir -p "$here/dark"
for svg in "$src"/dark/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --format=png --width=128 --height=128 --output="$here/dark/$name.png" "$svg"
done
cp "$here/dark/back.png" "$here/dark/search_previous.png"
cp "$here/dark/forward.png" "$here/dark/search_next.png"

# The same pictures at 40 x 40, which toolbars and menus draw from (20 pixels at twice the density and less): they
# are read and scaled in about a third of the time of the large ones.
for variant in "" dark/; do
    mkdir -p "$here/small/$variant"
    for png in "$here/$variant"*.png; do
        name=$(basename "$png" .png)
        case "$name" in
            search_previous) svg="$src/${variant}back.svg" ;;
            search_next) svg="$src/${variant}forward.svg" ;;
            *) svg="$src/$variant$name.svg" ;;
        esac
        rsvg-convert --format=png --width=40 --height=40 --output="$here/small/$variant$name.png" "$svg"
    done
done

# Application icon for the desktop entry and the Windows icon.
mkdir -p "$here/app"
for size in 16 32 48 128 256; do
    rsvg-convert --format=png --width="$size" --height="$size" \
        --output="$here/app/app_icon_$size.png" "$src/app_icon.svg"
done
