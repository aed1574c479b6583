// The LZSS of the container's compressed blocks, written plainly from its public description,
// as yardsticks and input makers for the benchmarks:
//
//   lzss_tools encode IN OUT   the classic greedy encoder (LzssGreedy.h): at each byte the
//                              longest copy (2 to 17 bytes) that the ring holds, else a literal
//   lzss_tools decode IN OUT   the plain decoder: one bit at a time, a real ring
//   lzss_tools compare IN      the library's encoder beside the greedy one on the data in IN:
//                              the sizes, and the MB/s of each (the median of three runs);
//                              exit status 1 when the library's output does not decode to IN
//                              or is larger than the greedy one's
//
// Bits go most significant first: 1 and an 8-bit literal, or 0, a 10-bit ring position P and
// a 4-bit count C, which copies C + 2 bytes from ring position P - 1 on; the 1024-byte ring
// starts zero-filled and is written from position 0; P = 0 ends the data.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/LzssGreedy.h"
#include "vbf/codecs/Decoders.h"
#include "vbf/codecs/LzssEncoder.h"

namespace {

constexpr unsigned kRing = 1024;
constexpr unsigned kShortest = 2;

std::vector<unsigned char> ReadFile(const char* path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    unsigned char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

bool Decode(const std::vector<unsigned char>& stored, std::FILE* out) {
    unsigned char ring[kRing] = {};
    unsigned write = 0;
    std::vector<unsigned char> buffer;
    buffer.reserve(1 << 16);
    const std::size_t bits = stored.size() * 8;
    std::size_t at = 0;
    const auto take = [&](unsigned width) {
        unsigned value = 0;
        for (; width > 0; --width, ++at) value = value << 1 | ((stored[at / 8] >> (7 - at % 8)) & 1);
        return value;
    };
    const auto put = [&](unsigned char byte) {
        ring[write] = byte;
        write = (write + 1) % kRing;
        buffer.push_back(byte);
        if (buffer.size() == buffer.capacity()) {
            std::fwrite(buffer.data(), 1, buffer.size(), out);
            buffer.clear();
        }
    };
    while (bits - at >= 9) {
        if (take(1) == 1) {
            put(static_cast<unsigned char>(take(8)));
            continue;
        }
        if (bits - at < 14) break;
        const unsigned position = take(10);
        const unsigned count = take(4) + kShortest;
        if (position == 0) break;
        for (unsigned i = 0; i < count; ++i) put(ring[(position - 1 + i) % kRing]);
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    return !std::ferror(out);
}

using Encoder = std::vector<unsigned char> (*)(const unsigned char*, std::size_t);

struct Encoding {
    std::vector<unsigned char> stored;
    double megabytesPerSecond = 0;  // the median of three runs
};

Encoding TimeEncoder(Encoder encode, const std::vector<unsigned char>& data) {
    Encoding encoding;
    std::vector<double> rates;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        encoding.stored = encode(data.data(), data.size());
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        rates.push_back(data.size() / 1e6 / seconds.count());
    }
    std::sort(rates.begin(), rates.end());
    encoding.megabytesPerSecond = rates[1];
    return encoding;
}

// Compares what the library's streaming decoder hands on with the data, as it comes.
class Comparer final : public vbf::DecodedSink {
public:
    explicit Comparer(const std::vector<unsigned char>& data) : data_(data) {}
    vbf::Status Decoded(const unsigned char* data, std::size_t length) override {
        same_ = same_ && length <= data_.size() - at_ && std::equal(data, data + length, data_.begin() + at_);
        at_ += same_ ? length : 0;
        return vbf::Status::Ok;
    }
    bool Whole() const { return same_ && at_ == data_.size(); }

private:
    const std::vector<unsigned char>& data_;
    std::size_t at_ = 0;
    bool same_ = true;
};

bool DecodesTo(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& data) {
    Comparer comparer(data);
    const auto decoder = vbf::MakeLzssDecoder(comparer);
    decoder->Start();
    return decoder->Feed(stored.data(), stored.size()) == vbf::Status::Ok && decoder->Finish() == vbf::Status::Ok &&
           comparer.Whole();
}

int Compare(const std::vector<unsigned char>& data) {
    const Encoding greedy = TimeEncoder(EncodeLzssGreedy, data);
    const Encoding library = TimeEncoder(vbf::EncodeLzss, data);
    std::printf("data %zu bytes\n", data.size());
    std::printf("greedy %zu bytes %.1f MB/s\n", greedy.stored.size(), greedy.megabytesPerSecond);
    std::printf("library %zu bytes %.1f MB/s\n", library.stored.size(), library.megabytesPerSecond);
    if (!DecodesTo(library.stored, data)) {
        std::fprintf(stderr, "lzss_tools: the library's encoding does not decode to the data\n");
        return 1;
    }
    if (library.stored.size() > greedy.stored.size()) {
        std::fprintf(stderr, "lzss_tools: the library's encoding is larger than the greedy one\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "compare") == 0) return Compare(ReadFile(argv[2]));
    if (argc != 4 || (std::strcmp(argv[1], "encode") != 0 && std::strcmp(argv[1], "decode") != 0)) {
        std::fprintf(stderr, "usage: lzss_tools encode|decode IN OUT, or lzss_tools compare IN\n");
        return 2;
    }
    const std::vector<unsigned char> in = ReadFile(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    bool ok = true;
    if (std::strcmp(argv[1], "encode") == 0) {
        const std::vector<unsigned char> encoded = EncodeLzssGreedy(in.data(), in.size());
        ok = std::fwrite(encoded.data(), 1, encoded.size(), out) == encoded.size();
    } else {
        ok = Decode(in, out);
    }
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
