# Two commands do everything on a fresh Debian machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR) && ./rallora

test: build
	bash scripts/run-tests.sh $(BUILD_DIR)

# Class-wide textures need an OpenGL context even in the benchmarks, hence the virtual display.
bench: build
	cd $(BUILD_DIR) && xvfb-run -a ./rallora_bench

clean:
	rm -rf $(BUILD_DIR)
