#pragma once
// The stock-bar cutting planner: which bars to cut and how, for one group of
// pieces (one model in one colour). Plain values in, a plain plan out; no
// database, no windows, so the planning window, guardrailctl and the
// benchmarks call the same function.
//
// Lengths are in millimetres and may have up to three decimals.
// A bar of length S holds the pieces l1..ln when
//     trim + l1 + ... + ln + (n - 1) * kerf <= S
// and leaves the remnant S - trim - (l1 + ... + ln) - n * kerf (0 when negative).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cutting {

// A length the bars come in. New bars are unlimited (available < 0); a
// remnant of the offcut stock has a count and costs nothing, so a plan uses
// remnants before it buys new bars.
struct Stock {
    Stock() = default;
    Stock(double length, std::optional<double> price = {}) : length(length), price(price) {}

    double length = 0;
    std::optional<double> price;   // per bar; used only when every new stock length has one
    int available = -1;            // < 0: as many as needed
    bool remnant = false;          // from the offcut stock (cost 0, count limited)
};

// A piece to cut: its length, how many, and the suit order numbers that label it.
struct Piece {
    double length = 0;
    int count = 0;
    std::string label;
};

// Prices per bar are refused from here on: no bar costs this much, and the
// cost model counts in whole cents.
inline constexpr double kMaxStockPrice = 1e9;

struct Settings {
    double kerf = 3;
    double trim = 10;
    double minRemnant = 500;       // shorter offcuts are waste
    double timeLimitSeconds = 1;
    bool exactStep = true;         // the arc-flow model closes what the heuristics leave (off: a baseline)
};

struct Group {
    std::string name;
    std::vector<Stock> stock;
    std::vector<Piece> pieces;
    Settings settings;
};

// One position on a pattern: the length cut there and the labels of the
// pieces that were placed at that position over all bars of the pattern.
struct Cut {
    double length = 0;
    std::vector<std::string> labels;
};

// Bars of one stock length cut the same way; cuts longest first.
struct Pattern {
    double stock = 0;
    bool remnantStock = false;
    int count = 0;
    std::vector<Cut> cuts;
    double remnant = 0;            // per bar
    bool reusable = false;         // remnant >= minRemnant
    // Per bar of the pattern, the label of the piece at each cut: what a
    // label printed for every piece says.
    std::vector<std::vector<std::string>> barLabels;
};

enum class Objective { Bars, Length, Cost };

struct Plan {
    std::string group;
    std::string error;             // not empty: the group could not be planned
    std::vector<Pattern> patterns;
    std::vector<Piece> tooLong;    // fit no stock length (need a split); not in the patterns

    int bars = 0;                  // new bars
    int remnantBars = 0;           // bars taken from the offcut stock
    int lowerBound = 0;            // proven: no plan needs fewer new bars
    bool optimal = false;          // the plan meets its proven bound
    Objective objective = Objective::Bars;
    double value = 0;              // of the objective: new bars, their total length or cost
    double bound = 0;              // proven lower bound of value
    int firstFitBars = 0;          // what first-fit decreasing needs in the same run
    double firstFitValue = 0;
    double stockLength = 0;        // total length of all bars cut (new and remnant)
    double pieceLength = 0;        // total length of the pieces planned
    double seconds = 0;
    bool timedOut = false;         // the limit ended the search (the plan is still complete)
    bool cancelled = false;
};

// Plans one group. `cancelled` is polled between steps; when it returns true
// the best complete plan found so far is returned with cancelled set.
Plan planGroup(const Group& group, const std::function<bool()>& cancelled = {});

// The bar rule: do these pieces fit on one bar of that length?
bool fitsOnBar(double stockLength, const std::vector<double>& pieces, const Settings& settings);
// The remnant of a bar cut into these pieces (0 when negative).
double barRemnant(double stockLength, const std::vector<double>& pieces, const Settings& settings);

} // namespace cutting
