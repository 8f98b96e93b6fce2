#pragma once

// Ending the game from a terminal (Ctrl+C, a plain `kill`, the terminal closing) takes the same
// orderly way out as closing the window. The signal handler only raises a flag; the game loop
// checks it every frame and then stops the sounds and saves the settings itself, since none of
// that may be done inside a handler.
class ShutdownSignal {
   public:
    // Catches SIGINT, SIGTERM and SIGHUP. Each handler is taken away as it fires, so a second
    // signal ends the program at once should the orderly way out ever hang.
    static void install();
    // Puts the default actions back.
    static void uninstall();
    // True once one of the signals has arrived.
    static bool requested();
    // Forgets an arrived signal.
    static void clear();
};
