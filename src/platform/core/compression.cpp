/*
 * Packs bytes into URL-friendly text and back, as two independent pairs of functions that share no
 * state; a caller chains them, compressing before encoding and decoding before decompressing. Both
 * decoders return nothing on bad input and set `error` to a phrase that reads on from a subject
 * the caller supplies. On success `error` is left as it was. Compression signals failure with an
 * empty string, which no valid zlib stream is.
 */
#include "platform/core/compression.h"

#include <zlib.h>

#include <array>
#include <cstdint>

std::string ZlibCompress(std::string_view data) {
  // In and out: compress2 reads the buffer's capacity here and replaces it with the length
  // written, which the resize below trims to.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(data.data()),
                           static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
  // compress2 fails only without memory or with a buffer below compressBound.
  if (rc != Z_OK) return {};
  out.resize(size);
  return out;
}

std::optional<std::string> ZlibDecompress(std::string_view data, size_t maxBytes,
                                          std::string& error) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "cannot be unpacked (out of memory)";
    return std::nullopt;
  }
  // zlib declares its input pointer non-const, but inflate only reads through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::array<char, 16384> chunk;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = chunk.size() - z.avail_out;
    // Checked before appending, so `out` never passes the cap, while output of exactly maxBytes is
    // accepted.
    if (out.size() + produced > maxBytes) {
      inflateEnd(&z);
      error = "unpacks to more than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    out.append(chunk.data(), produced);
    // No progress with input left means a stream that wants more than it has.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && produced == 0)) break;
  }
  const bool ended = rc == Z_STREAM_END;
  const bool trailing = ended && z.avail_in > 0;
  inflateEnd(&z);
  if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
    error = "is not zlib data";
    return std::nullopt;
  }
  if (rc == Z_MEM_ERROR) {
    error = "cannot be unpacked (out of memory)";
    return std::nullopt;
  }
  // What remains is Z_OK or Z_BUF_ERROR: the input ran out before the stream's end marker. Empty
  // input lands here too.
  if (!ended) {
    error = "is cut short";
    return std::nullopt;
  }
  if (trailing) {
    error = "has bytes after its end";
    return std::nullopt;
  }
  return out;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet: each result is that character's index there, so the two must change
// together.
int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}
}  // namespace

std::string Base64UrlEncode(std::string_view data) {
  std::string out;
  // The exact unpadded length: 1, 2 or 3 bytes give 2, 3 or 4 characters.
  out.reserve((data.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Through uint8_t first, since a signed char of 0x80 or more would spread ones over the other
    // bytes.
    const uint32_t v = (uint32_t{static_cast<uint8_t>(data[i])} << 16) |
                       (uint32_t{static_cast<uint8_t>(data[i + 1])} << 8) |
                       uint32_t{static_cast<uint8_t>(data[i + 2])};
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One left-over byte gives two characters and two give three: "M" (77) splits into 19 and 16,
  // "TQ".
  const size_t rest = data.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{static_cast<uint8_t>(data[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<uint8_t>(data[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text, std::string& error) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One character past a group of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) {
    error = "has a length that is not base64 (" + std::to_string(text.size()) + " characters)";
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = ValueOf(text[i]);
    if (v < 0) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      error = "has a character that is not base64url at " + std::to_string(i + 1) +
              (c >= 0x21 && c < 0x7f ? std::string(" ('") + text[i] + "')" : std::string());
      return std::nullopt;
    }
    // Old bits shift out at the top, and the mask below drops the rest. For "TQ", 19 * 64 + 16 =
    // 1232 holds 12 bits; 1232 >> 4 gives 77, "M", and the last four bits are discarded.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}
