#include "app/command_options.h"

#include <cstring>

#ifndef QUORBEL_VERSION
// A build may define its own value, which has to be a string literal or another C string, as it is
// printed with %s.
#define QUORBEL_VERSION "0"
#endif

namespace {
// Compares the whole argument, so "--help=x" or "-hv" is an unknown option.
bool is(const char* arg, const char* shortName, const char* longName) {
    return std::strcmp(arg, shortName) == 0 || std::strcmp(arg, longName) == 0;
}
}  // namespace

CommandOptions commandOptionsRead(int argc, char** argv) {
    // An item index of argc means there is none; the caller's shift by item - 1 then leaves an
    // argument count of 1.
    CommandOptions options{kOptionsRun, argc, nullptr};
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const char* arg = argv[i];
        // Must come before the option test, which would reject "--" as unknown. For "quorbel --
        // -a.mp3 2" the item index is 2, and after the shift argv[1] is "-a.mp3" and argv[2] is
        // "2". A closing "--" gives argc, hence no item.
        if (std::strcmp(arg, "--") == 0) {
            options.item = i + 1;
            return options;
        }
        // A lone "-" and everything after the first non-option is the item.
        if (arg[0] != '-' || arg[1] == '\0') {
            options.item = i;
            return options;
        }
        if (is(arg, "-h", "--help")) {
            options.mode = kOptionsHelp;
        } else if (is(arg, "-v", "--version")) {
            options.mode = kOptionsVersion;
        } else {
            options.mode = kOptionsBad;
            // Points into argv, not to a copy.
            options.bad = arg;
        }
        // The first option settles the mode, so "-h -x" prints the help and "-x" is never looked
        // at.
        return options;
    }
    return options;
}

void commandOptionsPrintUsage(FILE* out, const FilePlaces& places) {
    std::fprintf(
        out,
        "Usage: quorbel [--] [item [choice]]\n"
        "       quorbel -h | --help | -v | --version\n"
        "\n"
        "Starts the media player on the attached panel, else on the virtual panel window.\n"
        "Whatever it queues is added to the saved library; nothing is replaced.\n"
        "\n"
        "  item    a media file (its folder is queued, the file plays), a folder (queued\n"
        "          with its subfolders), a playlist file (.m3u8) or a stream or device\n"
        "          address (http://, udp://, rtsp://, mms://, dvd://, screen://, dvb-t://,\n"
        "          ...); media options may follow in angle brackets: \"clip.mp4<start-time=5>\"\n"
        "  choice  the track to play: a number (1 = first; -1 = last of a playlist file),\n"
        "          or for a playlist file a word its title, path or tags contain\n"
        "  --      ends the options, so an item may start with \"-\"\n"
        "\n"
        "While it runs, a second launch hands its item to the running player and exits.\n"
        "Closing the window, Ctrl+C and kill end it the normal way: the library and the\n"
        "settings are saved.\n"
        "\n"
        "Files (%s):\n"
        "%s"
        "The library is restored at start and saved at exit; the settings are written\n"
        "back with comments at exit; the resume record keeps the place in the track.\n"
        "\n"
        "Web panel: the panel in any web browser, live and touchable. Set\n"
        "general:webpanel to a port (0 = off, the default) and general:webbind to the\n"
        "address to listen on (default 127.0.0.1, this machine only; a LAN address of\n"
        "this machine lets other devices in). At start the player prints the address\n"
        "to open, http://ADDRESS:PORT/?token=TOKEN; the browser then keeps the token as a\n"
        "cookie. The token is 128 random bits made at the first start and kept,\n"
        "owner-only, in webpanel.token beside the settings file; to change it, delete\n"
        "that file and start again (browsers that had the old one must open the new\n"
        "address). At most four browsers at a time.\n"
        "\n"
        "Environment:\n"
        "  QUORBEL_HOME         a portable tree: the folder holding qrbskin/, where every\n"
        "                       file stays\n"
        "  XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME\n"
        "                       where an installed player keeps its files (default\n"
        "                       ~/.config, ~/.local/share, ~/.local/state, ~/.cache)\n"
        "  QUORBEL_RUNTIME_DIR  where the single-instance lock and the message socket live\n"
        "                       (default $XDG_RUNTIME_DIR/quorbel)\n"
        "  QUORBEL_FB_DEVICE    framebuffer device of the attached panel (default /dev/fb1)\n"
        "  QUORBEL_FB_FORMAT    pixel format of a stand-in file: xrgb8888 or rgb565\n"
        "  QUORBEL_FB_KEYS      input event device of the panel's soft keys\n"
        "  QUORBEL_ZOOM         zoom of the virtual panel window, 1..8 (default 2)\n"
        "  QUORBEL_VLC_ARGS     extra libvlc arguments, split on blanks\n"
        "  QUORBEL_WEBPANEL     the web panel's port for this run, over the setting\n"
        "                       (\"auto\": any free port; 0: off); with it the player\n"
        "                       also starts where there is no panel and no display\n"
        "  DISPLAY              the X display of the virtual panel window\n"
        "\n"
        "Exit codes: 0 after a normal run or a hand-off, 1 when there is no panel, no\n"
        "display and no web panel asked for, 2 for an unknown option, 3 when a second\n"
        "launch could not hand its item to the running player (the reason is printed),\n"
        "4 when a save at exit failed (the library, the settings or the resume record;\n"
        "the reason is printed and the old file is kept).\n",
        places.layout == kLayoutPortable ? "a portable tree: everything beside the program"
                                         : "installed: the XDG folders",
        filePlacesDescribe(places).c_str());
}

void commandOptionsPrintVersion(FILE* out) {
    std::fprintf(out, "quorbel %s\n", QUORBEL_VERSION);
}
