# Thin wrapper over CMake: `make`, `make run`, `make test`, `make bench`,
# `make format`.
# Missing Debian packages are installed first by scripts/install-deps.sh.

BUILD    ?= build
CONFIG   ?= Release
SANITIZE ?= OFF
WERROR   ?= $(if $(CI),ON,OFF)
JOBS     ?= $(shell nproc)
ARGS     ?=
CXX_COMPILER ?=

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(CONFIG) \
              -DQUILLOW_SANITIZE=$(SANITIZE) -DQUILLOW_WERROR=$(WERROR) \
              $(if $(CXX_COMPILER),-DCMAKE_CXX_COMPILER=$(CXX_COMPILER))

.PHONY: all deps configure run test bench format format-check clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

run: all
	$(BUILD)/quillow $(ARGS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure --timeout 600 -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash scripts/run-benchmarks.sh $(BUILD)

# The house style is .clang-format; format-check fails on any file that
# differs from it.
SOURCES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD)
