// The settings reader against iniparser_load itself: the same dictionary
// (keys, values, order) and the same messages for every file, tricky lines
// and random ones alike.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/config_test_util.h"
#include "config/settings_internal.h"
#include "support/temp_dir.h"

namespace {

// The dictionary as text, or "(rejected)", followed by what was said.
std::string describe(dictionary* d, const std::string& said) {
    std::string out;
    if (d == nullptr) {
        out = "(rejected)";
    } else {
        out = "n=" + std::to_string(d->n) + "\n";
        // The loop runs over the slots, not over the `n` entries, because slots can be empty;
        // those have a null key and are skipped.
        for (ssize_t i = 0; i < d->size; ++i) {
            if (d->key[i] == nullptr) continue;
            // Brackets around a value keep an empty one, "[]", apart from a section, which has no
            // value at all. The hash is included so that the stored entries match too, not just
            // their text.
            out += std::string(d->key[i]) + " => " +
                   (d->val[i] ? "[" + std::string(d->val[i]) + "]" : std::string("(section)")) +
                   " #" + std::to_string(d->hash[i]) + "\n";
        }
        // Takes over the dictionary, so the two callers below must not use it afterwards.
        dictionary_del(d);
    }
    return out + "said: " + said;
}

std::string withIniparser(const std::string& path) {
    testing::internal::CaptureStderr();
    dictionary* d = iniparser_load(path.c_str());
    return describe(d, testing::internal::GetCapturedStderr());
}

// Gets the text directly, while iniparser reads the file. Both are given the same path, so
// messages that name it can be compared.
std::string withOurs(const std::string& path, const std::string& text) {
    testing::internal::CaptureStderr();
    dictionary* d = settingsParse(path.c_str(), text);
    return describe(d, testing::internal::GetCapturedStderr());
}

// The lines of 1015 to 1017 characters lie around iniparser's buffer limit: with "skin = " they
// come to 1022, 1023 and 1024.
TEST(SettingsRead, GivesTheDictionaryIniparserGives) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    std::vector<std::string> texts = {
        "",
        "x",
        "\n\n[general]\nfps = 30 ; GUI update rate\nskin=GlassLite320\n",
        "k = 1\n[ ]\nk = 2\n[]\nk = 3\n[General]\nK = 4\nk = 5\n",
        "[a]\nq = \"x ; y\" ; c\nr = 'it''s'\ns = \"\"\nt = ''\nu =\nv = ;x\nw = #y\n",
        "[a]\nlong = one \\\n  two \\\nthree\n  \tindented = yes\t\n",
        "[a]\nno equals here\n= starts\nkey = value\n",
        "[x = y] ; a note\n[a:b]\n[a]\nb = 1\n",
        "[general]\nskin = " + std::string(1100, 's') + "\n",
        "[general]\nskin = " + std::string(1015, 's') + "\n",
        "[general]\nskin = " + std::string(1016, 's'),
        "[general]\nskin = " + std::string(1017, 's'),
        "[a]\nk = \\\n",
        "[a]\r\nk = v\r\n; c\r\n",
        std::string("[a]\nk = v\0w\nj = 2\n", 19),
    };
    // Random files over the characters that matter to the reader.
    std::mt19937 random(28);
    // The line feed stands twice among the 17 characters, which makes lines short enough for many
    // to parse. The generator has a fixed seed and its numbers are used directly, so a failing
    // text turns up again on the next run.
    const std::string alphabet = "[]=;#\"' \t\\\n\nabK:.";
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 1200);
        for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        writeText(path, text);
        ASSERT_EQ(withOurs(path, text), withIniparser(path)) << "file:\n" << text;
    }
}

}  // namespace
