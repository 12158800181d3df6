#pragma once
// The restricted master problem of column generation, solved by GLPK's
// simplex: minimise the cost of the bars used, each piece type covered at
// least as often as needed, each limited stock used at most as often as it
// is available. Columns are added as pricing finds them; the basis is kept
// between solves, so each re-solve starts warm.
#include <vector>

struct glp_prob;

namespace cutting {

class LpMaster {
public:
    // demands per piece type; availability per stock (< 0: unlimited).
    LpMaster(const std::vector<int>& demands, const std::vector<int>& available);
    ~LpMaster();
    LpMaster(const LpMaster&) = delete;
    LpMaster& operator=(const LpMaster&) = delete;

    // A pattern column (numbered from 0 in the order added): bars of stock `stock` cut into counts[i] pieces of type i.
    int addColumn(int stock, double cost, const std::vector<int>& counts);
    // A column of cost 0 that cuts a piece of type `shorter` where the plan
    // has one of type `longer`. It changes no optimum (a longer piece can
    // always be cut down) but keeps the duals ordered by length, which cuts
    // the number of pricing rounds on degenerate instances by a lot.
    void addExchange(int longer, int shorter);
    void setDemand(int type, int demand);
    void setAvailable(int stock, int available);

    // False when the simplex fails or the problem is infeasible.
    bool solve(double secondsLeft);
    // Branch-and-bound over the pattern columns as they are (no exchanges):
    // bars per pattern of the best integer solution found in the time, or
    // empty when none was found. The master stays an LP afterwards.
    std::vector<int> solveInteger(double secondsLeft);
    double objective() const;
    double value(int column) const;      // of a pattern column
    double demandDual(int type) const;
    double stockDual(int stock) const;   // <= 0; 0 for unlimited stock
    int columns() const { return int(m_patternCol.size()); }

private:
    glp_prob* m_lp;
    int m_types;
    std::vector<int> m_stockRow;         // row of a limited stock, 0 if unlimited
    std::vector<int> m_patternCol;       // GLPK column of each pattern
    std::vector<int> m_exchanges;
    bool m_boundsChanged = false;        // since the last solve
    bool m_columnsAdded = false;
};

} // namespace cutting
