#include "RowDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace {

using std::uint8_t;
using std::uint32_t;

constexpr int kLitLenCodes = 286;
constexpr int kDistCodes = 30;
constexpr int kMaxMatch = 258;
constexpr int kMinMatch = 3;
constexpr std::size_t kMaxDistance = 32768;

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                           33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code-length code's lengths are written.
constexpr std::array<int, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Index into kLengthBase of each match length.
constexpr std::array<uint8_t, kMaxMatch + 1> lengthCodes()
{
    std::array<uint8_t, kMaxMatch + 1> codes{};
    int code = 0;
    for (int length = kMinMatch; length <= kMaxMatch; ++length) {
        while (code + 1 < int(kLengthBase.size()) && kLengthBase[size_t(code + 1)] <= length)
            ++code;
        codes[size_t(length)] = uint8_t(code);
    }
    return codes;
}
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthCode = lengthCodes();

int distanceCode(std::size_t distance)
{
    int code = 0;
    while (code + 1 < kDistCodes && std::size_t(kDistBase[size_t(code + 1)]) <= distance)
        ++code;
    return code;
}

// A literal byte, or a match (top bit set) of a length and a distance.
struct Symbol {
    uint32_t bits;
    static Symbol literal(uint8_t byte) { return {byte}; }
    static Symbol match(int length, std::size_t distance) { return {0x80000000u | uint32_t(distance) << 9 | uint32_t(length)}; }
    bool isMatch() const { return bits & 0x80000000u; }
    int length() const { return int(bits & 0x1ff); }
    std::size_t distance() const { return (bits & 0x7fffffffu) >> 9; }
};

// The pass that finds the matches: symbols and their frequencies.
class SymbolPass {
public:
    SymbolPass() { m_litLenFreq[256] = 1; }   // the end of the block

    void literal(uint8_t byte)
    {
        m_symbols.push_back(Symbol::literal(byte));
        ++m_litLenFreq[byte];
    }

    // `length` bytes copied from `distance` back, as matches of at most 258.
    void copy(std::size_t length, std::size_t distance, const uint8_t* from)
    {
        const int code = distanceCode(distance);
        while (length >= kMinMatch) {
            std::size_t take = std::min<std::size_t>(length, kMaxMatch);
            if (length - take > 0 && length - take < kMinMatch)
                take = length - kMinMatch;   // leave a last match long enough
            m_symbols.push_back(Symbol::match(int(take), distance));
            ++m_litLenFreq[257 + kLengthCode[take]];
            ++m_distFreq[size_t(code)];
            length -= take;
            from += take;
        }
        while (length-- > 0)
            literal(*from++);
    }

    // A filter byte and zeros (a row filtered against the same row above):
    // the zeros are a run of distance 1, known without reading them.
    void zeroRow(const uint8_t* row, std::size_t size)
    {
        literal(row[0]);
        if (row[0] != 0) {
            literal(0);
            copy(size - 2, 1, row + 2);
        } else {
            copy(size - 1, 1, row + 1);
        }
    }

    // Runs of the byte before them (distance 1) and literals.
    void scan(const uint8_t* data, std::size_t begin, std::size_t end)
    {
        std::size_t p = begin;
        while (p < end) {
            const std::size_t run = p == 0 ? 0 : runLength(data, p, std::min(end, p + kMaxMatch));
            if (run >= kMinMatch) {
                m_symbols.push_back(Symbol::match(int(run), 1));
                ++m_litLenFreq[257 + kLengthCode[run]];
                ++m_distFreq[0];
                p += run;
            } else {
                literal(data[p++]);
            }
        }
    }

    std::vector<Symbol>& symbols() { return m_symbols; }
    std::array<uint32_t, kLitLenCodes>& litLenFreq() { return m_litLenFreq; }
    std::array<uint32_t, kDistCodes>& distFreq() { return m_distFreq; }

private:
    // How many bytes from `p` (before `limit`) equal the byte before `p`.
    static std::size_t runLength(const uint8_t* data, std::size_t p, std::size_t limit)
    {
        const uint8_t byte = data[p - 1];
        const std::uint64_t pattern = 0x0101010101010101ull * byte;
        std::size_t q = p;
        while (q + 8 <= limit) {
            std::uint64_t word;
            std::memcpy(&word, data + q, 8);
            if (const std::uint64_t diff = word ^ pattern; diff != 0)
                return q - p + std::size_t(__builtin_ctzll(diff) / 8);
            q += 8;
        }
        while (q < limit && data[q] == byte)
            ++q;
        return q - p;
    }

    std::vector<Symbol> m_symbols;
    std::array<uint32_t, kLitLenCodes> m_litLenFreq{};
    std::array<uint32_t, kDistCodes> m_distFreq{};
};

// Code lengths of a prefix code for `freq`, none longer than `limit`: a
// Huffman code, built again from halved frequencies while it is too deep.
// Unused symbols get 0; a code of one symbol gets length 1.
void codeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths)
{
    std::fill(lengths, lengths + n, uint8_t(0));
    std::vector<uint32_t> weight(freq, freq + n);
    std::vector<int> used;
    for (int s = 0; s < n; ++s)
        if (weight[size_t(s)] > 0)
            used.push_back(s);
    if (used.size() == 1)
        lengths[used[0]] = 1;
    if (used.size() < 2)
        return;
    for (;;) {
        // Leaves are 0..used-1, inner nodes follow; parent[] links them.
        const int leaves = int(used.size());
        std::vector<int> parent(size_t(2 * leaves - 1), -1);
        using Node = std::pair<std::uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
        for (int i = 0; i < leaves; ++i)
            heap.push({weight[size_t(used[size_t(i)])], i});
        int next = leaves;
        while (heap.size() > 1) {
            const Node a = heap.top();
            heap.pop();
            const Node b = heap.top();
            heap.pop();
            parent[size_t(a.second)] = parent[size_t(b.second)] = next;
            heap.push({a.first + b.first, next++});
        }
        int deepest = 0;
        std::vector<int> depth(parent.size(), 0);
        for (int node = next - 2; node >= 0; --node)   // parents come after their children
            depth[size_t(node)] = depth[size_t(parent[size_t(node)])] + 1;
        for (int i = 0; i < leaves; ++i)
            deepest = std::max(deepest, depth[size_t(i)]);
        if (deepest <= limit) {
            for (int i = 0; i < leaves; ++i)
                lengths[used[size_t(i)]] = uint8_t(depth[size_t(i)]);
            return;
        }
        for (int s : used)
            weight[size_t(s)] = std::max<uint32_t>(1, weight[size_t(s)] / 2);
    }
}

// Canonical codes for `lengths`, bit-reversed as deflate sends them.
void canonicalCodes(const uint8_t* lengths, int n, uint32_t* codes)
{
    std::array<int, 16> count{};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    std::array<uint32_t, 16> nextCode{};
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + uint32_t(count[size_t(bits - 1)])) << 1;
        nextCode[size_t(bits)] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        if (length == 0)
            continue;
        const uint32_t c = nextCode[size_t(length)]++;
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((c >> i) & 1u) << (length - 1 - i);
        codes[s] = reversed;
    }
}

// Deflate's bits, least significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void put(uint32_t value, int count)
    {
        m_buffer |= std::uint64_t(value) << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_out.push_back(uint8_t(m_buffer));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    void flush()
    {
        if (m_count > 0)
            m_out.push_back(uint8_t(m_buffer));
        m_buffer = 0;
        m_count = 0;
    }

private:
    std::vector<uint8_t>& m_out;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

struct Code {
    std::array<uint8_t, kLitLenCodes> length{};
    std::array<uint32_t, kLitLenCodes> bits{};
};

// The code lengths of both codes in the header's run-length form: 16 repeats
// the previous length 3-6 times, 17 and 18 are runs of zeros.
struct LengthToken {
    uint8_t symbol;
    uint8_t extraBits;
    uint8_t extra;
};

std::vector<LengthToken> lengthTokens(const std::vector<uint8_t>& lengths)
{
    std::vector<LengthToken> tokens;
    std::size_t i = 0;
    while (i < lengths.size()) {
        const uint8_t value = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                tokens.push_back({18, 7, uint8_t(std::min<std::size_t>(run, 138) - 11)});
            if (run >= 3) {
                tokens.push_back({17, 3, uint8_t(run - 3)});
                run = 0;
            }
        } else {
            tokens.push_back({value, 0, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6))
                tokens.push_back({16, 2, uint8_t(std::min<std::size_t>(run, 6) - 3)});
        }
        for (; run > 0; --run)
            tokens.push_back({value, 0, 0});
    }
    return tokens;
}

// One final block with dynamic codes: header, symbols, end of block.
void writeBlock(SymbolPass& pass, BitWriter& bits)
{
    std::array<uint32_t, kLitLenCodes>& litFreq = pass.litLenFreq();
    if (std::count_if(litFreq.begin(), litFreq.end(), [](uint32_t f) { return f > 0; }) < 2)
        ++litFreq[0];   // a code of one symbol is not complete
    Code litLen, dist;
    codeLengths(litFreq.data(), kLitLenCodes, 15, litLen.length.data());
    codeLengths(pass.distFreq().data(), kDistCodes, 15, dist.length.data());
    if (std::all_of(dist.length.begin(), dist.length.begin() + kDistCodes, [](uint8_t l) { return l == 0; }))
        dist.length[0] = 1;   // no match: one unused distance code
    canonicalCodes(litLen.length.data(), kLitLenCodes, litLen.bits.data());
    canonicalCodes(dist.length.data(), kDistCodes, dist.bits.data());

    int litCount = kLitLenCodes;
    while (litCount > 257 && litLen.length[size_t(litCount - 1)] == 0)
        --litCount;
    int distCount = kDistCodes;
    while (distCount > 1 && dist.length[size_t(distCount - 1)] == 0)
        --distCount;
    std::vector<uint8_t> lengths(litLen.length.begin(), litLen.length.begin() + litCount);
    lengths.insert(lengths.end(), dist.length.begin(), dist.length.begin() + distCount);
    const std::vector<LengthToken> tokens = lengthTokens(lengths);

    std::array<uint32_t, 19> clFreq{};
    for (const LengthToken& t : tokens)
        ++clFreq[t.symbol];
    if (std::count_if(clFreq.begin(), clFreq.end(), [](uint32_t f) { return f > 0; }) < 2)
        ++clFreq[clFreq[0] > 0 ? 1 : 0];
    std::array<uint8_t, 19> clLength{};
    std::array<uint32_t, 19> clBits{};
    codeLengths(clFreq.data(), 19, 7, clLength.data());
    canonicalCodes(clLength.data(), 19, clBits.data());
    int clCount = 19;
    while (clCount > 4 && clLength[size_t(kCodeLengthOrder[size_t(clCount - 1)])] == 0)
        --clCount;

    bits.put(1, 1);   // the final block
    bits.put(2, 2);   // dynamic codes
    bits.put(uint32_t(litCount - 257), 5);
    bits.put(uint32_t(distCount - 1), 5);
    bits.put(uint32_t(clCount - 4), 4);
    for (int i = 0; i < clCount; ++i)
        bits.put(clLength[size_t(kCodeLengthOrder[size_t(i)])], 3);
    for (const LengthToken& t : tokens) {
        bits.put(clBits[t.symbol], clLength[t.symbol]);
        if (t.extraBits > 0)
            bits.put(t.extra, t.extraBits);
    }

    for (const Symbol s : pass.symbols()) {
        if (!s.isMatch()) {
            bits.put(litLen.bits[s.bits], litLen.length[s.bits]);
            continue;
        }
        const int lengthCode = kLengthCode[size_t(s.length())];
        bits.put(litLen.bits[size_t(257 + lengthCode)], litLen.length[size_t(257 + lengthCode)]);
        if (kLengthExtra[size_t(lengthCode)] > 0)
            bits.put(uint32_t(s.length() - kLengthBase[size_t(lengthCode)]), kLengthExtra[size_t(lengthCode)]);
        const int distCode = distanceCode(s.distance());
        bits.put(dist.bits[size_t(distCode)], dist.length[size_t(distCode)]);
        if (kDistExtra[size_t(distCode)] > 0)
            bits.put(uint32_t(s.distance() - std::size_t(kDistBase[size_t(distCode)])), kDistExtra[size_t(distCode)]);
    }
    bits.put(litLen.bits[256], litLen.length[256]);
    bits.flush();
}

// Adler-32 over the rows, the zeros of a zero row added without reading them.
class Adler {
public:
    void add(const uint8_t* row, std::size_t size, bool zerosAfterFirst)
    {
        if (!zerosAfterFirst || size == 0) {
            m_value = adler32(m_value, row, uInt(size));
            return;
        }
        constexpr std::uint64_t kBase = 65521;
        std::uint64_t a = m_value & 0xffff, b = m_value >> 16;
        a = (a + row[0]) % kBase;
        b = (b + a) % kBase;
        b = (b + (size - 1) % kBase * a) % kBase;
        m_value = uLong(b << 16 | a);
    }
    uLong value() const { return m_value; }

private:
    uLong m_value = adler32(0L, nullptr, 0);
};

bool zerosAfterFirst(const uint8_t* row, std::size_t size)
{
    return size >= 2 && row[1] == 0 && std::memcmp(row + 1, row + 2, size - 2) == 0;
}

} // namespace

void deflateRows(const std::vector<uint8_t>& data, std::size_t rowBytes, std::vector<uint8_t>& out)
{
    if (rowBytes == 0)
        rowBytes = std::max<std::size_t>(data.size(), 1);   // no rows given: one row
    SymbolPass pass;
    Adler adler;
    const uint8_t* bytes = data.data();
    bool previousZeros = false;
    for (std::size_t start = 0; start < data.size(); start += rowBytes) {
        const std::size_t size = std::min(rowBytes, data.size() - start);
        const bool repeats = start >= rowBytes && size == rowBytes && rowBytes <= kMaxDistance
                             && std::memcmp(bytes + start, bytes + start - rowBytes, rowBytes) == 0;
        const bool zeros = repeats ? previousZeros : zerosAfterFirst(bytes + start, size);
        if (zeros)
            pass.zeroRow(bytes + start, size);
        else if (repeats)
            pass.copy(size, rowBytes, bytes + start);
        else
            pass.scan(bytes, start, start + size);
        adler.add(bytes + start, size, zeros);
        previousZeros = zeros;
    }

    out.clear();
    out.reserve(pass.symbols().size() + 256);
    out.push_back(0x78);   // deflate, 32 KB window
    out.push_back(0x01);   // fastest; the check bits make 0x7801 a multiple of 31
    BitWriter bits(out);
    writeBlock(pass, bits);
    const uLong sum = adler.value();
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(sum >> shift));
}
