// The console's edit line: typing, the limit, cursor keys, history, Ctrl+F,
// paste and the caret glyph.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/edit_box.h"
#include "ui/text16.h"

namespace {

// Several of these values are also printable characters: 37 is a percent sign, 40 an opening
// bracket and 46 a full stop. That is why cursor keys go through nav() and typed characters
// through key(); sent the wrong way, Delete would type a dot.
enum : int32_t { kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDel = 46 };

// GoogleTest builds a new fixture for each test, so every test starts with its own box and no
// history left from another.
class EditBoxTest : public ::testing::Test {
protected:
    int key(int32_t code) { return editKey(box.get(), nullptr, code); }
    int nav(int32_t code) { return editNavigate(box.get(), code); }
    void type(const std::string& text) {
        // The cast keeps bytes above 127 from turning negative where char is signed. Each byte is
        // sent as one character, so this helper suits ASCII text only.
        for (char c : text) key(static_cast<unsigned char>(c));
    }
    std::string line() { return text16ToUtf8(box->text, static_cast<size_t>(box->length)); }
    // Enter only reports kEditSubmit; the line is taken by the separate editSubmit call. The byte
    // count of text serves as the UTF-16 length, which holds for ASCII. A failed ASSERT here
    // leaves the helper, not the calling test.
    void submit(const std::string& text) {
        type(text);
        ASSERT_EQ(key(13), kEditSubmit);
        EXPECT_EQ(text16ToUtf8(editSubmit(box.get()).c_str(), text.size()), text);
    }
    std::unique_ptr<EditBox> box = std::make_unique<EditBox>();
};

TEST_F(EditBoxTest, TypingStopsAt511Characters) {
    type(std::string(600, 'x'));
    EXPECT_EQ(box->length, 511);
    EXPECT_EQ(box->caret, 511);
    // With 511 characters in place, index 511 holds the terminator, so the text needs 512 units.
    EXPECT_EQ(box->text[511], 0);
    // Pasted text is held to the same limit.
    pasteText(box.get(), u"more");
    EXPECT_EQ(box->length, 511);
}

TEST_F(EditBoxTest, KeyResults) {
    struct Case {
        int32_t key;
        int result;
    } cases[] = {{16, kEditUnused}, {160, kEditUnused}, {161, kEditUnused}, {13, kEditSubmit},
                 {27, kEditEscape}, {'a', kEditUsed},   {3, kEditUsed}};
    for (const Case& c : cases) EXPECT_EQ(key(c.key), c.result) << c.key;
    EXPECT_EQ(line(), "a") << "control codes without a meaning type nothing";
    // The last code is Left plus 0x1000. It must not act as Left, so the whole value counts and
    // not just its low byte.
    for (int32_t code : {32, 33, 45, 47, 0x1000 + 37})
        EXPECT_EQ(nav(code), kEditUnused) << "navigation key " << code;
    EXPECT_EQ(line(), "a");
}

TEST_F(EditBoxTest, EveryCharacterIsTypedAndAPairIsOneCharacter) {
    // Typed as the keyboard delivers them: UTF-16 units, a pair's halves
    // one after the other; a whole code point above U+FFFF works as well.
    const std::u16string typed = u"A\u20ACB\u65E5C\U0001F600D\u1000\uFFFD";
    for (char16_t c : typed) key(c);
    key(0x1F3B5);
    EXPECT_EQ(line(), "A\u20ACB\u65E5C\U0001F600D\u1000\uFFFD\U0001F3B5");
    const int length = box->length;

    // The steps run in order on one box, and each starts from the caret and text the previous one
    // left. The lambdas become plain function pointers, so they can't capture and take the box as
    // a parameter.
    struct Step {
        const char* what;
        int (*act)(EditBox*);
        const char* after;
    } steps[] = {
        {"Backspace removes both halves", [](EditBox* b) { return editKey(b, nullptr, 8); },
         "A\u20ACB\u65E5C\U0001F600D\u1000\uFFFD"},
        {"Left steps over a pair",
         [](EditBox* b) {
             // The caret starts at the end, so the four moves pass U+FFFD, U+1000, D and then both
             // halves of the pair in one step.
             editNavigate(b, kLeft);
             editNavigate(b, kLeft);
             editNavigate(b, kLeft);
             return editNavigate(b, kLeft);  // before the pair
         },
         "A\u20ACB\u65E5C\U0001F600D\u1000\uFFFD"},
        {"Delete removes the pair after the caret",
         [](EditBox* b) { return editNavigate(b, kDel); }, "A\u20ACB\u65E5CD\u1000\uFFFD"},
        {"a second half alone is not typed", [](EditBox* b) { return editKey(b, nullptr, 0xDC00); },
         "A\u20ACB\u65E5CD\u1000\uFFFD"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.act(box.get()), kEditUsed) << step.what;
        EXPECT_EQ(line(), step.after) << step.what;
    }
    // Backspace and Delete each removed one pair of two units; the other steps left the length
    // alone.
    EXPECT_EQ(box->length, length - 4);

    // A pair that no longer fits is not typed half.
    clearEditBox(box.get());
    // One unit is left below the limit of 511. The pair needs two and is dropped whole, while the
    // single unit of U+20AC still fits.
    type(std::string(510, 'x'));
    key(0xD83D);
    key(0xDE00);
    EXPECT_EQ(box->length, 510);
    key(0x20AC);
    EXPECT_EQ(box->length, 511);
}

TEST_F(EditBoxTest, CaretKeysInsertAndDelete) {
    type("abcd");
    nav(kLeft);
    nav(kLeft);
    type("X");  // inserted at the caret
    EXPECT_EQ(line(), "abXcd");
    EXPECT_EQ(box->caret, 3);
    nav(kDel);  // removes the character after the caret
    EXPECT_EQ(line(), "abXd");
    key(8);  // backspace removes the one before
    EXPECT_EQ(line(), "abd");
    EXPECT_EQ(box->caret, 2);
    nav(kHome);
    key(8);  // nothing before the caret
    EXPECT_EQ(line(), "abd");
    nav(kLeft);
    EXPECT_EQ(box->caret, 0);
    nav(kEnd);
    nav(kDel);  // nothing after the caret
    EXPECT_EQ(line(), "abd");
    nav(kRight);
    EXPECT_EQ(box->caret, 3) << "Right stops at the end";
    key(9);
    EXPECT_EQ(line(), "abd\t") << "Tab is typed";
}

TEST_F(EditBoxTest, HistoryRecallsSubmittedLinesAndWraps) {
    submit("one");
    submit("two");
    submit("three");
    EXPECT_EQ(line(), "");
    nav(kUp);
    EXPECT_EQ(line(), "three");
    EXPECT_EQ(box->caret, 5);
    nav(kUp);
    EXPECT_EQ(line(), "two");
    nav(kDown);
    EXPECT_EQ(line(), "three");
    // Eight more lines overwrite the oldest ones.
    clearEditBox(box.get());
    // Recalling lines moved the index, so it is set back to 3, the slot after the three stored
    // lines. Eight stores from there pass through every slot and wrap round to 3, the value
    // expected at the end.
    box->historyIndex = 3;
    for (int i = 0; i < 8; ++i) submit("n" + std::to_string(i));
    for (int slot = 0; slot < kEditHistoryCount; ++slot) {
        const std::string kept = text16ToUtf8(box->history[slot], text16Length(box->history[slot]));
        EXPECT_EQ(kept[0], 'n') << "slot " << slot << " still holds " << kept;
    }
    // An empty line is not stored.
    EXPECT_EQ(key(13), kEditSubmit);
    EXPECT_TRUE(editSubmit(box.get()).empty());
    EXPECT_EQ(box->historyIndex, 3);
}

TEST_F(EditBoxTest, CtrlFKeepsTheLineAndStartsAFind) {
    type("abc");
    // Code 6 stores "abc" in slot 0 and moves the index on to 1, then replaces the line and puts
    // the caret after its six characters.
    key(6);
    EXPECT_EQ(line(), "#find ");
    EXPECT_EQ(box->caret, 6);
    EXPECT_EQ(text16ToUtf8(box->history[0], 3), "abc");
    EXPECT_EQ(box->historyIndex, 1);
}

TEST_F(EditBoxTest, PasteTurnsLineBreaksIntoSpaces) {
    type("ab");
    nav(kLeft);
    // Carriage return and line feed become one space each, so the pair gives two; the tab is kept.
    pasteText(box.get(), u"x\r\ny\tz");
    EXPECT_EQ(line(), "ax  y\tzb");
}

TEST_F(EditBoxTest, CaretGlyphAlternatesAndSitsAtTheCaret) {
    type("ab");
    nav(kLeft);
    editSnapshot(box.get());
    // The literal is split because a hex escape takes as many digits as follow it: joined up,
    // \x05b would be read as the single code 0x5B.
    EXPECT_EQ(std::u16string(box->display),
              u"a\x05"
              u"b");
    editSnapshot(box.get());
    EXPECT_EQ(std::u16string(box->display),
              u"a\x06"
              u"b");
    clearEditBox(box.get());
    editSnapshot(box.get());
    EXPECT_EQ(std::u16string(box->display), u"\x05");
}

TEST_F(EditBoxTest, ViewStartFollowsTheCaretBackOnly) {
    type("abcdef");
    // The caret goes from 6 to 3, before the view start of 4, so the snapshot pulls the view back
    // to 3.
    box->viewStart = 4;
    nav(kLeft);
    nav(kLeft);
    nav(kLeft);  // caret 3, before the view
    EXPECT_EQ(editSnapshot(box.get()), 3);
    nav(kEnd);  // End and Home also reset the view
    EXPECT_EQ(editSnapshot(box.get()), 0);
    box->caret = 40;  // past the end: pulled back
    editSnapshot(box.get());
    EXPECT_EQ(box->caret, 6);
}

TEST(Text16, RoundTripsAndReadsBadBytesAsLatin1) {
    const std::string text = "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5";
    EXPECT_EQ(text16ToUtf8(utf8ToText16(text.c_str()).c_str(), utf8ToText16(text.c_str()).size()),
              text);
    // 0xE9 would open a three-byte UTF-8 sequence, but z can't continue it, so the byte is read as
    // U+00E9 and z is kept.
    EXPECT_EQ(utf8ToText16("a\xE9z"), u"a\u00E9z");
    // A first half with no second half after it can't be encoded, so it comes out as U+FFFD, the
    // bytes EF BF BD.
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(text16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

}  // namespace
