// A small film made by ffmpeg for the stream-information tests: 6 s of a
// 160 x 120 test picture, three named chapters of 2 s ("Opening", "Middle",
// "Ending"), two audio tracks tagged English and French, and one English
// subtitle track (its source is not named like the film, so libvlc does
// not load it a second time beside it).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

/** Writes "film.mkv" into `folder`; returns its path, or "" when ffmpeg
 *  failed. */
inline std::string writeChapteredFilm(const std::string& folder) {
    std::ofstream(folder + "/chapters.txt") << ";FFMETADATA1\ntitle=Three Chapters\n"
                                               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
                                               "title=Opening\n"
                                               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\n"
                                               "title=Middle\n"
                                               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\n"
                                               "title=Ending\n";
    std::ofstream(folder + "/lines.srt") << "1\n00:00:00,000 --> 00:00:05,900\nHello subtitle\n";
    const std::string film = folder + "/film.mkv";
    const std::string command =
        "cd '" + folder +
        "' && ffmpeg -loglevel error -y"
        " -f lavfi -i testsrc=size=160x120:rate=10:duration=6"
        " -f lavfi -i sine=f=440:d=6:sample_rate=8000 -f lavfi -i sine=f=660:d=6:sample_rate=8000"
        " -i lines.srt -i chapters.txt -map 0 -map 1 -map 2 -map 3 -map_metadata 4 -map_chapters 4"
        " -metadata:s:a:0 language=eng -metadata:s:a:0 title=English"
        " -metadata:s:a:1 language=fre -metadata:s:a:1 title=French"
        " -metadata:s:s:0 language=eng -c:v mpeg4 -q:v 10 -c:a libvorbis -c:s srt film.mkv";
    return std::system(command.c_str()) == 0 ? film : std::string();
}
