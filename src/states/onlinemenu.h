#pragma once

#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "input/textentry.h"
#include "net/serveraddress.h"

// What the title asks before an online race: the players' names (once: they are kept in the
// preferences), and for joining or watching which server, from the last ones used or typed
// anew. It runs inside the title's menus (StartMenu), which draw it on their panel; it reads
// and changes the online preferences and answers every entry that cannot be taken with a line
// on the panel ("port 70000 is out of range").
class OnlineMenu {
   public:
    enum class Purpose { HOST, JOIN, WATCH, NAMES };
    enum class Step { NAME, SERVERS, ADDRESS };
    // What a handled event leaves the menu at: still asking, back to the online lines, or done
    // (the request is complete).
    enum class Result { ASKING, BACK, DONE };

    struct Request {
        Purpose purpose = Purpose::HOST;
        // One per player of this machine (none to watch).
        std::vector<std::string> names;
        Net::ServerAddress server;  // JOIN and WATCH
    };

    // A refusal stays on the panel this long, or until the next key.
    static constexpr float MESSAGE_SECONDS = 4.0f;
    // The characters the pad turns through, in order.
    static constexpr const char* NAME_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789 ";
    static constexpr const char* ADDRESS_ALPHABET = "0123456789.:abcdefghijklmnopqrstuvwxyz-[]";

    using Sound = std::function<void(SFX)>;
    explicit OnlineMenu(Sound sound);

    // Starts asking for a purpose: DONE at once when nothing needs asking (hosting with the
    // names known).
    Result start(Purpose purpose);
    // The request `--join ADDRESS` makes: the names asked first when they are not known.
    Result startJoining(const Net::ServerAddress& server);
    Result handleEvent(const sf::Event& event);
    void update(const sf::Time& deltaTime);

    Step getStep() const { return step; }
    Purpose getPurpose() const { return request.purpose; }
    const TextEntry& getEntry() const { return step == Step::NAME ? nameEntry : addressEntry; }
    // The player whose name is asked (0 or 1).
    std::size_t getNamedPlayer() const { return namedPlayer; }
    // The server lines: the recent servers, then the line to type a new one.
    const std::vector<std::string>& getServers() const { return servers; }
    int getCursor() const { return cursor; }
    // The refusal shown now (empty: none).
    const std::string& getMessage() const { return message; }
    // Seconds since the entry last changed (the text cursor blinks from then).
    float getEntrySeconds() const { return entryTime.asSeconds(); }
    const Request& getRequest() const { return request; }

    static constexpr const char* NEW_ADDRESS_TEXT = "new address";

   private:
    Result nextAfterNames(std::size_t from);
    Result askName(std::size_t player);
    Result askServer();
    Result handleName(const sf::Event& event);
    Result handleServers(const sf::Event& event);
    Result handleAddress(const sf::Event& event);
    // The entry's outcome as far as every entry shares it: refusals shown, sounds played.
    void answer(const sf::Event& event, TextEntry::Outcome outcome, const char* refused,
                const char* full);
    void refuse(const std::string& why);

    Sound sound;
    Step step = Step::NAME;
    Request request;
    TextEntry nameEntry;
    TextEntry addressEntry;
    std::size_t namedPlayer = 0;
    std::vector<std::string> servers;
    int cursor = 0;
    std::string message;
    sf::Time messageTime;
    sf::Time entryTime;
    bool fromServerList = false;
    // `--join` named the server: only the names may still be asked.
    bool serverGiven = false;
};
