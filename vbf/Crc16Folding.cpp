#include "Crc16Folding.h"

#include "Checksums.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VBF_CRC16_FOLDING 1
#include <immintrin.h>
#endif

namespace vbf {

#if VBF_CRC16_FOLDING

namespace {

// x^n modulo the polynomial x^16 + x^12 + x^5 + 1.
constexpr std::uint64_t PowerOfX(unsigned n) {
    std::uint32_t remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder <<= 1;
        if (remainder & 0x10000) remainder ^= 0x11021;
    }
    return remainder;
}

// A 128-bit remainder moved `bits` further along the message keeps its value modulo the
// polynomial when each 64-bit half is multiplied by the power of x that it moves by.
struct FoldConstants {
    std::uint64_t low;
    std::uint64_t high;
};
constexpr FoldConstants FoldBy(unsigned bits) { return {PowerOfX(bits), PowerOfX(bits + 64)}; }

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i remainder, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(remainder, constants, 0x00),
                         _mm_clmulepi64_si128(remainder, constants, 0x11));
}

// The message's first byte holds its highest powers: 16 bytes read as one big-endian number.
__attribute__((target("pclmul,ssse3"))) inline __m128i LoadBigEndian(const unsigned char* data) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Constants(FoldConstants k) {
    return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

}  // namespace

bool Crc16FoldingAvailable() {
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return available;
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length,
                                                                     std::uint16_t crc) {
    const __m128i by64Bytes = Constants(FoldBy(512));
    const __m128i by16Bytes = Constants(FoldBy(128));

    // The running value enters as the first 16 bits of the message.
    __m128i lane[4];
    for (int i = 0; i < 4; ++i) lane[i] = LoadBigEndian(data + 16 * i);
    lane[0] = _mm_xor_si128(lane[0], _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0));
    data += 64;
    length -= 64;
    for (; length >= 64; data += 64, length -= 64) {
        for (int i = 0; i < 4; ++i) lane[i] = _mm_xor_si128(Fold(lane[i], by64Bytes), LoadBigEndian(data + 16 * i));
    }
    __m128i remainder = lane[0];
    for (int i = 1; i < 4; ++i) remainder = _mm_xor_si128(Fold(remainder, by16Bytes), lane[i]);
    for (; length >= 16; data += 16, length -= 16) {
        remainder = _mm_xor_si128(Fold(remainder, by16Bytes), LoadBigEndian(data));
    }

    alignas(16) unsigned char folded[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(remainder, reverse));
    return Crc16ByTables(data, length, Crc16ByTables(folded, sizeof folded, 0));
}

#else

bool Crc16FoldingAvailable() { return false; }
std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    return Crc16ByTables(data, length, crc);
}

#endif

}  // namespace vbf
