# The front door: `make` builds, `make run` plays the demo game, `make test` runs every test.
.PHONY: all build run test clean install deb
PREFIX ?= /usr/local
all: build
build:
	@scripts/build
run:
	@scripts/run
test:
	@scripts/test
# `make install PREFIX=/usr DESTDIR=/tmp/stage`: cmake --install honours DESTDIR from the environment.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"
# The Debian package, build/gsx_VERSION_ARCH.deb.
deb: build
	cd build && cpack -G DEB
clean:
	rm -rf build build-asan build-tsan build-fuzz
