#!/usr/bin/env bash
# Builds the release artefacts of Mirvane from a build tree:
#   <out>/mirvane-<version>-linux-x86_64.tar.gz  a relocatable folder: bin/mirvane with the Qt
#       libraries, plugins and QML modules it needs (lib/, plugins/, qml/), the voice media
#       library, the desktop entry and hicolor icons (share/). The updater unpacks it as
#       <root>/versions/<version> and points <root>/current at it.
#   <out>/mirvane_<version>_amd64.deb  the same folder under /opt/mirvane for Debian 12
#       (apt updates it; the program's own updater stays off there).
# Options:
#   --build DIR        build tree (default: build); its `mirvane` target is built first
#   --out DIR          where the artefacts go (default: <build>/package)
#   --sign KEYFILE     sign the tarball with a key from `mirvane-devservice --generate-update-key`
#   --updates DIR      also publish the signed tarball there for `mirvane-devservice --updates DIR`
#   --notes TEXT       release notes written to DIR/release.json
#   --no-deb           skip the Debian package
#   --no-build         package the program as it is in the build tree
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out=""
sign_key=""
updates=""
notes=""
make_deb=1
build_first=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(realpath "$2")"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --sign) sign_key="$(realpath "$2")"; shift 2 ;;
    --updates) updates="$2"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    --no-deb) make_deb=0; shift ;;
    --no-build) build_first=0; shift ;;
    *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
out="${out:-$build/package}"
log() { printf '[package] %s\n' "$*"; }

if [ -n "$updates" ] && [ -z "$sign_key" ]; then
  echo "package.sh: --updates needs --sign (the updater installs only signed packages)" >&2
  exit 2
fi

if [ "$build_first" = 1 ]; then
  log "building the program"
  cmake --build "$build" -j2 --target mirvane mirvane_napi_stub >/dev/null
fi
version="$(sed -n 's/.*\bversion = "\(.*\)";/\1/p' "$build/generated/mirvane/build_settings.h")"
identifier="$(sed -n 's/.*bundleIdentifier = "\(.*\)";/\1/p' "$build/generated/mirvane/build_settings.h")"
[ -n "$version" ] || { echo "package.sh: no version in $build/generated/mirvane/build_settings.h" >&2; exit 1; }

qt_plugins="$(qtpaths6 --query QT_INSTALL_PLUGINS)"
qt_qml="$(qtpaths6 --query QT_INSTALL_QML)"
stage="$out/stage/mirvane-$version"
rm -rf "$out/stage"
mkdir -p "$stage"/{bin,lib,plugins,qml,share/applications}

log "staging version $version"
install -m 755 "$build/mirvane" "$stage/bin/mirvane"
strip --strip-unneeded "$stage/bin/mirvane"
# The voice media module, loaded from the program's folder on first voice use (it carries
# Qt Multimedia and the media library binding), the media library and its napi stub (looked
# up in ../lib beside the program).
install -m 644 "$build/libmirvane-voice-media.so" "$stage/bin/"
install -m 644 "$build/lib/livekit_ffi.so" "$build/lib/libnapi_stub.so" "$stage/lib/"

# Plugins the program loads: windowing (X11, offscreen), images and icons, TLS, network
# state, input methods, and the FFmpeg media backend (audio device lists).
for dir in platforms xcbglintegrations imageformats iconengines tls networkinformation platforminputcontexts; do
  [ -d "$qt_plugins/$dir" ] && cp -a "$qt_plugins/$dir" "$stage/plugins/"
done
mkdir -p "$stage/plugins/multimedia"
cp -a "$qt_plugins/multimedia/libffmpegmediaplugin.so" "$stage/plugins/multimedia/"
rm -f "$stage/plugins/platforms/"{libqvnc.so,libqlinuxfb.so,libqeglfs.so,libqminimalegl.so,libqvkkhrdisplay.so}
# QML modules the views import (the program's own module is compiled in).
for module in QtQuick QtQml QtMultimedia; do
  cp -a "$qt_qml/$module" "$stage/qml/"
done
cat > "$stage/bin/qt.conf" <<'EOF'
[Paths]
Prefix = ..
Libraries = lib
Plugins = plugins
QmlImports = qml
EOF

# Every library they need, except the C runtime and the graphics drivers' dispatch
# libraries, which must come from the system they run on.
system_libs='^(ld-linux|libc|libm|libdl|libpthread|librt|libresolv|libutil|libgcc_s|libstdc\+\+|libGL|libEGL|libGLX|libOpenGL|libGLdispatch|libgbm|libdrm)\.so'
# ldd lists each object's whole closure, so one pass over the staged objects is enough.
mapfile -t objects < <(find "$stage/bin" "$stage/plugins" "$stage/qml" "$stage/lib" -type f \( -name '*.so*' -o -name mirvane \))
# The TLS backend opens OpenSSL at run time (no link-time dependency).
for extra in libssl.so.3 libcrypto.so.3; do
  path="$(ldconfig -p | awk -v n="$extra" '$1 == n && /x86-64/ && !found++ { print $NF }')"
  [ -n "$path" ] && objects+=("$path")
done
declare -A seen=()
while read -r dep; do
  name="$(basename "$dep")"
  [[ "$name" =~ $system_libs ]] && continue
  [ -n "${seen[$name]:-}" ] && continue
  seen[$name]=1
  [ -e "$stage/lib/$name" ] || cp -L "$dep" "$stage/lib/$name"
done < <(for object in "${objects[@]}"; do
           case "$object" in "$stage"/*) ;; *) echo "$object" ;; esac
           ldd "$object" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 }'
         done | sort -u)
log "bundled ${#seen[@]} libraries"

# Everything finds its libraries relative to itself (DT_RPATH also covers their dependencies
# and what they open at run time).
relative_lib() { realpath --relative-to="$(dirname "$1")" "$stage/lib"; }
patchelf --force-rpath --set-rpath '$ORIGIN/../lib' "$stage/bin/mirvane"
while read -r object; do
  patchelf --force-rpath --set-rpath "\$ORIGIN/$(relative_lib "$object")" "$object" 2>/dev/null || true
done < <(find "$stage/bin" "$stage/lib" "$stage/plugins" "$stage/qml" -type f -name '*.so*')
find "$stage/bin" "$stage/lib" "$stage/plugins" "$stage/qml" -type f -name '*.so*' -exec chmod 644 {} +

# Desktop entry (the link scheme handler) and icons in the hicolor sizes.
cat > "$stage/share/applications/$identifier.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Mirvane
Comment=Chat and voice
Exec=mirvane %u
Icon=$identifier
Terminal=false
Categories=Network;Chat;InstantMessaging;
MimeType=x-scheme-handler/mirvane;
StartupWMClass=Mirvane
EOF
icon_svg="$root/src/client/views/assets/icon.svg"
for size in 16 24 32 48 64 128 256 512; do
  dir="$stage/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" -o "$dir/$identifier.png" "$icon_svg"
done
mkdir -p "$stage/share/icons/hicolor/scalable/apps"
cp "$icon_svg" "$stage/share/icons/hicolor/scalable/apps/$identifier.svg"

tarball="$out/mirvane-$version-linux-x86_64.tar.gz"
log "writing $tarball"
tar --owner=0 --group=0 --numeric-owner -czf "$tarball" -C "$stage" .

if [ -n "$sign_key" ]; then
  "$build/mirvane-devservice" --sign-update "$tarball" --update-key "$sign_key"
  log "signed: $tarball.minisig"
fi
if [ -n "$updates" ]; then
  mkdir -p "$updates"
  cp "$tarball" "$tarball.minisig" "$updates/"
  NOTES="$notes" VERSION="$version" FILE="$(basename "$tarball")" node -e '
    const release = { version: process.env.VERSION, notes: process.env.NOTES || null,
      pub_date: new Date().toISOString(), platforms: { "linux-x86_64": process.env.FILE } };
    process.stdout.write(JSON.stringify(release, null, 2) + "\n");' > "$updates/release.json"
  log "published in $updates"
fi

if [ "$make_deb" = 1 ]; then
  deb_root="$out/stage/deb"
  rm -rf "$deb_root"
  mkdir -p "$deb_root/DEBIAN" "$deb_root/opt" "$deb_root/usr/bin" "$deb_root/usr/share"
  cp -a "$stage" "$deb_root/opt/mirvane"
  ln -s /opt/mirvane/bin/mirvane "$deb_root/usr/bin/mirvane"
  cp -a "$stage/share/applications" "$stage/share/icons" "$deb_root/usr/share/"
  installed_kb="$(du -sk "$deb_root/opt" | cut -f1)"
  cat > "$deb_root/DEBIAN/control" <<EOF
Package: mirvane
Version: $version
Architecture: amd64
Maintainer: Mirvane <support@mirvane.app>
Installed-Size: $installed_kb
Depends: libc6 (>= 2.36), libstdc++6, libgcc-s1, libgl1, libegl1, libopengl0
Recommends: xdg-utils, pulseaudio | pipewire-pulse
Section: net
Priority: optional
Homepage: https://mirvane.app
Description: Mirvane desktop client
 Chat, voice channels and screen sharing for the Mirvane service.
EOF
  cat > "$deb_root/DEBIAN/postinst" <<'EOF'
#!/bin/sh
set -e
if [ "$1" = configure ]; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q /usr/share/applications || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t /usr/share/icons/hicolor || true
fi
EOF
  chmod 755 "$deb_root/DEBIAN/postinst"
  deb="$out/mirvane_${version}_amd64.deb"
  dpkg-deb --root-owner-group -Zgzip --build "$deb_root" "$deb" >/dev/null
  log "writing $deb"
fi
rm -rf "$out/stage"
