# The two commands of the README: `make run` and `make test`.
# Both install what the build needs first (scripts/install-deps.sh).

PRESET ?= dev
BUILD_DIR := build
ifneq ($(PRESET),dev)
  BUILD_DIR := build-$(PRESET)
endif

.PHONY: all deps configure build run test clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

# Builds everything and runs the suite against our own quillmark.
run: build
	./$(BUILD_DIR)/issues $(ARGS)

# Builds everything and runs every test: our unit tests and the suite itself.
test: build
	ctest --preset $(PRESET) -j $$(nproc)

clean:
	rm -rf build build-release build-asan build-tsan
