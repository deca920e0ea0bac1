# The commands of the README. Everything else is CMake's.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
# The reliability tree: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer targets.
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60

.PHONY: deps configure build run test sanitize-build sanitize fuzz bench screenshot package clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/src/shell/quov

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

sanitize-build: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	    -DQUOV_SANITIZE=ON -DQUOV_FUZZ=ON -DQUOV_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR)

# Every unit and offscreen test under the sanitizers, then the widget tests
# of the ordinary tree under valgrind.
sanitize: sanitize-build build
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
	    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --parallel 4 -LE e2e
	scripts/memcheck $(BUILD_DIR)

fuzz: sanitize-build
	scripts/run-fuzzers $(SANITIZE_DIR) $(FUZZ_SECONDS)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/screenshot.png

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
