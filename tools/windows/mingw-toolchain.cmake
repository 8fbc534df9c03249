# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads).
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-toolchain.cmake \
#         -DORVELLA_WIN_PREFIX=<the prefix `make windows-toolchain` prints> ...
# ORVELLA_WIN_PREFIX holds the Windows builds of Qt, libcurl, libunistring and
# GoogleTest; find_package, find_library and pkg-config look there and in
# mingw's own folder, never in the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVELLA_WIN_TRIPLET x86_64-w64-mingw32)
# The win32 thread model has no std::thread; the posix one has.
set(CMAKE_C_COMPILER ${ORVELLA_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVELLA_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVELLA_WIN_TRIPLET}-windres)

if(NOT ORVELLA_WIN_PREFIX AND DEFINED ENV{ORVELLA_WIN_PREFIX})
  set(ORVELLA_WIN_PREFIX "$ENV{ORVELLA_WIN_PREFIX}")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVELLA_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${ORVELLA_WIN_PREFIX} /usr/${ORVELLA_WIN_TRIPLET})
if(ORVELLA_WIN_PREFIX)
  list(PREPEND CMAKE_PREFIX_PATH ${ORVELLA_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's host tools (moc, uic, rcc) come from the installed Linux Qt of the
# same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(ENV{PKG_CONFIG_LIBDIR} "${ORVELLA_WIN_PREFIX}/lib/pkgconfig:/usr/${ORVELLA_WIN_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# off_t and st_size are 4 bytes on mingw without _FILE_OFFSET_BITS=64. With
# it, <sys/stat.h> does `#define stat _stat64`, which also renames the
# member QFileInfo::stat() (call refresh() instead); Qt itself is built
# without it (ORVELLA_WIN_LARGE_FILES=OFF) and uses 64-bit offsets anyway.
if(NOT DEFINED ORVELLA_WIN_LARGE_FILES)
  set(ORVELLA_WIN_LARGE_FILES ON)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVELLA_WIN_LARGE_FILES)

# Windows 10 is the oldest target (inet_pton wants at least 0x0600, Qt 6
# wants 0x0A00). Set here rather than by include order. CMake reads this
# file more than once in a project: the flags go in once.
if(NOT CMAKE_CXX_FLAGS_INIT MATCHES "_WIN32_WINNT")
  set(orvella_win_defines "-D_WIN32_WINNT=0x0A00")
  if(ORVELLA_WIN_LARGE_FILES)
    string(APPEND orvella_win_defines " -D_FILE_OFFSET_BITS=64")
  endif()
  string(APPEND CMAKE_C_FLAGS_INIT " ${orvella_win_defines}")
  string(APPEND CMAKE_CXX_FLAGS_INIT " ${orvella_win_defines}")
endif()
