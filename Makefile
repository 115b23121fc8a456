# The front door: `make` builds, `make run` plays the demo game, `make test` runs every test.
.PHONY: all build run test clean
all: build
build:
	@scripts/build
run:
	@scripts/run
test:
	@scripts/test
clean:
	rm -rf build build-asan build-tsan build-fuzz
