// A transport stream with a programme guide, for the guide tests: ffmpeg
// writes two programmes with their service table, and this adds the
// present/following event table (EIT, PID 0x12) that ffmpeg does not write,
// so that libvlc's own demuxer reads the guide from the stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

struct GuideStreamEvent {
    uint16_t id;
    int64_t start;  // seconds since 1970, UTC
    int duration;   // seconds
    const char* name;
    const char* text;
};

namespace guide_stream_detail {

inline uint32_t crc32Mpeg(const std::vector<uint8_t>& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline uint8_t bcd(int value) {
    return static_cast<uint8_t>((value / 10) << 4 | (value % 10));
}

// One present/following section of the actual stream for a service.
inline std::vector<uint8_t> eitSection(uint16_t service, uint16_t stream, uint16_t network,
                                       const std::vector<GuideStreamEvent>& events) {
    std::vector<uint8_t> body;
    auto put16 = [&](int v) {
        body.push_back(static_cast<uint8_t>(v >> 8));
        body.push_back(static_cast<uint8_t>(v));
    };
    put16(service);
    body.push_back(0xC1);  // version 0, current
    body.push_back(0);     // section number
    body.push_back(0);     // last section number
    put16(stream);
    put16(network);
    body.push_back(0);     // segment last section number
    body.push_back(0x4E);  // last table id
    for (const GuideStreamEvent& e : events) {
        put16(e.id);
        const int64_t day = e.start / 86400;
        const int seconds = static_cast<int>(e.start % 86400);
        put16(static_cast<int>(day + 40587));  // Modified Julian Date
        body.push_back(bcd(seconds / 3600));
        body.push_back(bcd(seconds / 60 % 60));
        body.push_back(bcd(seconds % 60));
        body.push_back(bcd(e.duration / 3600));
        body.push_back(bcd(e.duration / 60 % 60));
        body.push_back(bcd(e.duration % 60));
        const std::string name = e.name, text = e.text;
        std::vector<uint8_t> d = {0x4D, 0, 'e', 'n', 'g', static_cast<uint8_t>(name.size())};
        d.insert(d.end(), name.begin(), name.end());
        d.push_back(static_cast<uint8_t>(text.size()));
        d.insert(d.end(), text.begin(), text.end());
        d[1] = static_cast<uint8_t>(d.size() - 2);
        put16(0x8000 | static_cast<int>(d.size()));  // running, descriptors length
        body.insert(body.end(), d.begin(), d.end());
    }
    const int length = static_cast<int>(body.size()) + 4;  // with the CRC
    std::vector<uint8_t> section = {0x4E, static_cast<uint8_t>(0xF0 | (length >> 8)),
                                    static_cast<uint8_t>(length)};
    section.insert(section.end(), body.begin(), body.end());
    const uint32_t crc = crc32Mpeg(section);
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(static_cast<uint8_t>(crc >> shift));
    return section;
}

inline std::vector<uint8_t> eitPacket(const std::vector<uint8_t>& section, int counter) {
    std::vector<uint8_t> packet = {0x47, 0x40, 0x12, static_cast<uint8_t>(0x10 | (counter & 15)),
                                   0x00};
    packet.insert(packet.end(), section.begin(), section.end());
    packet.resize(188, 0xFF);
    return packet;
}

}  // namespace guide_stream_detail

/** Writes "guide.ts" (10 s, two programmes named "First [Net 1]" and
 *  "Second [Net 2]", service ids 1 and 2) into `folder`, each programme with
 *  the given events in its guide. Returns its path, or "" when ffmpeg
 *  failed or the events do not fit one packet. */
inline std::string writeGuideStream(const std::string& folder,
                                    const std::vector<GuideStreamEvent>& events) {
    using namespace guide_stream_detail;
    const std::string plain = folder + "/plain.ts";
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10:duration=10"
        " -f lavfi -i sine=f=440:d=10:sample_rate=8000"
        " -map 0:v -map 1:a -map 0:v -map 1:a -c:v mpeg2video -c:a mp2"
        " -program program_num=1:title='First [Net 1]':st=0:st=1"
        " -program program_num=2:title='Second [Net 2]':st=2:st=3"
        " -metadata service_provider=Net -f mpegts '" +
        plain + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    std::FILE* in = std::fopen(plain.c_str(), "rb");
    if (in == nullptr) return std::string();
    std::vector<uint8_t> ts;
    uint8_t packet[188];
    while (std::fread(packet, 1, 188, in) == 188) ts.insert(ts.end(), packet, packet + 188);
    std::fclose(in);
    std::vector<std::vector<uint8_t>> sections;
    for (uint16_t service : {1, 2}) sections.push_back(eitSection(service, 1, 0xFF01, events));
    for (const auto& s : sections)
        if (s.size() > 183) return std::string();
    const std::string path = folder + "/guide.ts";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return std::string();
    int counter = 0;
    for (size_t at = 0; at < ts.size(); at += 188) {
        std::fwrite(&ts[at], 1, 188, out);
        // The guide comes round every 100 packets, as broadcasters repeat it.
        if ((at / 188) % 100 == 0) {
            for (const auto& s : sections) {
                const std::vector<uint8_t> p = eitPacket(s, counter++);
                std::fwrite(p.data(), 1, p.size(), out);
            }
        }
    }
    std::fclose(out);
    return path;
}
