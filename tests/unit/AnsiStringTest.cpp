/*
 * Unit tests for AnsiString's one-based positions, clamped substrings and deletions, and for
 * Cp1251ToUtf8 on stored message texts and on single bytes at the edges of its table.
 */
#include <gtest/gtest.h>

#include "toolkit/AnsiString.h"
#include "toolkit/Encoding.h"
#include "convert/Messages.h"

namespace {

TEST(AnsiStringTest, PositionsCountFromOneAndZeroMeansNotFound) {
    // Positions here run a=1 and backslash=2, so "b.c" starts at 3, ':' sits at 6 and the last '.'
    // at 8; LastDelimiter takes the last of any listed character.
    const AnsiString s = "a\\b.c:d.e";
    EXPECT_EQ(s.Pos("b.c"), 3);
    EXPECT_EQ(s.Pos("x"), 0);
    EXPECT_EQ(s.LastDelimiter("\\:"), 6);
    EXPECT_EQ(s.LastDelimiter("."), 8);
    EXPECT_EQ(s.LastDelimiter("/"), 0);
    EXPECT_EQ(s.SubString(3, 3), "b.c");
    // A count past the end is cut at the string's end, while an index of 0 or past the length
    // gives an empty string.
    EXPECT_EQ(s.SubString(8, 100), ".e");
    EXPECT_EQ(s.SubString(0, 2), "");
    EXPECT_EQ(s.SubString(10, 1), "");
}

TEST(AnsiStringTest, DeleteOutsideTheStringRemovesNothing) {
    struct Case { int index; int count; const char* left; };
    // Here {1,2} drops "ab", and {4,9} drops everything from the fourth character on, leaving
    // "abc".
    for (const Case& c : {Case{1, 2, "cde"}, Case{4, 9, "abc"}, Case{0, 3, "abcde"},
                          Case{6, 1, "abcde"}, Case{2, 0, "abcde"}}) {
        AnsiString s = "abcde";
        EXPECT_EQ(s.Delete(c.index, c.count), c.left) << c.index << "," << c.count;
    }
}

TEST(EncodingTest, StoredTextsReadAsUtf8) {
    struct Case { std::string stored; std::string shown; };
    for (const Case& c : {Case{Messages::kCaptionErrorRu, "Ошибка"},
                          Case{Messages::kCaptionMessageRu, "Сообщение"},
                          Case{Messages::kNoDataBlocks, "Нет блоков данных"},
                          Case{"\xA8\xB8\x88\xB9 ok", "Ёё€№ ok"},
                          Case{"\x98", "\xEF\xBF\xBD"},
                          // Where the table's runs meet: ASCII, the mapped half, the alphabet.
                          Case{"\x7F", "\x7F"}, Case{"\x80", "Ђ"}, Case{"\xBF", "ї"},
                          Case{"\xC0", "А"}, Case{"\xFF", "я"}}) {
        EXPECT_EQ(Cp1251ToUtf8(c.stored), c.shown);
    }
}

}  // namespace
