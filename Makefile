# The commands of the README. Everything else is CMake's.
BUILD_DIR ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench screenshot package clean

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

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

screenshot: build
	scripts/screenshot $(BUILD_DIR) docs/screenshot.png

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
