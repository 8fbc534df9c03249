#!/usr/bin/env bash
# libunistring for Windows, static.
#   build-unistring.sh SOURCE WORK PREFIX JOBS
set -euo pipefail
src=$1 work=$2 prefix=$3 jobs=$4
host=x86_64-w64-mingw32

# As dh_autoreconf does: Debian's patch changes configure.ac and
# lib/Makefile.am, so the tarball's configure (automake 1.16) is remade.
cd "$src"
autoreconf -fi

mkdir -p "$work" && cd "$work"
"$src/configure" --host=$host --prefix="$prefix" \
  --disable-shared --enable-static --disable-Werror \
  CC=$host-gcc-posix \
  CPPFLAGS="-D_WIN32_WINNT=0x0A00 -D_FILE_OFFSET_BITS=64"
make -j "$jobs" -C lib
make -C lib install

# The installed replacement does `#define uint8_t unistring_uint8_t`, which
# breaks std::uint8_t in C++; mingw's own <stdint.h> is complete.
header="$prefix/include/unistring/stdint.h"
if [ -f "$header" ]; then
  printf '%s\n' '/* mingw-w64 has a complete <stdint.h>. */' '#include <stdint.h>' > "$header"
fi
if grep -rq 'define uint8_t' "$prefix/include/unistring"; then
  echo "build-unistring: $prefix/include/unistring still renames uint8_t" >&2
  exit 1
fi
