// The x86 unit: PCLMULQDQ folds 128 bits at a time, VPCLMULQDQ with AVX-512 four times as
// many; which of them runs is chosen when the processor is known.
#include "vbf/format/Crc16Folding.h"

#include "vbf/format/Checksums.h"

#include <immintrin.h>

namespace vbf {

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

// The 128-bit remainder, with the bytes after it, through the tables.
std::uint16_t FinishByTables(__m128i remainder, const unsigned char* data, std::size_t length);

__attribute__((target("pclmul,ssse3"))) std::uint16_t FinishByTables(__m128i remainder, const unsigned char* data,
                                                                     std::size_t length) {
    alignas(16) unsigned char folded[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(remainder, reverse));
    return Crc16ByTables(data, length, Crc16ByTables(folded, sizeof folded, 0));
}

// Four 128-bit remainders, 64 bytes a step.
__attribute__((target("pclmul,ssse3"))) std::uint16_t FoldNarrow(const unsigned char* data, std::size_t length,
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
    return FinishByTables(remainder, data, length);
}

// GCC 12's 512-bit intrinsics start from registers it calls uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define VBF_WIDE_TARGET __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

VBF_WIDE_TARGET inline __m512i LoadWide(const unsigned char* data) {
    const __m512i reverse =
        _mm512_broadcast_i32x4(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    return _mm512_shuffle_epi8(_mm512_loadu_si512(data), reverse);
}

VBF_WIDE_TARGET inline __m512i FoldWide(__m512i remainders, __m512i constants) {
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(remainders, constants, 0x00),
                            _mm512_clmulepi64_epi128(remainders, constants, 0x11));
}

// Sixteen 128-bit remainders in four 512-bit registers, 256 bytes a step.
VBF_WIDE_TARGET std::uint16_t FoldWide(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    const __m512i by256Bytes = _mm512_broadcast_i32x4(Constants(FoldBy(2048)));
    const __m512i by64Bytes = _mm512_broadcast_i32x4(Constants(FoldBy(512)));
    const __m128i by16Bytes = Constants(FoldBy(128));

    __m512i lane[4];
    for (int i = 0; i < 4; ++i) lane[i] = LoadWide(data + 64 * i);
    lane[0] = _mm512_xor_si512(lane[0], _mm512_set_epi64(0, 0, 0, 0, 0, 0,
                                                         static_cast<long long>(std::uint64_t{crc} << 48), 0));
    data += 256;
    length -= 256;
    for (; length >= 256; data += 256, length -= 256) {
        for (int i = 0; i < 4; ++i) lane[i] = _mm512_xor_si512(FoldWide(lane[i], by256Bytes), LoadWide(data + 64 * i));
    }
    __m512i wide = lane[0];
    for (int i = 1; i < 4; ++i) wide = _mm512_xor_si512(FoldWide(wide, by64Bytes), lane[i]);
    for (; length >= 64; data += 64, length -= 64) wide = _mm512_xor_si512(FoldWide(wide, by64Bytes), LoadWide(data));

    __m128i remainder = _mm512_extracti32x4_epi32(wide, 0);
    remainder = _mm_xor_si128(Fold(remainder, by16Bytes), _mm512_extracti32x4_epi32(wide, 1));
    remainder = _mm_xor_si128(Fold(remainder, by16Bytes), _mm512_extracti32x4_epi32(wide, 2));
    remainder = _mm_xor_si128(Fold(remainder, by16Bytes), _mm512_extracti32x4_epi32(wide, 3));
    for (; length >= 16; data += 16, length -= 16) {
        remainder = _mm_xor_si128(Fold(remainder, by16Bytes), LoadBigEndian(data));
    }
    return FinishByTables(remainder, data, length);
}

#pragma GCC diagnostic pop

bool WideFoldingAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("vpclmulqdq");
    return available;
}

// Below this the wide registers do not pay for their start.
constexpr std::size_t kWideFoldingMinimum = 512;

}  // namespace

bool Crc16FoldingAvailable() {
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return available;
}

std::uint16_t Crc16ByFolding(const unsigned char* data, std::size_t length, std::uint16_t crc) {
    if (length >= kWideFoldingMinimum && WideFoldingAvailable()) {
        return FoldWide(data, length, crc);
    }
    return FoldNarrow(data, length, crc);
}

}  // namespace vbf
