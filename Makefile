# Entry points. Every target first makes sure the machine has what it needs.
PRESETS := linux-i386 linux-i386-asan win32
JOBS := 2

.PHONY: all setup build demo test bench format docs

all: build

setup:
	@bash scripts/setup

# build-<preset> and test-<preset> (pattern rules, so not declared phony).
build-%: setup
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

build: $(addprefix build-,$(PRESETS))

test-%: build-%
	@JOBS=$(JOBS) bash scripts/test-presets $*

# All three builds: native, sanitizers, Windows under Wine; one summary line
# for each at the end.
test: build
	@JOBS=$(JOBS) bash scripts/test-presets $(PRESETS)

demo: build
	@bash scripts/demo

# Every picture in docs/: the measured plots and the editor's panels.
docs: build-linux-i386
	@bash scripts/docs

bench: build-linux-i386
	@bash scripts/bench build/linux-i386

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
