/*
 * Asks, one step at a time, for what an online race needs, and gathers it in `request`. start() or
 * startJoining() picks the first step; handleEvent() then hands each event to the step in
 * progress, which stays, moves on or ends the menu by its Result. Names go through the
 * preferences: an accepted one is saved first, and the request's list is read back from there once
 * none is left to ask. The request is complete only after DONE. update() has to run as time
 * passes, since it ages the refusal line and the text cursor's clock.
 */
#include "states/onlinemenu.h"

#include <utility>

#include "input/input.h"
#include "net/playername.h"
#include "saved/preferences.h"

namespace {

const char* const NAME_REFUSED = "no such sign in a name";
const char* const NAME_FULL = "at most 12 letters";
const char* const ADDRESS_REFUSED = "no such sign in addresses";
const char* const ADDRESS_FULL = "the address is too long";

bool isPress(const sf::Event& event) { return Input::anyPressed(event); }

}  // namespace

OnlineMenu::OnlineMenu(Sound sound)
    : sound(std::move(sound)),
      nameEntry(Net::MAX_NAME_LENGTH, Net::PlayerName::allowedCharacter, NAME_ALPHABET),
      addressEntry(Net::ServerAddress::LONGEST_TEXT, Net::ServerAddress::allowedCharacter,
                   ADDRESS_ALPHABET) {}

OnlineMenu::Result OnlineMenu::start(Purpose purpose) {
    // A fresh request drops the names and server of an earlier round that was broken off.
    request = Request();
    request.purpose = purpose;
    serverGiven = false;
    message.clear();
    if (purpose == Purpose::WATCH) return askServer();
    return nextAfterNames(0);
}

OnlineMenu::Result OnlineMenu::startJoining(const Net::ServerAddress& server) {
    // Called for its clearing alone, and its result is dropped: with the names known it would have
    // gone on to ask for a server. `serverGiven` can only be set afterwards, because start()
    // resets it; the second pass through the names then ends in DONE instead.
    start(Purpose::JOIN);
    request.server = server;
    serverGiven = true;
    return nextAfterNames(0);
}

// The names still to ask, from player `from` on: every player's when they are to be changed,
// else only those not known yet. Then the server, or done.
OnlineMenu::Result OnlineMenu::nextAfterNames(std::size_t from) {
    const auto players = static_cast<std::size_t>(Preferences::getOnlinePlayers());
    for (std::size_t player = from; player < players; player++) {
        // With two players and only the second unnamed, the call from 0 passes over player 0 and
        // asks player 1; once that name is accepted the call from 2 finds nobody left and falls
        // through.
        if (request.purpose == Purpose::NAMES || Preferences::getOnlineName(player).empty()) {
            return askName(player);
        }
    }
    // Changing names makes no request: each name was saved as it was accepted, so the menu just
    // goes back.
    if (request.purpose == Purpose::NAMES) return Result::BACK;
    // Filled from player 0 whatever `from` was, so names that did not need asking are in the list
    // too.
    request.names.clear();
    for (std::size_t player = 0; player < players; player++) {
        request.names.push_back(Preferences::getOnlineName(player));
    }
    if (request.purpose == Purpose::HOST || serverGiven) return Result::DONE;
    return askServer();
}

OnlineMenu::Result OnlineMenu::askName(std::size_t player) {
    step = Step::NAME;
    namedPlayer = player;
    // The entry opens with the name kept so far, ready to be changed; it is empty for a player
    // without one.
    nameEntry.setText(Preferences::getOnlineName(player));
    entryTime = sf::Time::Zero;
    return Result::ASKING;
}

// The servers used last, then a line to type another; straight to typing when there are none.
OnlineMenu::Result OnlineMenu::askServer() {
    servers = Preferences::getRecentServers();
    // Has to be read before the line for a new address is added, as the list is never empty after
    // that.
    fromServerList = !servers.empty();
    servers.emplace_back(NEW_ADDRESS_TEXT);
    cursor = 0;
    step = fromServerList ? Step::SERVERS : Step::ADDRESS;
    addressEntry.setText("");
    entryTime = sf::Time::Zero;
    return Result::ASKING;
}

OnlineMenu::Result OnlineMenu::handleEvent(const sf::Event& event) {
    switch (step) {
        case Step::NAME:
            return handleName(event);
        case Step::SERVERS:
            return handleServers(event);
        case Step::ADDRESS:
            return handleAddress(event);
    }
    return Result::ASKING;
}

OnlineMenu::Result OnlineMenu::handleName(const sf::Event& event) {
    const TextEntry::Outcome outcome = nameEntry.handle(event);
    if (outcome == TextEntry::Outcome::ACCEPTED) {
        // The entry checks single characters and the length while typing; the name as a whole is
        // judged only here, on accepting. A refused text stays in the entry to be corrected.
        const std::string why = Net::PlayerName::problem(nameEntry.getText());
        if (!why.empty()) {
            refuse(why);
            return Result::ASKING;
        }
        // Saved before moving on, since nextAfterNames() reads the names from the preferences.
        // Backing out at a later player therefore keeps this one.
        Preferences::setOnlineName(namedPlayer, nameEntry.getText());
        sound(SFX::MENU_SELECTION);
        message.clear();
        return nextAfterNames(namedPlayer + 1);
    }
    if (outcome == TextEntry::Outcome::CANCELLED) {
        sound(SFX::MENU_BACK);
        return Result::BACK;
    }
    answer(event, outcome, NAME_REFUSED, NAME_FULL);
    return Result::ASKING;
}

OnlineMenu::Result OnlineMenu::handleServers(const sf::Event& event) {
    if (!isPress(event)) return Result::ASKING;
    const int lines = static_cast<int>(servers.size());
    if (Input::pressed(event, Key::MENU_UP) || Input::pressed(event, Key::MENU_DOWN)) {
        const bool down = Input::pressed(event, Key::MENU_DOWN);
        // Going up adds lines - 1 instead of taking 1 away, which keeps the remainder from turning
        // negative: with 3 lines, up from 0 gives 2 % 3 = 2, and down from 2 gives 3 % 3 = 0.
        // There is at least the line for a new address, so `lines` is never 0.
        cursor = (cursor + (down ? 1 : lines - 1)) % lines;
        message.clear();
        sound(SFX::MENU_MOVE);
    } else if (Input::pressed(event, Key::CANCEL)) {
        sound(SFX::MENU_BACK);
        return Result::BACK;
    } else if (Input::pressed(event, Key::ACCEPT) || Input::pressed(event, Key::ACCELERATE)) {
        sound(SFX::MENU_SELECTION);
        // The last line is no server but the way to typing one; it must not reach the parser
        // below.
        if (cursor == lines - 1) {
            step = Step::ADDRESS;
            addressEntry.setText("");
            entryTime = sf::Time::Zero;
            return Result::ASKING;
        }
        std::string why;
        if (!Net::ServerAddress::parse(servers[static_cast<std::size_t>(cursor)], request.server,
                                       why)) {
            refuse(why);
            return Result::ASKING;
        }
        return Result::DONE;
    }
    return Result::ASKING;
}

OnlineMenu::Result OnlineMenu::handleAddress(const sf::Event& event) {
    const TextEntry::Outcome outcome = addressEntry.handle(event);
    if (outcome == TextEntry::Outcome::ACCEPTED) {
        std::string why;
        // Parsing fills in the request's server directly, so success leaves nothing more to copy.
        if (!Net::ServerAddress::parse(addressEntry.getText(), request.server, why)) {
            refuse(why);
            return Result::ASKING;
        }
        sound(SFX::MENU_SELECTION);
        message.clear();
        return Result::DONE;
    }
    if (outcome == TextEntry::Outcome::CANCELLED) {
        sound(SFX::MENU_BACK);
        message.clear();
        // Without recent servers typing was the first step, so cancelling leaves the menu.
        // Otherwise the list comes back with its cursor still on the last line, the one that led
        // here.
        if (!fromServerList) return Result::BACK;
        step = Step::SERVERS;
        return Result::ASKING;
    }
    answer(event, outcome, ADDRESS_REFUSED, ADDRESS_FULL);
    return Result::ASKING;
}

void OnlineMenu::answer(const sf::Event& event, TextEntry::Outcome outcome, const char* refused,
                        const char* full) {
    // ACCEPTED and CANCELLED are dealt with by the callers before they get here; whatever else is
    // not named below changes nothing.
    switch (outcome) {
        case TextEntry::Outcome::EDITED:
            message.clear();
            entryTime = sf::Time::Zero;
            // Typing is heard enough on the keyboard; the pad's turns and moves click.
            if (event.type != sf::Event::TextEntered) sound(SFX::MENU_MOVE);
            break;
        case TextEntry::Outcome::REFUSED:
            refuse(refused);
            break;
        case TextEntry::Outcome::FULL:
            refuse(full);
            break;
        default:
            break;
    }
}

// A second refusal replaces the first and gets the full display time again.
void OnlineMenu::refuse(const std::string& why) {
    message = why;
    messageTime = sf::Time::Zero;
    sound(SFX::MENU_BACK);
}

void OnlineMenu::update(const sf::Time& deltaTime) {
    entryTime += deltaTime;
    messageTime += deltaTime;
    // The clock also runs with no message showing, which does no harm: refuse() sets it back to
    // zero with each new one.
    if (messageTime.asSeconds() > MESSAGE_SECONDS) message.clear();
}
