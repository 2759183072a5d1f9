#!/usr/bin/env bash
# Builds the Debian package of the player in build-package/ and checks it with lintian.
# Install it with: sudo apt install ./build-package/qor-player_*.deb
# Exits non-zero when the build fails or lintian reports an error; its warnings are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

# What building the player takes, and what making and checking the package does: none of
# the test tools and services.
scripts/install-deps.sh --build lintian dpkg-dev

build="build-package"
# Debian's compiler and linker flags, every hardening feature on (stack protector, fortified
# functions, read-only relocations bound at start), so that this build only is hardened and
# the everyday, sanitizer and fuzz builds keep their own flags. Asked in the source folder:
# the debug information then names sources relative to it, not this machine's path.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The package's file times are those of the latest changelog entry: the same sources give
# the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH

# -Werror=dev: a changelog without an entry for this version stops the package here.
# No tests, and CMAKE_SKIP_INSTALL_ALL_DEPENDENCY: CPack installs what is built below instead
# of building "all" first, which would take in the benchmarks.
cmake -S . -B "$build" -G Ninja -Werror=dev \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
  -DQOR_TESTS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# The player and the data its install rules take (cmake/Packaging.cmake), and no more.
cmake --build "$build" -j "$(nproc)" --target qor_installed

rm -f "$build"/qor-player_*.deb
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || {
  cat "$build/cpack.log"
  exit 1
}
debs=("$build"/qor-player_*.deb)
deb=${debs[0]}

echo
echo "== lintian"
# Exits non-zero on errors only; warnings and the rest are shown with their explanations.
# The package is not meant for the Debian archive, so it closes no request for packaging.
lintian --info --display-info --pedantic --fail-on error \
  --suppress-tags initial-upload-closes-no-bugs "$deb"

echo
echo "package: $deb ($(du -h "$deb" | cut -f1))"
