/*
 * Checks the base64url and zlib helpers by comparing their results with fixed texts and by round
 * trips. Both decoders return an optional value and take an error string to fill, so the refusal
 * tests check the empty result and, in most cases, the exact wording of the reason. The tests
 * share no state beyond the constant table of base64 cases.
 */
#include "platform/core/compression.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct Base64Case {
  // A std::string with an explicit length, because one case holds zero bytes that a C string would
  // end at.
  std::string bytes;
  const char* text;
};

// The test vectors of RFC 4648 (without padding), and bytes that use the two URL-safe letters.
const Base64Case kBase64Cases[] = {
    {"", ""},
    {"f", "Zg"},
    {"fo", "Zm8"},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg"},
    {"fooba", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "-_-_"},
    {std::string("\0\0", 2), "AAA"},
};

TEST(Base64Url, EncodesAndDecodesTheStandardVectors) {
  for (const Base64Case& c : kBase64Cases) {
    EXPECT_EQ(Base64UrlEncode(c.bytes), c.text) << c.text;
    std::string error;
    const auto decoded = Base64UrlDecode(c.text, error);
    ASSERT_TRUE(decoded) << c.text << ": " << error;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(Base64Url, AcceptsTrailingPaddingOnly) {
  std::string error;
  EXPECT_EQ(Base64UrlDecode("Zm8=", error).value_or("?"), "fo");
  EXPECT_FALSE(Base64UrlDecode("Zm=8", error));
}

TEST(Base64Url, RefusesWhatIsNotBase64Url) {
  struct Bad {
    const char* text;
    const char* error;
  };
  // Positions in the messages count from one: the plus sign in "Zm9v+g" has index 4 and is
  // reported at 5. Five characters leave one over after a group of four, and its 6 bits cannot
  // make a byte.
  const Bad kBad[] = {
      {"Zm9v+g", "has a character that is not base64url at 5 ('+')"},
      {"Zm9v/g", "has a character that is not base64url at 5 ('/')"},
      {"Zm 9vY", "has a character that is not base64url at 3"},
      {"Zm9vY", "has a length that is not base64 (5 characters)"},
  };
  for (const Bad& b : kBad) {
    std::string error;
    EXPECT_FALSE(Base64UrlDecode(b.text, error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
}

TEST(Zlib, RoundTripsTextAndBinary) {
  std::string binary;
  // 251 is prime and does not divide 7919, so the values run through 0 to 250, zero bytes and
  // bytes above 127 included.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 251);
  for (const std::string& data : {std::string(), std::string("{\"name\":\"Level 1\"}"), binary}) {
    std::string error;
    // The cap equals the data's size, so output that exactly fills it must pass, even at a cap of
    // 0 for the empty string.
    const auto back = ZlibDecompress(ZlibCompress(data), data.size(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, data);
  }
}

TEST(Zlib, StopsABombAtTheCapInsteadOfUnpackingIt) {
  // A megabyte of zeros packs into about a kilobyte.
  const std::string bomb = ZlibCompress(std::string(1 << 20, '\0'));
  ASSERT_LT(bomb.size(), 2000u);
  std::string error;
  EXPECT_FALSE(ZlibDecompress(bomb, 65536, error));
  EXPECT_EQ(error, "unpacks to more than 65536 bytes");
  EXPECT_TRUE(ZlibDecompress(bomb, 1 << 20, error)) << error;
}

TEST(Zlib, RefusesBrokenStreamsWithTheirReason) {
  const std::string good = ZlibCompress("a level file, compressed: a level file, compressed");
  struct Bad {
    const char* name;
    std::string data;
    const char* error;
  };
  // A zlib stream ends in a checksum, so losing the last byte reads as cut short, while flipping
  // one bit of it reads as bad data.
  const Bad kBad[] = {
      {"empty", "", "is cut short"},
      {"cut in half", good.substr(0, good.size() / 2), "is cut short"},
      {"last byte missing", good.substr(0, good.size() - 1), "is cut short"},
      {"not zlib", "plain text, not compressed", "is not zlib data"},
      {"checksum changed", good.substr(0, good.size() - 1) + char(good.back() ^ 1),
       "is not zlib data"},
      {"bytes after the end", good + "xyz", "has bytes after its end"},
  };
  for (const Bad& b : kBad) {
    std::string error;
    EXPECT_FALSE(ZlibDecompress(b.data, 1 << 16, error)) << b.name;
    EXPECT_EQ(error, b.error) << b.name;
  }
}
}  // namespace
