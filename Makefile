# Developer entry points; see the README. Release builds call cmake directly.
BUILD        ?= build
STANDIN_PORT ?= 8751
JOBS         ?= $(shell nproc)
CMAKE_FLAGS  ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test standin clean

all: build

deps:
	@tools/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) \
	  -DORVELLA_SERVICE_URL=http://127.0.0.1:$(STANDIN_PORT) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only the window. A taken port stops it, in one line, before anything
# is built.
run:
	$(eval RUN_PORT_TAKEN := $(shell tools/run.sh --check-port $(STANDIN_PORT) 2>&1))
	$(if $(RUN_PORT_TAKEN),$(error $(RUN_PORT_TAKEN)))
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target orvella
	@tools/run.sh $(BUILD) $(STANDIN_PORT)

standin: deps
	@python3 tools/standin/standin.py --port $(STANDIN_PORT)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD)

# Further entry points (bench, fuzz, package, ...) each live in a file of their own.
-include tools/make/*.mk
