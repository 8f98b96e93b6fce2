#include "app/shutdownsignal.h"

#include <csignal>

namespace {

// Written by the handler, read by the game loop: the one kind of object a handler may touch.
volatile std::sig_atomic_t shutdownRequested = 0;

constexpr int CAUGHT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onShutdownSignal(int) { shutdownRequested = 1; }

void setAction(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (const int signal : CAUGHT_SIGNALS) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void ShutdownSignal::install() {
    // SA_RESTART: a system call that the signal interrupts carries on instead of failing.
    setAction(onShutdownSignal, SA_RESTART | SA_RESETHAND);
}

void ShutdownSignal::uninstall() { setAction(SIG_DFL, 0); }

bool ShutdownSignal::requested() { return shutdownRequested != 0; }

void ShutdownSignal::clear() { shutdownRequested = 0; }
