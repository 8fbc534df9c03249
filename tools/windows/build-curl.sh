#!/usr/bin/env bash
# libcurl for Windows: static, TLS through Schannel, only HTTP and HTTPS.
#   build-curl.sh SOURCE WORK PREFIX JOBS
set -euo pipefail
src=$1 work=$2 prefix=$3 jobs=$4
host=x86_64-w64-mingw32

# Debian's rules pop the last two patches (the GnuTLS and NSS flavours, which
# rename the library) before building the OpenSSL one; so do we.
cd "$src"
for p in 99_nss.patch 90_gnutls.patch; do
  if patch -s -R -p1 --dry-run < "debian/patches/$p" > /dev/null 2>&1; then
    patch -s -R -p1 < "debian/patches/$p"
  fi
done
grep -q '^lib_LTLIBRARIES = libcurl.la' lib/Makefile.am
# As dh_autoreconf does: the patches touch Makefile.am and ltmain.sh.
autoreconf -fi

mkdir -p "$work" && cd "$work"
"$src/configure" --host=$host --prefix="$prefix" \
  --disable-shared --enable-static \
  --with-schannel --with-winidn \
  --without-zlib --without-brotli --without-zstd --without-libpsl \
  --without-libidn2 --without-nghttp2 --without-libssh2 --without-libssh \
  --without-librtmp --disable-ldap --disable-ldaps \
  --disable-ftp --disable-file --disable-dict --disable-gopher \
  --disable-imap --disable-pop3 --disable-smtp --disable-mqtt \
  --disable-rtsp --disable-smb --disable-telnet --disable-tftp \
  --disable-manual \
  CC=$host-gcc-posix \
  CPPFLAGS="-D_WIN32_WINNT=0x0A00 -D_FILE_OFFSET_BITS=64"
make -j "$jobs" -C lib
make -C lib install
make -C include install
make install-pkgconfigDATA install-binSCRIPTS
