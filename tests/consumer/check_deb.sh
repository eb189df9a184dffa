#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The Debian package: its files are the library with its soname links, every
# public header, the CMake package and kestrel.pc, the command-line tool and
# its manual page, in the system's places;
# installed by apt, the consumer builds against it by CMake and by make.
# The package is removed again at the end.  Needs root.
# usage: check_deb.sh DEB KESTREL_SOURCE_DIR
set -eu
deb=$(realpath "$1") source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-deb -f "$deb" Version)
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
{
  for header in "$source"/include/*.h "$source"/include/*.hpp; do
    [ -e "$header" ] && echo "./usr/include/$(basename "$header")"
  done
  echo "./$libdir/libkestrel.so.$version"
  echo "./$libdir/libkestrel.so -> libkestrel.so.SONAME"
  echo "./$libdir/libkestrel.so.SONAME -> libkestrel.so.$version"
  for file in config config-version targets targets-release; do
    echo "./$libdir/cmake/kestrel/kestrel-$file.cmake"
  done
  echo "./$libdir/pkgconfig/kestrel.pc"
  echo "./usr/bin/kestrel"
  echo "./usr/share/man/man1/kestrel.1"
  echo "./usr/share/doc/kestrel/copyright"
} > "$work/expected"

# The soname, read from the library itself, in place of SONAME.
dpkg-deb -x "$deb" "$work/root"
soname=$(readelf -d "$work/root/$libdir/libkestrel.so.$version" |
         sed -n 's/.*Library soname: \[libkestrel\.so\.\(.*\)\]/\1/p')
[ -n "$soname" ] || { echo "libkestrel.so.$version has no soname libkestrel.so.*"; exit 1; }
sed "s/SONAME/$soname/" "$work/expected" | sort > "$work/expected.sorted"
dpkg-deb -c "$deb" | grep -v '/$' | sed 's/^.* \.\//.\//' | sort > "$work/listed"
if ! diff -u "$work/expected.sorted" "$work/listed"; then
  echo "$deb does not hold the expected files (- expected, + in the package)"
  exit 1
fi
echo "$deb: $(wc -l < "$work/listed") files as expected, soname libkestrel.so.$soname"

# The licence, in the package's description and its copyright file; the
# programs in the system's places need no run path.
dpkg-deb -I "$deb" | grep -q "Licence: Apache-2.0" ||
  { dpkg-deb -I "$deb"; echo "dpkg-deb -I does not name the licence"; exit 1; }
grep -q "^License: Apache-2.0$" "$work/root/usr/share/doc/kestrel/copyright" ||
  { echo "the copyright file does not name the licence"; exit 1; }
for program in "$work/root/usr/bin/kestrel" "$work/root/$libdir/libkestrel.so.$version"; do
  if readelf -d "$program" | grep -q -E "RUNPATH|RPATH"; then
    echo "$program has a run path"; exit 1
  fi
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
trap 'dpkg -P kestrel > /dev/null; rm -rf "$work"' EXIT
"$(dirname "$0")/check.sh" system "" "$source"
