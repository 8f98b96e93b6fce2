/*
 * Keeps the player's preferences in one static instance, with pad buttons and player 2's keys held
 * by Input, and moves them to and from a file of name=value lines. load() passes the file's text
 * through applyText(), applyLine() and applyValue(); serialise() writes the same names back.
 * lastKnown holds the text as this run last loaded or saved it, which lets save() tell its own
 * changes from those of another running copy and merge both. Each load or merge ends by checking
 * player 2's keys against player 1's, so player 1's keys should be in Input before load() runs.
 */
#include "saved/preferences.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "input/bindingcheck.h"
#include "input/input.h"
#include "input/padlayout.h"
#include "net/playername.h"
#include "net/serveraddress.h"
#include "saved/changedlines.h"
#include "shared/messagetext.h"

Preferences Preferences::instance;

namespace {

const char* const WHITESPACE = " \t\r\n";
const char COMMENT = '#';

// This also removes the '\r' that getline leaves on lines with Windows line ends. Once a first
// character is found there is a last one too, so the second search needs no check.
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(WHITESPACE);
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(WHITESPACE);
    return text.substr(first, last - first + 1);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Letter case does not matter: "Yes" becomes "yes" and reads as true. The next save writes ON or
// OFF in place of whichever word was used.
std::optional<bool> parseSwitch(const std::string& value) {
    const std::string word = lowerCase(value);
    if (word == Preferences::ON || word == "1" || word == "true" || word == "yes") return true;
    if (word == Preferences::OFF || word == "0" || word == "false" || word == "no") return false;
    return std::nullopt;
}

// A text for a message, cut short and with its control characters shown as escapes: a broken
// line may be anything.
std::string quoted(const std::string& text) {
    constexpr std::size_t MAX_SHOWN = 40;
    return MessageText::quoted(text, MAX_SHOWN);
}

const char* switchText(bool on) { return on ? Preferences::ON : Preferences::OFF; }

// "pad_" and the action's name with underscores: "pad_item_front".
std::string padName(Key action) {
    std::string name = Input::getActionName(action);
    std::replace(name.begin(), name.end(), ' ', '_');
    return Preferences::PAD_PREFIX + name;
}

// Builds the name of each action in turn and compares, so the names read are exactly those
// serialise() writes. Letter case counts here, unlike in the values.
std::optional<Key> padAction(const std::string& name) {
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        if (padName(static_cast<Key>(action)) == name) return static_cast<Key>(action);
    }
    return std::nullopt;
}

// "p2_" and the action's name with underscores: "p2_item_front".
std::string player2KeyName(Key action) {
    std::string name = Input::getActionName(action);
    std::replace(name.begin(), name.end(), ' ', '_');
    return Preferences::PLAYER_2_PREFIX + name;
}

std::optional<Key> player2KeyAction(const std::string& name) {
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        if (player2KeyName(static_cast<Key>(action)) == name) return static_cast<Key>(action);
    }
    return std::nullopt;
}

// Takes the prefix off and leaves the rest to padAction(): "p2_pad_item_front" becomes
// "pad_item_front". The prefix test also protects substr(), which throws when its start lies
// beyond the end of a short name.
std::optional<Key> player2PadAction(const std::string& name) {
    const std::string prefix = Preferences::PLAYER_2_PREFIX;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return padAction(name.substr(prefix.size()));
}

// The list without the same server twice, and no longer than it is kept.
void tidyServers(std::vector<std::string>& servers) {
    std::vector<std::string> kept;
    for (const std::string& server : servers) {
        // The first of two equal entries stays. As the newest server stands at the front, a server
        // used again keeps its new place and loses the old one.
        if (!server.empty() && std::find(kept.begin(), kept.end(), server) == kept.end()) {
            kept.push_back(server);
        }
    }
    // Cutting from the end drops the servers used longest ago.
    if (kept.size() > Preferences::RECENT_SERVERS) kept.resize(Preferences::RECENT_SERVERS);
    servers = kept;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

void Preferences::load() {
    const std::optional<std::string> contents = instance.file.read();
    // Only names that have a line are set; the rest keep the values they had before the call.
    if (contents) applyText(*contents);
    // Player 1's keys may have taken one of player 2's keys.
    refuseLockingBindings();
    // A new file is written only when nothing was at the path. After a bad file was set aside,
    // wasFound() is true and writing waits for the next save.
    if (!contents && !instance.file.wasFound()) save();
    // Taken after the repair above, so that mended bindings count as known. Otherwise a later
    // merge would treat them as this run's own changes and put them over another copy's.
    instance.lastKnown = serialise();
}

void Preferences::applyText(const std::string& contents) {
    std::istringstream file(contents);
    std::string line;
    int lineNumber = 0, skipped = 0;
    while (std::getline(file, line)) {
        lineNumber++;
        const std::string text = trim(line);
        // The header is passed over on the first line only. Lines passed over here still advance
        // lineNumber, so messages give the line's true place in the file.
        if (text.empty() || text[0] == COMMENT || (lineNumber == 1 && text == HEADER)) continue;
        std::string problem;
        if (applyLine(text, problem)) continue;
        // Every bad line is counted, but only the first MAX_REPORTED_LINES get a message of their
        // own. Were the limit 5, eight bad lines would give five messages and one closing line for
        // the other 3.
        if (++skipped <= MAX_REPORTED_LINES) reportSkipped(lineNumber, problem);
    }
    if (skipped > MAX_REPORTED_LINES) {
        std::cerr << "Error in " << MessageText::path(instance.file.getPath()) << ": "
                  << skipped - MAX_REPORTED_LINES << " more lines skipped" << std::endl;
    }
    // Done once after the loop, when the total is known. The lines that did read stay applied.
    if (skipped > 0) {
        instance.file.setAside("holds " + std::to_string(skipped) +
                               (skipped == 1 ? " line" : " lines") + " that did not read");
    }
}

// Merges text another copy saved into this run's values. This run's changes must be collected
// first, because applyText() overwrites them; they are then applied on top. If this run turned
// full screen on while the other copy changed the host port, both changes survive. lastKnown is
// left alone until save() has written the result.
void Preferences::takeNewer(const std::string& text) {
    const std::vector<std::string> own =
        ChangedLines::changed(instance.lastKnown, serialise(), groupOf);
    applyText(text);
    std::string ignored;
    for (const std::string& line : own) applyLine(line, ignored);
    // The merged bindings may clash with player 1's keys even if neither copy's did before.
    refuseLockingBindings();
}

// Switches each on their own; each player's keys and each player's pad buttons together, as
// the controls menu exchanges them.
std::string Preferences::groupOf(const std::string& name) {
    // The longest prefix is tested first: "p2_pad_item_front" also starts with "p2_" and would
    // otherwise land among player 2's keys.
    const std::string player2Pad = std::string(PLAYER_2_PREFIX) + PAD_PREFIX;
    if (name.compare(0, player2Pad.size(), player2Pad) == 0) return player2Pad;
    if (name.compare(0, std::strlen(PLAYER_2_PREFIX), PLAYER_2_PREFIX) == 0) return PLAYER_2_PREFIX;
    if (name.compare(0, std::strlen(PAD_PREFIX), PAD_PREFIX) == 0) return PAD_PREFIX;
    return name;
}

// Repairs player 2's keys where they clash with player 1's or would lock the game, and reports
// what changed on one line. Player 1's keys are not altered.
void Preferences::refuseLockingBindings() {
    // The repair works on this copy; Input gets the keys back only if something had to change.
    Input::KeySet mended = Input::keySet(Input::PLAYER_2);
    const BindingCheck::Repair repair = BindingCheck::repairSecond(
        Input::keySet(Input::PLAYER_1), mended, Input::defaultKeySet(Input::PLAYER_2));
    if (repair.reset.empty() && repair.moved.empty()) return;
    std::vector<std::string> reset, moved;
    for (const Key action : repair.reset) reset.push_back(Input::getActionName(action));
    for (const Key action : repair.moved) {
        // The key's name is looked up in the mended set, so the message shows where the action
        // went, not the key it lost.
        moved.push_back(Input::getActionName(action) + " to " +
                        Input::getKeyCodeName(mended[static_cast<std::size_t>(action)]));
    }
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        Input::set(key, mended[static_cast<std::size_t>(action)], Input::PLAYER_2);
    }
    std::cerr << "Error in " << MessageText::path(instance.file.getPath())
              << ": player 2's key bindings refused, they would lock the game;"
              << (reset.empty() ? "" : " default keys for " + joined(reset))
              << (reset.empty() || moved.empty() ? "" : ";")
              << (moved.empty() ? "" : " moved, as player 1 uses their keys: " + joined(moved))
              << std::endl;
}

// The check for newer text has to come before serialise(), so that the content written already
// holds the other copy's values. When writing fails, lastKnown keeps its old text and the unsaved
// changes still count as this run's own in a later merge.
bool Preferences::save() {
    if (const std::optional<std::string> newer = instance.file.newerOnDisk()) takeNewer(*newer);
    const std::string content = serialise();
    if (!instance.file.save(content)) return false;
    instance.lastKnown = content;
    return true;
}

// The index is checked before it reaches the array, and a refused name leaves the old one in
// place. What is stored is the tidied form, which may differ from the text passed in.
bool Preferences::setOnlineName(std::size_t player, const std::string& name) {
    if (player >= Input::NUM_PLAYERS || !Net::PlayerName::problem(name).empty()) return false;
    instance.onlineNames[player] = Net::PlayerName::tidy(name);
    return true;
}

void Preferences::rememberServer(const std::string& address) {
    // With the list "a b c", using c again gives "c a b c", which tidying turns into "c a b". An
    // empty address goes in here too, but tidying drops it.
    instance.recentServers.insert(instance.recentServers.begin(), address);
    tidyServers(instance.recentServers);
}

std::uint64_t Preferences::getRejoinToken(const std::string& server) {
    // 0 means there is no token for this server. The text must match exactly the one given to
    // setRejoin().
    return server == instance.rejoinServer ? instance.rejoinToken : 0;
}

void Preferences::setRejoin(const std::string& server, std::uint64_t token) {
    // A zero token clears the server as well, so the two are set or empty together and serialise()
    // leaves the line out.
    instance.rejoinServer = token != 0 ? server : std::string();
    instance.rejoinToken = token;
}

// Changes only what is in memory; nothing reaches the file until save(). Player 1's keyboard keys
// are not among the values reset, as this file does not keep them.
void Preferences::resetDefaults() {
    instance.fullscreen = false;
    instance.pauseOnFocusLoss = true;
    for (std::string& name : instance.onlineNames) name.clear();
    instance.onlinePlayers = 1;
    instance.recentServers.clear();
    setRejoin("", 0);
    instance.hostPort = Net::DEFAULT_PORT;
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        Input::setPad(key, Input::getDefaultPad(key));
        Input::setPad(key, Input::getDefaultPad(key), Input::PLAYER_2);
        Input::set(key, Input::getDefault(key, Input::PLAYER_2), Input::PLAYER_2);
    }
}

bool Preferences::applyLine(const std::string& line, std::string& problem) {
    // The first '=' divides the line, so a value may hold more of them: "a=b=c" is the name "a"
    // with the value "b=c".
    const std::size_t separator = line.find('=');
    if (separator == std::string::npos) {
        problem = "not a name=value line";
        return false;
    }
    return applyValue(trim(line.substr(0, separator)), trim(line.substr(separator + 1)), problem);
}

// Writes text that applyText() can read back, so a change to a name or a value's form here needs
// the same change in applyValue() or applyOnline(). load() and save() also keep this text as
// lastKnown, against which later changes are found.
std::string Preferences::serialise() {
    std::ostringstream out;
    out << HEADER << "\n";
    out << FULLSCREEN << "=" << switchText(instance.fullscreen) << "\n";
    out << PAUSE_ON_FOCUS_LOSS << "=" << switchText(instance.pauseOnFocusLoss) << "\n";
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        out << padName(key) << "=" << PadLayout::name(Input::getPad(key)) << "\n";
    }
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        // The cast makes the key come out as its number, the form applyPlayer2Key() reads.
        out << player2KeyName(key) << "=" << static_cast<int>(Input::get(key, Input::PLAYER_2))
            << "\n";
    }
    for (int action = 0; action < Input::NUM_ACTIONS; action++) {
        const Key key = static_cast<Key>(action);
        out << PLAYER_2_PREFIX << padName(key) << "="
            << PadLayout::name(Input::getPad(key, Input::PLAYER_2)) << "\n";
    }
    out << ONLINE_NAME << "=" << instance.onlineNames[Input::PLAYER_1] << "\n";
    out << ONLINE_NAME_2 << "=" << instance.onlineNames[Input::PLAYER_2] << "\n";
    out << ONLINE_PLAYERS << "=" << instance.onlinePlayers << "\n";
    out << ONLINE_HOST_PORT << "=" << instance.hostPort << "\n";
    out << ONLINE_SERVERS << "=";
    for (std::size_t k = 0; k < instance.recentServers.size(); k++) {
        out << (k > 0 ? " " : "") << instance.recentServers[k];
    }
    out << "\n";
    // Left out when there is no token. The token is written in hexadecimal without a prefix, so
    // 255 becomes "ff", and in lower case, which is all that applyOnline() accepts.
    if (instance.rejoinToken != 0) {
        out << ONLINE_REJOIN << "=" << instance.rejoinServer << " " << std::hex
            << instance.rejoinToken << std::dec << "\n";
    }
    return out.str();
}

// Tries the groups of names in turn: switches, player 1's pad, player 2's keys, player 2's pad,
// then the online lines. A value that does not read returns false with `problem` filled in and
// leaves the current value as it was.
bool Preferences::applyValue(const std::string& name, const std::string& value,
                             std::string& problem) {
    if (name == FULLSCREEN || name == PAUSE_ON_FOCUS_LOSS) {
        const std::optional<bool> on = parseSwitch(value);
        if (!on) {
            problem = name + " must be " + ON + " or " + OFF + ", not " + quoted(value);
            return false;
        }
        (name == FULLSCREEN ? instance.fullscreen : instance.pauseOnFocusLoss) = *on;
        return true;
    }
    if (const std::optional<Key> action = padAction(name)) {
        const std::optional<PadButton> button = PadLayout::parse(lowerCase(value));
        if (!button) {
            problem = quoted(value) + " is not a pad button";
            return false;
        }
        Input::setPad(*action, *button);
        return true;
    }
    if (const std::optional<Key> action = player2KeyAction(name)) {
        return applyPlayer2Key(*action, value, problem);
    }
    if (const std::optional<Key> action = player2PadAction(name)) {
        const std::optional<PadButton> button = PadLayout::parse(lowerCase(value));
        if (!button) {
            problem = quoted(value) + " is not a pad button";
            return false;
        }
        Input::setPad(*action, *button, Input::PLAYER_2);
        return true;
    }
    bool known = false;
    const bool applied = applyOnline(name, value, problem, known);
    // Tells a known name with a bad value, whose problem is already described, from a name no
    // group recognised.
    if (known) return applied;
    problem = "unknown name " + quoted(name);
    return false;
}

// The online lines; `known` tells whether the name was one of them.
bool Preferences::applyOnline(const std::string& name, const std::string& value,
                              std::string& problem, bool& known) {
    known = true;
    if (name == ONLINE_NAME || name == ONLINE_NAME_2) {
        const std::size_t player = name == ONLINE_NAME ? Input::PLAYER_1 : Input::PLAYER_2;
        // An empty name is one not asked for yet.
        if (value.empty()) {
            instance.onlineNames[player].clear();
            return true;
        }
        if (setOnlineName(player, value)) return true;
        problem = quoted(value) + " is no player name: " + Net::PlayerName::problem(value);
        return false;
    }
    if (name == ONLINE_PLAYERS) {
        if (value != "1" && value != "2") {
            problem = std::string(ONLINE_PLAYERS) + " must be 1 or 2, not " + quoted(value);
            return false;
        }
        setOnlinePlayers(value == "2" ? 2 : 1);
        return true;
    }
    if (name == ONLINE_HOST_PORT) {
        // Five digits at most keep std::stoul within range, so it cannot throw. They still allow
        // "99999", which the comparison with HIGHEST_PORT refuses; 0 is accepted.
        const bool digits = !value.empty() && value.size() <= 5 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long port = digits ? std::stoul(value) : 0;
        if (!digits || port > Net::ServerAddress::HIGHEST_PORT) {
            problem = std::string(ONLINE_HOST_PORT) + " must be a port, 0 to 65535, not " +
                      quoted(value);
            return false;
        }
        setHostPort(static_cast<std::uint16_t>(port));
        return true;
    }
    if (name == ONLINE_REJOIN) {
        std::istringstream words(value);
        std::string server, token, more;
        Net::ServerAddress address;
        std::string why;
        words >> server >> token;
        // Sixteen hexadecimal digits are exactly 64 bits, the most std::stoull and the token can
        // hold. A longer token is refused before any conversion.
        const bool hex = !token.empty() && token.size() <= 16 &&
                         token.find_first_not_of("0123456789abcdef") == std::string::npos;
        // The line must hold exactly two words, so a third one refuses it. The server is stored as
        // address.text(), not as it was written in the file.
        if (!(words >> more) && hex && Net::ServerAddress::parse(server, address, why)) {
            setRejoin(address.text(), std::stoull(token, nullptr, 16));
            return true;
        }
        problem = std::string(ONLINE_REJOIN) + " must be a server and a token, not " +
                  quoted(value);
        return false;
    }
    if (name == ONLINE_SERVERS) {
        std::vector<std::string> servers;
        std::istringstream words(value);
        for (std::string word; words >> word;) {
            Net::ServerAddress address;
            std::string why;
            if (!Net::ServerAddress::parse(word, address, why)) {
                problem = quoted(std::as_const(word)) + " is no server address: " + why;
                // One bad address refuses the whole line. The list is built apart from the
                // instance, so the servers remembered so far stay.
                return false;
            }
            servers.push_back(address.text());
        }
        tidyServers(servers);
        instance.recentServers = servers;
        return true;
    }
    known = false;
    return false;
}

// A key's number, as the settings file keeps player 1's; the full-screen key and keys without a
// name (which the controls menu never binds) are refused.
bool Preferences::applyPlayer2Key(Key action, const std::string& value, std::string& problem) {
    // At most three digits keep std::stoi from overflowing, and a sign is not a digit, so "-1" is
    // refused as text. Anything that fails here becomes the code -1 for the check below.
    const bool digits = !value.empty() && value.size() <= 3 &&
                        std::all_of(value.begin(), value.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    const int code = digits ? std::stoi(value) : -1;
    const auto key = static_cast<sf::Keyboard::Key>(code);
    if (!Input::isValidKeyCode(code) || Input::getKeyCodeName(key) == "?" ||
        key == Input::FULLSCREEN_KEY) {
        problem = quoted(value) + " is not a key that can be bound";
        return false;
    }
    Input::set(action, key, Input::PLAYER_2);
    return true;
}

void Preferences::reportSkipped(int lineNumber, const std::string& problem) {
    std::cerr << "Error in " << MessageText::path(instance.file.getPath()) << " line " << lineNumber
              << ", skipped: " << problem << std::endl;
}
