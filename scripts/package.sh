#!/usr/bin/env bash
# Builds the Debian package of Snipkeeper into build-package/ (a Release build with Debian's
# hardening flags, packed by `cpack -G DEB`) and checks it: lintian finds no error and no warning,
# the AppStream description, the menu entry and the MIME definition it carries are valid, it holds
# files under /usr alone and no install scripts (Debian's triggers update the desktop's caches),
# its Depends name the Qt libraries and resolve, and the program, its manual page and its
# changelog all carry the package's version. Prints the path of the package last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/snipkeeper_*.deb
(cd build-package && cpack -G DEB >/dev/null)
debs=(build-package/snipkeeper_*_"$(dpkg --print-architecture)".deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "cpack made no package" >&2; exit 1; }

fail() { echo "package check failed: $*" >&2; exit 1; }

lintian --fail-on error,warning --info "$deb" 2> >(grep -v 'running with root privileges' >&2)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
xmllint --noout "$root"/usr/share/mime/packages/*.xml

control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control files beyond control and md5sums: $control"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 qt6-qpa-plugins; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
apt-get install --simulate -qq "./$deb" >/dev/null || fail "its Depends do not resolve"

version=$(dpkg-deb -f "$deb" Version)
[ "$("$root"/usr/bin/snipkeeper --version)" = "Snipkeeper $version" ] ||
  fail "the program does not answer --version with $version"
zcat "$root"/usr/share/man/man1/snipkeeper.1.gz | grep -q "^\.TH .*\"Snipkeeper $version\"" ||
  fail "the manual page is not of version $version"
[ "$(zcat "$root"/usr/share/doc/snipkeeper/changelog.gz | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "resources/changelog has no entry for $version at its top"
echo "Package checked: $deb"
