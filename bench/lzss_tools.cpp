// The LZSS of the container's compressed blocks, written plainly from its public description,
// as yardsticks and input makers for the benchmarks:
//
//   lzss_tools encode IN OUT   the classic greedy encoder: at each byte the longest copy
//                              (2 to 17 bytes) that the ring holds, else a literal
//   lzss_tools decode IN OUT   the plain decoder: one bit at a time, a real ring
//
// Bits go most significant first: 1 and an 8-bit literal, or 0, a 10-bit ring position P and
// a 4-bit count C, which copies C + 2 bytes from ring position P - 1 on; the 1024-byte ring
// starts zero-filled and is written from position 0; P = 0 ends the data.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kRing = 1024;
constexpr unsigned kShortest = 2;
constexpr unsigned kLongest = 17;

std::vector<unsigned char> ReadFile(const char* path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    unsigned char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

class BitWriter {
public:
    void Put(unsigned value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            current_ = static_cast<unsigned char>(current_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8) {
                bytes.push_back(current_);
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    void Finish() {
        if (filled_ > 0) bytes.push_back(static_cast<unsigned char>(current_ << (8 - filled_)));
    }
    std::vector<unsigned char> bytes;

private:
    unsigned char current_ = 0;
    unsigned filled_ = 0;
};

// Greedy, with a chain of earlier places of each two-byte prefix within the ring's reach.
std::vector<unsigned char> Encode(const std::vector<unsigned char>& data) {
    BitWriter out;
    std::vector<std::int64_t> head(1 << 16, -1);
    std::vector<std::int64_t> previous(data.size(), -1);
    const auto prefix = [&](std::size_t at) { return data[at] << 8 | data[at + 1]; };
    const auto remember = [&](std::size_t at) {
        if (at + 1 >= data.size()) return;
        previous[at] = head[prefix(at)];
        head[prefix(at)] = static_cast<std::int64_t>(at);
    };
    for (std::size_t at = 0; at < data.size();) {
        unsigned best = 0;
        std::size_t bestFrom = 0;
        if (at + 1 < data.size()) {
            for (std::int64_t from = head[prefix(at)]; from >= 0 && at - from <= kRing; from = previous[from]) {
                // Ring position P - 1 = from mod 1024: P = 0 would end the data.
                if ((from + 1) % kRing == 0) continue;
                unsigned length = 0;
                while (length < kLongest && at + length < data.size() && data[from + length] == data[at + length]) ++length;
                if (length > best) {
                    best = length;
                    bestFrom = static_cast<std::size_t>(from);
                }
                if (best == kLongest) break;
            }
        }
        if (best >= kShortest) {
            out.Put(0, 1);
            out.Put(static_cast<unsigned>((bestFrom + 1) % kRing), 10);
            out.Put(best - kShortest, 4);
        } else {
            best = 1;
            out.Put(1, 1);
            out.Put(data[at], 8);
        }
        for (unsigned i = 0; i < best; ++i) remember(at + i);
        at += best;
    }
    out.Finish();
    return out.bytes;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "encode") != 0 && std::strcmp(argv[1], "decode") != 0)) {
        std::fprintf(stderr, "usage: lzss_tools encode|decode IN OUT\n");
        return 2;
    }
    const std::vector<unsigned char> in = ReadFile(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    bool ok = true;
    if (std::strcmp(argv[1], "encode") == 0) {
        const std::vector<unsigned char> encoded = Encode(in);
        ok = std::fwrite(encoded.data(), 1, encoded.size(), out) == encoded.size();
    } else {
        ok = Decode(in, out);
    }
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
