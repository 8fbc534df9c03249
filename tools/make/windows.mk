# make windows-toolchain: the mingw-w64 cross compiler, wine and NSIS, and
# Windows builds of libcurl, libunistring, TagLib, Qt and GoogleTest, kept in a cache
# (tools/windows/toolchain.sh). It ends with the prefix to give CMake.
# make windows-smoke: small programs built against it run under wine.
WIN_SMOKE_BUILD ?= build-windows/smoke

.PHONY: windows-toolchain windows-smoke

windows-toolchain:
	@JOBS=$(JOBS) tools/windows/toolchain.sh

windows-smoke: windows-toolchain
	@tools/windows/smoke.sh $(WIN_SMOKE_BUILD)

# make windows: orvella.exe and orvella-cli.exe and the test programs,
# cross-built into build-windows/ against the toolchain's prefix, for the
# stand-in on STANDIN_PORT (as make build).
# make windows-test: the tests that mean something there, run under wine
# (tools/windows/run-tests.sh).
WIN_BUILD ?= build-windows/orvella

.PHONY: windows windows-test

windows: windows-toolchain
	@JOBS=$(JOBS) STANDIN_PORT=$(STANDIN_PORT) tools/windows/build.sh $(WIN_BUILD)

windows-test: windows
	@tools/windows/run-tests.sh $(WIN_BUILD)

# make windows-package: the installer and the portable zip of the cross
# build, in build-windows/package (tools/windows/package.sh).
# make windows-package-check: installs the package under wine, runs the
# window against the stand-in and uninstalls (tools/windows/check-package.sh).
WIN_PACKAGE ?= build-windows/package

.PHONY: windows-package windows-package-check

windows-package: windows
	@tools/windows/package.sh $(WIN_BUILD) $(WIN_PACKAGE)

# The check installs an older version first and this one over it: the older
# one is the two programs built as version 0.9.0, packed with one file more.
WIN_PREVIOUS_BUILD ?= build-windows/previous
WIN_PREVIOUS_PACKAGE ?= build-windows/package-previous

.PHONY: windows-package-previous

windows-package-previous: windows-toolchain
	@JOBS=$(JOBS) STANDIN_PORT=$(STANDIN_PORT) \
	  ORVELLA_WIN_CMAKE_ARGS="-DORVELLA_VERSION=0.9.0 -DORVELLA_TESTS=OFF" \
	  tools/windows/build.sh $(WIN_PREVIOUS_BUILD) orvella orvella-cli
	@ORVELLA_PACKAGE_EXTRA=obsolete/only-in-0.9.0.txt \
	  tools/windows/package.sh $(WIN_PREVIOUS_BUILD) $(WIN_PREVIOUS_PACKAGE) > /dev/null

windows-package-check: windows-package windows-package-previous
	@STANDIN_PORT=$(STANDIN_PORT) tools/windows/check-package.sh $(WIN_PACKAGE) $(WIN_PREVIOUS_PACKAGE)
