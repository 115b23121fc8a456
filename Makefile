# The front door: `make` builds, `make run` plays the bundled story, `make tour` the tour of the
# engine's features, `make test` runs every test.
.PHONY: all build run tour test clean
all: build
build:
	@scripts/build
run:
	@scripts/run
tour:
	@scripts/run tour
test:
	@scripts/test
clean:
	rm -rf build build-asan build-tsan build-fuzz
