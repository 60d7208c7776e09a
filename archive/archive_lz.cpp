// Decoding the archive's LZ blocks: literals are plain bytes, back
// references start with the block's escape byte.
//
// Block head: decoded size (4), block size counting the head (4), escape (1).
// After the escape a code byte C (not the escape itself) packs
//   bits 3-7 length low bits, bit 2 "one more length byte", bits 0-1 distance bytes - 1
// where C is one less than stored when it lies above the escape byte.

#include <cstring>

#include "archive/file_layer.h"

namespace {

// Copies len bytes from dist bytes back; a short distance repeats its bytes
// as a pattern. The pattern chunk doubles each round, so long runs of a
// short pattern cost a handful of memcpy calls.
inline uint8_t* CopyBackReference(uint8_t* dst, size_t dist, size_t len) {
  const uint8_t* from = dst - dist;
  if (dist >= len) {
    std::memcpy(dst, from, len);
    return dst + len;
  }
  if (dist == 1) {
    std::memset(dst, *from, len);
    return dst + len;
  }
  size_t chunk = dist;
  while (len > chunk) {
    std::memcpy(dst, from, chunk);
    dst += chunk;
    len -= chunk;
    chunk *= 2;
  }
  std::memcpy(dst, from, len);
  return dst + len;
}

}  // namespace

int64_t DecodeArchiveBlockChecked(const uint8_t* block, size_t blockBytes, uint8_t* out,
                                  size_t outBytes) {
  if (block == nullptr || blockBytes < size_t(kArchiveLzHeadSize)) return -1;
  const uint32_t decodedSize = LoadLe32(block);
  const uint32_t packedSize = LoadLe32(block + 4);
  const uint8_t escape = block[8];
  if (packedSize < uint32_t(kArchiveLzHeadSize) || packedSize > blockBytes) return -1;
  if (out == nullptr) return decodedSize;
  if (decodedSize > outBytes) return -1;

  const uint8_t* src = block + kArchiveLzHeadSize;
  const uint8_t* const srcEnd = block + packedSize;
  uint8_t* dst = out;
  uint8_t* const dstEnd = out + decodedSize;
  const uint64_t escapes = 0x0101010101010101ull * escape;

  while (src < srcEnd) {
    // Literals, eight at a time while there is room on both sides: the
    // first escape among them is found with a word-wide zero-byte test.
    if (srcEnd - src >= 8 && dstEnd - dst >= 8) {
      uint64_t w;
      std::memcpy(&w, src, 8);
      const uint64_t x = w ^ escapes;
      const uint64_t hit = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      std::memcpy(dst, &w, 8);  // bytes past the escape are overwritten later
      if (hit == 0) {
        src += 8;
        dst += 8;
        continue;
      }
      const int n = __builtin_ctzll(hit) >> 3;
      src += n;
      dst += n;
    } else if (*src != escape) {
      if (dst >= dstEnd) return -1;
      *dst++ = *src++;
      continue;
    }

    ++src;  // the escape
    if (src >= srcEnd) return -1;
    const uint8_t code = *src++;
    if (code == escape) {
      if (dst >= dstEnd) return -1;
      *dst++ = escape;
      continue;
    }
    const uint32_t c = code > escape ? code - 1u : code;
    uint32_t lengthValue = c >> 3;
    if (c & 4) {
      if (src >= srcEnd) return -1;
      lengthValue |= uint32_t(*src++) << 5;
    }
    const int distBytes = int(c & 3) + 1;
    if (distBytes == 4) return -1;
    if (srcEnd - src < distBytes) return -1;
    uint32_t dist = src[0];
    if (distBytes > 1) dist |= uint32_t(src[1]) << 8;
    if (distBytes > 2) dist |= uint32_t(src[2]) << 16;
    src += distBytes;
    const size_t distance = size_t(dist) + 1;
    const size_t length = size_t(lengthValue) + 4;
    if (distance > size_t(dst - out)) return -1;
    if (length > size_t(dstEnd - dst)) return -1;
    if (distance >= 8 && length <= 64 && size_t(dstEnd - dst) >= length + 8) {
      // Short reference with room to spare: whole words, each read from
      // bytes already written (the distance is at least a word).
      const uint8_t* from = dst - distance;
      for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, from + i, 8);
      dst += length;
    } else {
      dst = CopyBackReference(dst, distance, length);
    }
  }
  if (dst != dstEnd) return -1;
  return decodedSize;
}

int DecodeArchiveBlock(const void* block, void* out) {
  const uint8_t* b = static_cast<const uint8_t*>(block);
  if (b == nullptr) return -1;
  uint32_t decodedSize = LoadLe32(b);
  if (out == nullptr) return int(decodedSize);
  int64_t r = DecodeArchiveBlockChecked(b, LoadLe32(b + 4), static_cast<uint8_t*>(out), decodedSize);
  return r < 0 ? -1 : int(r);
}
