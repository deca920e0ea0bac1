# The commands of the README. Everything else is CMake's.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
# The reliability tree: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer targets.
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
# CTest runs as many tests at once as the machine has cores; every end-to-end
# test has an X server of its own, and a test that cannot share the machine
# says so with RUN_SERIAL. The end-to-end tests spend their time waiting for
# X servers, window managers and the game, not computing, so they run four
# to a core, a step of their own.
JOBS ?= $(shell nproc)
E2E_JOBS ?= $(shell expr 4 \* $(JOBS))
SANITIZE_OPTIONS := -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	-DQUOV_SANITIZE=ON -DQUOV_FUZZ=ON -DQUOV_BUILD_BENCHMARKS=OFF

# One tree, build/, serves every command. make run configures a fresh tree
# without the tests and benchmarks, which the run tier of packages builds;
# make test and bench switch them on (make package builds in a copy of its
# own). A tree that has them still
# builds the game, so make run keeps it as it is rather than switching them
# off and on again. The options of the last configure are kept in a stamp,
# and cmake runs again only when they change; after that, CMake's build
# itself notices edited CMakeLists.
WITH_TESTS := -DBUILD_TESTING=ON -DQUOV_BUILD_BENCHMARKS=ON
WITHOUT_TESTS := -DBUILD_TESTING=OFF -DQUOV_BUILD_BENCHMARKS=OFF
STAMP_NAME := quov-configure-options

# $(call configure_tree,<dir>,<options>) runs cmake unless <dir> was last
# configured with these options, and fails when cmake does.
configure_tree = ( options='$(strip $(2) $(CMAKE_FLAGS))'; \
	if [ "$$(cat $(1)/$(STAMP_NAME) 2>/dev/null)" != "$$options" ] || \
	   [ ! -f $(1)/build.ninja ]; then \
	    cmake -S . -B $(1) -G Ninja $$options && \
	    echo "$$options" > $(1)/$(STAMP_NAME); \
	fi )

.PHONY: configure build run test sanitize-build sanitize fuzz bench screenshot package reproducible clean

configure:
	scripts/install-deps test
	@$(call configure_tree,$(BUILD_DIR),$(WITH_TESTS))

build: configure
	cmake --build $(BUILD_DIR)

run:
	@if grep -qs -- -DBUILD_TESTING=ON $(BUILD_DIR)/$(STAMP_NAME); then \
	    scripts/install-deps test && $(call configure_tree,$(BUILD_DIR),$(WITH_TESTS)); \
	else \
	    scripts/install-deps run && $(call configure_tree,$(BUILD_DIR),$(WITHOUT_TESTS)); \
	fi
	cmake --build $(BUILD_DIR) --target quov
	$(BUILD_DIR)/src/shell/quov

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS) -LE e2e
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(E2E_JOBS) -L e2e

sanitize-build:
	scripts/install-deps reliability
	@$(call configure_tree,$(SANITIZE_DIR),$(SANITIZE_OPTIONS))
	cmake --build $(SANITIZE_DIR)

# Every unit and offscreen test under the sanitizers, then the widget tests
# of the ordinary tree under valgrind.
sanitize: sanitize-build build
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
	    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) -LE e2e
	scripts/memcheck $(BUILD_DIR)

fuzz: sanitize-build
	scripts/run-fuzzers $(SANITIZE_DIR) $(FUZZ_SECONDS)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/screenshot.png

# Debian's source package and, from it, the game's package and its debug
# symbols, built by dpkg-buildpackage in a copy of the checkout; they are
# left in PACKAGE_DIR.
PACKAGE_DIR ?= $(BUILD_DIR)/package
package:
	scripts/install-deps test
	scripts/build-package $(PACKAGE_DIR) $(JOBS)

# make package's build compared byte for byte with a second one.
reproducible: package
	scripts/check-reproducible $(PACKAGE_DIR) $(BUILD_DIR)/package-again $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
