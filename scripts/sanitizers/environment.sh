# Sourced by the scripts that run sanitizer builds: every report is fatal and names its source
# line; third-party code is excused only through the commented suppression files beside this one.
SANITIZER_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Symbolised stacks need llvm-symbolizer (package llvm); the runtimes find it on the PATH.
if ! command -v llvm-symbolizer > /dev/null 2>&1; then
    for candidate in /usr/lib/llvm-*/bin; do
        [ -x "$candidate/llvm-symbolizer" ] && PATH="$PATH:$candidate"
    done
    export PATH
fi

# check_initialization_order: a global that reads another before that one is built is a fault
# (the singletons of the game depend on each other's order).
export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:print_suppressions=0${ASAN_EXTRA_OPTIONS:+:$ASAN_EXTRA_OPTIONS}"
export LSAN_OPTIONS="suppressions=$SANITIZER_DIR/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:print_summary=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SANITIZER_DIR/tsan.supp:print_suppressions=0"

# Mesa's software OpenGL driver is loaded by the GL library when the first context is made and
# unloaded again when the display closes, before LeakSanitizer looks at the memory. Blocks the
# driver still points to from its own globals then look lost, with no module to name. Loading it
# up front keeps it mapped to the end, so LeakSanitizer sees those blocks as held, as they are.
# For the programs under test only (not the compiler): call after the build.
keep_gl_driver_loaded() {
    local driver
    for driver in /usr/lib/*/dri/swrast_dri.so; do
        if [ -f "$driver" ]; then
            export LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD:}$driver"
            return 0
        fi
    done
    return 0
}
