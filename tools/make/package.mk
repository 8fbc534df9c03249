# make package: the Debian package (packaging/build-deb.sh), release defaults.
# make package-check: installs it here, starts it from its desktop entry,
# uninstalls it (root, changes the system's packages).
PACKAGE_BUILD ?= build-package
PACKAGE_FLAGS ?=

.PHONY: package package-check

package:
	@tools/deps.sh dpkg-dev file desktop-file-utils appstream lintian
	@packaging/build-deb.sh $(PACKAGE_BUILD) $(JOBS) $(PACKAGE_FLAGS)

package-check: package
	@packaging/check-deb.sh $(PACKAGE_BUILD)
