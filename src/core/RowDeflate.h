#pragma once
// A zlib stream (RFC 1950/1951) of row-structured image data, made for the
// diagrams' PNGs. zlib's own deflate spends most of its time on these
// pictures keeping hash tables that its run-length strategy never reads
// (it slides them every 32 KB of input). The pictures need only two kinds
// of match: a row equal to the row before it (one match at the row's
// distance, found by comparing the rows) and runs of a repeated byte
// (distance 1). Those are found here directly and coded in one block with
// Huffman codes built for the picture. Any zlib reader inflates the result.
#include <cstddef>
#include <cstdint>
#include <vector>

// The zlib stream of `data`, which holds rows of `rowBytes` bytes each
// (a trailing partial row is allowed; 0 takes the whole as one row),
// written to `out`.
void deflateRows(const std::vector<std::uint8_t>& data, std::size_t rowBytes, std::vector<std::uint8_t>& out);
