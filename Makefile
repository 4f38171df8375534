# The README's commands. Each installs what is missing first.
BUILD_DIR := build

.PHONY: deps build test run clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

test: build
	@ctest --preset default
	@cd frontend && npm test --silent
	@cd frontend && npm run --silent e2e

run: build
	@bash scripts/run.sh

clean:
	rm -rf $(BUILD_DIR) frontend/dist
