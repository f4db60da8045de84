#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing (Debian packages), then configure
# and build into the given folder: everything, or only the targets named.
#   tools/setup.sh BUILD_DIR BUILD_TYPE SANITIZE(ON|OFF) [TESTS(ON|OFF) [TARGET...]]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"
build_type="$2"
sanitize="$3"
tests="${4:-ON}"
targets=("${@:5}")

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev libgl-dev libsqlite3-dev libxml2-dev libpcre2-dev libzip-dev
          libxlsxwriter-dev fonts-dejavu-core fonts-liberation
          qt6-translations-l10n locales)
# The tests open office files as a reader does (LibreOffice Writer and Calc). A spreadsheet's
# column widths count digits of its default font, Calibri: Carlito has Calibri's metrics.
if [ "$tests" = ON ]; then
  # The print tests start a print system of their own (cupsd with the system's filters).
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev poppler-utils unzip
            libreoffice-writer-nogui libreoffice-calc-nogui fonts-crosextra-carlito
            cups cups-client cups-filters)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the tests run hosts under: Russian in UTF-8 and in the Windows code page, and one
# whose code set Qt's converters do not know.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
have_locales="$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')"
for spec in ru_RU:UTF-8 ru_RU:CP1251 kk_KZ:PT154; do
  name="${spec%%:*}" charmap="${spec#*:}"
  wanted="$(echo "$name.$charmap" | tr 'A-Z' 'a-z' | tr -d '-')"
  if ! grep -qx "$wanted" <<<"$have_locales"; then
    "${as_root[@]}" localedef -i "$name" -f "$charmap" "$name.$charmap" ||
      echo "setup: could not generate the locale $name.$charmap; tests that need it are skipped"
  fi
done

cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DFORESTRY_SANITIZE="$sanitize" -DFORESTRY_TESTS="$tests"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build_dir" --target "${targets[@]}"
else
  cmake --build "$build_dir"
fi
