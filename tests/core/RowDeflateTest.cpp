#include "core/RowDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes inflated(const Bytes& stream, std::size_t expectedSize)
{
    Bytes out(expectedSize + 1);
    uLongf size = uLongf(out.size());
    const int rc = uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
    EXPECT_EQ(rc, Z_OK) << "zlib refused the stream";
    out.resize(rc == Z_OK ? size : 0);
    return out;
}

Bytes randomBytes(std::size_t n, unsigned seed, int distinct = 256)
{
    std::mt19937 random(seed);
    Bytes b(n);
    for (std::uint8_t& x : b)
        x = std::uint8_t(random() % unsigned(distinct));
    return b;
}

// Rows as a diagram has them: a few distinct rows, most repeated.
Bytes repeatedRows(std::size_t rowBytes, int rows)
{
    Bytes b;
    for (int y = 0; y < rows; ++y) {
        Bytes row = y % 9 == 0 ? randomBytes(rowBytes, unsigned(y), 4) : Bytes(rowBytes, 0);
        row[0] = y == 0 ? 0 : 2;
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Byte k occurs fib(k) times, shuffled: a Huffman code for it is 20 deep,
// beyond the 15 bits deflate allows.
Bytes fibonacciBytes()
{
    Bytes b;
    std::size_t f0 = 1, f1 = 1;
    for (int k = 0; k < 22; ++k) {
        b.insert(b.end(), f0, std::uint8_t(k * 11));
        f0 = std::exchange(f1, f0 + f1);
    }
    std::shuffle(b.begin(), b.end(), std::mt19937(7));
    return b;
}

Bytes withRuns(std::initializer_list<std::size_t> runs)
{
    Bytes b;
    std::uint8_t value = 1;
    for (std::size_t run : runs)
        b.insert(b.end(), run, value++);
    return b;
}

struct DeflateCase {
    const char* name;
    std::function<Bytes()> data;
    std::size_t rowBytes;
};

class RowDeflating : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(RowDeflating, ZlibInflatesTheSameBytes)
{
    const Bytes data = GetParam().data();
    Bytes stream;
    deflateRows(data, GetParam().rowBytes, stream);
    EXPECT_EQ(inflated(stream, data.size()), data);
}

const DeflateCase kCases[] = {
    {"Empty", [] { return Bytes(); }, 10},
    {"OneByte", [] { return Bytes{42}; }, 1},
    {"RandomBytesWithoutRuns", [] { return randomBytes(70000, 1); }, 1001},
    {"ZerosBeyondTheWindow", [] { return Bytes(100000, 0); }, 801},
    {"RepeatedDiagramRows", [] { return repeatedRows(801, 135); }, 801},
    {"RepeatedRowsWiderThanTheWindow", [] { return repeatedRows(40000, 4); }, 40000},
    {"RowsOfOneAndTwoBytes", [] { return Bytes{5, 5, 5, 5, 5, 7}; }, 1},
    {"RepeatedTwoByteRows", [] { return Bytes{1, 2, 1, 2, 1, 2, 1, 2}; }, 2},
    {"PartialLastRow", [] { Bytes b = repeatedRows(300, 10); b.resize(b.size() - 17); return b; }, 300},
    {"RunsAroundTheLongestMatch", [] { return withRuns({1, 2, 3, 4, 258, 259, 260, 261, 262, 516, 517, 1000}); }, 4000},
    {"RowsOfTheLongestMatchPlusOneAndTwo", [] { return repeatedRows(259, 20); }, 259},
    {"RowsOfTheLongestMatchPlusTwo", [] { return repeatedRows(260, 20); }, 260},
    {"CodeDeeperThanFifteenBits", fibonacciBytes, 512},
    {"NoRowLengthIsOneRow", [] { return repeatedRows(100, 5); }, 0},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RowDeflating, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows equal to the row above take a few bytes each, whether filtered to
// zeros (a diagram's rows) or not.
TEST(RowDeflate, RepeatedRowsCostAFewBytesEach)
{
    struct {
        std::uint8_t filter;
        std::size_t atMostPerRow;
    } const kinds[] = {{2, 3}, {0, 8}};
    for (const auto& kind : kinds) {
        Bytes first = randomBytes(801, 3, 16);
        first[0] = 0;
        Bytes data = first;
        for (int y = 1; y < 200; ++y) {
            Bytes row = kind.filter == 2 ? Bytes(801, 0) : first;
            row[0] = kind.filter;
            data.insert(data.end(), row.begin(), row.end());
        }
        Bytes stream;
        deflateRows(data, 801, stream);
        EXPECT_EQ(inflated(stream, data.size()), data);
        EXPECT_LT(stream.size(), 801u + 199u * kind.atMostPerRow) << "filter " << int(kind.filter);
    }
}

} // namespace
