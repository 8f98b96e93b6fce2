#pragma once

#include "online/onlinesession.h"

// What an online session of the game itself uses: the game's races (on the circuits of its own
// assets), the fingerprint of those assets, ENet, the system's resolver, the error stream for
// the hosted server's events, and the preferences saved at once when a rejoin token changes.
namespace GameLinks {

// No factory, and one line in `problem`, when the assets cannot be fingerprinted.
OnlineSession::Links make(std::string& problem);

}  // namespace GameLinks
