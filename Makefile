# The front door: `make` builds, `make run` plays the bundled story, `make tour` the tour of the
# engine's features, `make check` builds and runs the unit tests alone, `make test` runs every test.
.PHONY: all build run tour check test coverage clean install deb
PREFIX ?= /usr/local
all: build
build:
	@scripts/build
run:
	@scripts/run
tour:
	@scripts/run tour
check:
	@scripts/check
test:
	@scripts/test
# The plain tests on a build with gcov counters: build-coverage/coverage/ holds the report.
coverage:
	@scripts/coverage
# `make install PREFIX=/usr DESTDIR=/tmp/stage`: cmake --install honours DESTDIR from the environment.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"
# The Debian package, build/gsx_VERSION_ARCH.deb.
deb: build
	cd build && cpack -G DEB
clean:
	rm -rf build build-asan build-tsan build-fuzz build-coverage
