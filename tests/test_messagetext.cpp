// Text from outside as a message shows it: nothing that could drive a terminal gets through,
// letters of any script do, and long text is cut.
#include <gtest/gtest.h>

#include <string>

#include "shared/messagetext.h"

namespace {

TEST(MessageText, ControlsAndBrokenUtf8AreEscapedAndLettersKept) {
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } table[] = {
        {"plain text", "music_volume=35", "music_volume=35"},
        {"escape sequences", "\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
        {"line ends", "a\nb\r\n", "a\\x0ab\\x0d\\x0a"},
        {"tab and backslash", "a\tb\\c", "a\\tb\\\\c"},
        {"delete", "a\x7f", "a\\x7f"},
        {"a lone eight-bit control introducer", "\x9b" "31m", "\\x9b31m"},
        {"a C1 control in UTF-8", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
        {"letters in UTF-8", "tr\xc3\xa8s \xe6\x97\xa5 \xf0\x9f\x8f\x81", "tr\xc3\xa8s \xe6\x97\xa5 \xf0\x9f\x8f\x81"},
        {"a right-to-left override", "a\xe2\x80\xae" "b", "a\\xe2\\x80\\xaeb"},
        {"a line separator", "a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8b"},
        {"an overlong form of a slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a letter cut short", "a\xc3", "a\\xc3"},
        {"a lone continuation byte", "\x80" "a", "\\x80a"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(MessageText::printable(row.text), row.shown) << row.what;
    }
}

TEST(MessageText, LongTextIsCutWithHowMuchMoreThereWas) {
    EXPECT_EQ(MessageText::printable(std::string(100, 'k'), 10),
              std::string(10, 'k') + "... (90 more bytes)");
    EXPECT_EQ(MessageText::quoted("abcdef", 3), "'abc... (3 more bytes)'");
    // A letter the cut goes through is not shown half.
    EXPECT_EQ(MessageText::printable("ab\xc3\xa8", 3), "ab\\xc3... (1 more byte)");
    // A path is shown whole unless it is longer than any the system takes.
    const std::string deep = "/" + std::string(3000, 'd') + "/\x1b";
    EXPECT_EQ(MessageText::path(deep), "/" + std::string(3000, 'd') + "/\\x1b");
    const std::string endless(MessageText::LONGEST_PATH + 10, 'p');
    EXPECT_EQ(MessageText::path(endless),
              std::string(MessageText::LONGEST_PATH, 'p') + "... (10 more bytes)");
}

}  // namespace
