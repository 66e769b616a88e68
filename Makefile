# SPDX-License-Identifier: GPL-3.0-or-later
# Top-level entry points: deps, build, test, run, bench, irdb-check, clean.

SHELL := /bin/bash
.DEFAULT_GOAL := build

PACKAGES_FILE := debian-packages.txt
CORES := $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo
LABEL ?=
SANITIZE ?=
# Debug information of the optimised build: full, lines (the CMake default) or
# none. CI builds without: nothing there reads it, and writing it is most of
# the compile time.
DEBUG_INFO ?= $(if $(filter true,$(CI)),none,)
# Warnings as errors: on in CI, where the build is kept free of them.
WERROR ?= $(if $(filter true,$(CI)),1,)
# Arguments given to every benchmark program by `make bench`
# (`--benchmark_min_time=0`: one short run of each, as CI does).
BENCH_ARGS ?=
# The remote collection the built-in code data set is made from; empty: the
# CMake default (data/lirc-remotes, or the seed when it is absent).
IRDB_SOURCE ?=

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
SAN_FLAGS := -DMORVEK_SANITIZE=ON
else
BUILD_DIR ?= build
SAN_FLAGS :=
endif

BIN_DIR := $(BUILD_DIR)/bin
CTEST_LABEL := $(if $(LABEL),-L $(LABEL),)
IRDB_FLAGS := $(if $(IRDB_SOURCE),-DMORVEK_IRDB_SOURCE=$(abspath $(IRDB_SOURCE)),)
DEBUG_FLAGS := $(if $(DEBUG_INFO),-DMORVEK_DEBUG_INFO=$(DEBUG_INFO),)
WERROR_FLAGS := $(if $(WERROR),-DMORVEK_WERROR=$(if $(filter 0,$(WERROR)),OFF,ON),)
CONFIG_FLAGS := $(IRDB_FLAGS) $(DEBUG_FLAGS) $(WERROR_FLAGS)

.PHONY: deps build test-build configure test run bench irdb-check clean

# Installs the packages of $(PACKAGES_FILE) that dpkg does not know as installed.
# When nothing is missing no apt-get runs, so this needs no network.
deps:
	@missing=""; \
	for p in $$(sed -e 's/#.*//' -e '/^[[:space:]]*$$/d' $(PACKAGES_FILE)); do \
	  status=$$(dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null || true); \
	  case "$$status" in *"install ok installed"*) ;; *) missing="$$missing $$p";; esac; \
	done; \
	if [ -z "$$missing" ]; then echo "deps: all packages installed"; exit 0; fi; \
	echo "deps: missing:$$missing"; \
	if [ "$$(id -u)" = 0 ]; then SUDO=""; \
	elif command -v sudo >/dev/null 2>&1; then SUDO="sudo"; \
	else echo "deps: not root and no sudo; install these packages:$$missing" >&2; exit 1; fi; \
	$$SUDO apt-get update && \
	$$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(SAN_FLAGS) $(CONFIG_FLAGS)

# A folder or a level named on the command line is written into an existing
# build's cache too.
configure: $(BUILD_DIR)/build.ninja
ifneq ($(strip $(CONFIG_FLAGS)),)
	cmake -S . -B $(BUILD_DIR) $(CONFIG_FLAGS)
endif

# Everything: the application, the tests, the developer programs and the benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(CORES)
	cmake --build $(BUILD_DIR) -j $(CORES) --target developer_programs benchmarks

# What the tests need: the default target, without the developer programs and
# the benchmarks that no test runs.
test-build: configure
	cmake --build $(BUILD_DIR) -j $(CORES)

test: deps
	$(MAKE) test-build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j$(CORES) $(CTEST_LABEL)

run: deps
	$(MAKE) test-build
	cmake --build $(BUILD_DIR) -j $(CORES) --target developer_programs
	$(BIN_DIR)/morvek

# Every benchmark program in turn; one that fails, or that gives up a
# benchmark with an error (a store that refused its setup), fails the whole.
bench: build
	@set -eo pipefail; for b in $(BIN_DIR)/bench_*; do \
	  echo "== $$b"; out=$$(mktemp); \
	  "$$b" $(BENCH_ARGS) 2>&1 | tee "$$out"; \
	  if grep -q "ERROR OCCURRED" "$$out"; then rm -f "$$out"; echo "$$b: a benchmark ended with an error" >&2; exit 1; fi; \
	  rm -f "$$out"; \
	done

# Loads the generated code data set, prints its counts and asserts it.
irdb-check: configure
	cmake --build $(BUILD_DIR) -j $(CORES) --target irdb_check

clean:
	rm -rf build build-asan
