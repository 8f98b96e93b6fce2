/*
 * Lists this machine's IPv4 addresses by walking the system's interface list, dropping what others
 * cannot use, then moving private networks to the front. Range tests parse the text into a
 * host-order integer and compare its masked top bits.
 */
#include "online/localaddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>

namespace LocalAddresses {

namespace {

std::uint32_t hostOrder(const std::string& ipv4) {
    in_addr parsed{};
    // Text that does not parse gives 0, which lies in none of the private ranges, so isPrivate
    // answers false for it.
    if (inet_pton(AF_INET, ipv4.c_str(), &parsed) != 1) return 0;
    return ntohl(parsed.s_addr);
}

bool within(std::uint32_t address, std::uint32_t network, int bits) {
    // Shifting 32 bits by 32 is undefined, hence the case for 0. For 12 bits the mask is
    // 0xFFF00000, so 0xAC140101 becomes 0xAC100000 and matches.
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (address & mask) == network;
}

// 169.254/16: an address a machine gave itself for want of any other, reachable by nobody.
bool isLinkLocal(std::uint32_t address) { return within(address, 0xA9FE0000u, 16); }

}  // namespace

bool isPrivate(const std::string& ipv4) {
    const std::uint32_t address = hostOrder(ipv4);
    return within(address, 0x0A000000u, 8) || within(address, 0xAC100000u, 12) ||
           within(address, 0xC0A80000u, 16);
}

std::vector<std::string> ipv4() {
    std::vector<std::string> found;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return found;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An entry may carry no address, and the family must be known before the cast below.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
        if (isLinkLocal(ntohl(address->sin_addr.s_addr))) continue;
        if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
    }
    freeifaddrs(interfaces);
    // Stable, so each group keeps the system's order.
    std::stable_partition(found.begin(), found.end(), isPrivate);
    return found;
}

}  // namespace LocalAddresses
