# make test-werror: the whole build with every compiler warning an error
# (build-werror), then every test.
# make test-nowindow: the core, orvella-cli and their tests without the
# window (build-nowindow), warnings as errors. Qt's CMake package is hidden
# from the configuration and the build's commands are searched for Qt, so
# anything there that still needs Qt fails it.
WERROR_BUILD   ?= build-werror
NOWINDOW_BUILD ?= build-nowindow

.PHONY: test-werror test-nowindow

test-werror:
	@$(MAKE) --no-print-directory test BUILD=$(WERROR_BUILD) \
	  CMAKE_FLAGS="$(CMAKE_FLAGS) -DORVELLA_WERROR=ON"

test-nowindow:
	@tools/deps.sh --no-window
	@cmake -S . -B $(NOWINDOW_BUILD) -G Ninja --no-warn-unused-cli $(CMAKE_FLAGS) \
	  -DORVELLA_WINDOW=OFF -DORVELLA_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE \
	  -DORVELLA_SERVICE_URL=http://127.0.0.1:$(STANDIN_PORT) >/dev/null
	@if grep -il 'qt6\|qt5\|libQt' $(NOWINDOW_BUILD)/build.ninja $(NOWINDOW_BUILD)/compile_commands.json \
	    | grep -q .; then \
	  echo "$(NOWINDOW_BUILD): Qt is in the build without the window:"; \
	  grep -iho '[^ ]*\(qt6\|qt5\|libQt\)[^ ]*' $(NOWINDOW_BUILD)/build.ninja \
	    $(NOWINDOW_BUILD)/compile_commands.json | sort -u | head; \
	  exit 1; fi
	@cmake --build $(NOWINDOW_BUILD) -j $(JOBS)
	@cd $(NOWINDOW_BUILD) && ctest --output-on-failure -j $(JOBS)
