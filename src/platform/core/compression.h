// Byte codecs for text that travels outside the game (level links): zlib compression with a
// cap on what decompression may produce, and base64url without padding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// `data` compressed in the zlib format (RFC 1950) at the best compression level.
std::string ZlibCompress(std::string_view data);

/// The bytes of a zlib stream, or nothing with `error` saying why: "is not zlib data", "is cut
/// short", "has bytes after its end", or "unpacks to more than N bytes" as soon as the output
/// would pass `maxBytes` (a small stream that expands without end is stopped there, not
/// unpacked whole).
std::optional<std::string> ZlibDecompress(std::string_view data, size_t maxBytes,
                                          std::string& error);

/// `data` in the URL- and filename-safe base64 alphabet (RFC 4648 section 5), without padding.
std::string Base64UrlEncode(std::string_view data);

/// The bytes of base64url text (padding "=" accepted at the end only), or nothing with `error`
/// naming the first character that is not base64url, or saying the length cannot be base64.
std::optional<std::string> Base64UrlDecode(std::string_view text, std::string& error);
