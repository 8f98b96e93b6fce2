#pragma once

#include <string>
#include <vector>

// The IPv4 addresses other machines may reach this one at, to tell friends when hosting: every
// network interface that is up, loopback and link-local addresses left out, private networks
// (a home's) first.
namespace LocalAddresses {

std::vector<std::string> ipv4();
// The order they are shown in: private networks (10/8, 172.16/12, 192.168/16) before others.
bool isPrivate(const std::string& ipv4);

}  // namespace LocalAddresses
