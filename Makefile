# The two commands of the README: `make run` and `make test`.
# Both install what the build needs first (scripts/install-deps.sh).

PRESET ?= dev
BUILD_DIR := build
ifneq ($(PRESET),dev)
  BUILD_DIR := build-$(PRESET)
endif

.PHONY: all deps configure build build-run run test package fuzz-build fuzz fuzz-smoke lexcheck clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

# Only what `make run` runs: the suite and our tool, not our tests, benchmarks or fuzzers.
build-run: configure
	cmake --build --preset $(PRESET) --target issues quillmark

# Builds the suite and our quillmark and runs the suite against it.
run: build-run
	./$(BUILD_DIR)/issues $(ARGS)

# Builds everything and runs every test: our unit tests and the suite itself.
test: build
	ctest --preset $(PRESET) -j $$(nproc)

# The Debian packages, quillmark_VERSION_ARCH.deb and quillmark-issues_VERSION_ARCH.deb,
# from an optimised build of their own in build-package (preset package), whose suite runs
# the installed /usr/bin/quillmark. `make test` checks the packages of its own build.
package: deps
	cmake --preset package
	cmake --build --preset package

# The fuzz targets (tests/fuzz), built with clang and the sanitizers in build-fuzz.
FUZZ_SECONDS ?= 60

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

# Runs each fuzz target for FUZZ_SECONDS; what they learn stays in build-fuzz/fuzz-work.
fuzz: fuzz-build
	tests/fuzz/run.sh $(FUZZ_SECONDS) build-fuzz/fuzz-work

# A few seconds per target over its seed corpus, for CI.
fuzz-smoke: deps
	tests/fuzz/smoke.sh

# Proof on real code (tests/lexcheck): tags placed in the comments and strings of real files
# of this machine, and what quillmark makes of them. Takes a few minutes and installs the
# Debian packages that bring the sources, so it is no part of `make test` or CI.
# Options go in LEXCHECK_ARGS, e.g. LEXCHECK_ARGS="--languages go,rust --files 50".
lexcheck: configure
	cmake --build $(BUILD_DIR) --target quillmark
	tests/lexcheck/lexcheck.py --tool $(BUILD_DIR)/quillmark $(LEXCHECK_ARGS)

clean:
	rm -rf build build-release build-package build-asan build-tsan build-fuzz
