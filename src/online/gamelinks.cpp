#include "online/gamelinks.h"

#include <iostream>

#include "net/assetfingerprint.h"
#include "net/worldmodel.h"
#include "saved/preferences.h"

namespace GameLinks {

OnlineSession::Links make(std::string& problem) {
    OnlineSession::Links links;
    // The game runs in the folder that holds its assets.
    links.assetFingerprint = Net::AssetFingerprint::compute("", problem);
    if (links.assetFingerprint == 0) return links;
    links.factory = std::make_shared<Net::WorldFactory>();
    links.serverLog = &std::cerr;
    links.keepPreferences = [] { Preferences::save(); };
    return links;
}

}  // namespace GameLinks
