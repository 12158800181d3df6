/*
 * Wraps one GLPK minimisation problem. Rows 1 to m_types are the demand rows, with lower bounds;
 * after them comes one row with an upper bound for each stock that has a non-negative
 * availability. Columns are either patterns or exchange columns. The setters and addColumn record
 * what changed since the last solve, and solve uses those flags to pick its simplex method and
 * then clears them. solveInteger fixes the exchange columns at zero and makes the patterns integer
 * for one branch-and-bound run, then undoes both so the next solve is an LP again.
 */
#include "LpMaster.h"

#include <glpk.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace cutting {

LpMaster::LpMaster(const std::vector<int>& demands, const std::vector<int>& available)
    : m_lp(glp_create_prob()), m_types(int(demands.size()))
{
    glp_set_obj_dir(m_lp, GLP_MIN);
    glp_add_rows(m_lp, m_types);
    for (int i = 0; i < m_types; ++i)
        glp_set_row_bnds(m_lp, i + 1, GLP_LO, demands[i], 0);
    // A zero in m_stockRow means the stock has no row. This works because GLPK numbers rows from
    // 1. A negative availability gets no row at all, but an availability of 0 does get a row, with
    // an upper bound of 0.
    m_stockRow.assign(available.size(), 0);
    for (size_t s = 0; s < available.size(); ++s) {
        if (available[s] < 0)
            continue;
        m_stockRow[s] = glp_add_rows(m_lp, 1);
        glp_set_row_bnds(m_lp, m_stockRow[s], GLP_UP, 0, available[s]);
    }
}

LpMaster::~LpMaster()
{
    glp_delete_prob(m_lp);
}

int LpMaster::addColumn(int stock, double cost, const std::vector<int>& counts)
{
    const int j = glp_add_cols(m_lp, 1);
    glp_set_col_bnds(m_lp, j, GLP_LO, 0, 0);
    glp_set_obj_coef(m_lp, j, cost);
    // Slot 0 is a placeholder, because glp_set_mat_col reads its arrays from index 1. That is why
    // the count passed below is size() - 1.
    std::vector<int> ind(1);
    std::vector<double> val(1);
    for (int i = 0; i < m_types; ++i) {
        if (counts[i] > 0) {
            ind.push_back(i + 1);
            val.push_back(counts[i]);
        }
    }
    // A stock without a row adds no coefficient, so the column touches only the demand rows.
    if (m_stockRow[stock]) {
        ind.push_back(m_stockRow[stock]);
        val.push_back(1);
    }
    glp_set_mat_col(m_lp, j, int(ind.size()) - 1, ind.data(), val.data());
    m_patternCol.push_back(j);
    m_columnsAdded = true;
    // Returns the pattern's index, not its GLPK column, and exchanges are not counted. For
    // example, after two patterns and one exchange, the next pattern is GLPK column 4 but index 2.
    return int(m_patternCol.size()) - 1;
}

void LpMaster::addExchange(int longer, int shorter)
{
    const int j = glp_add_cols(m_lp, 1);
    glp_set_col_bnds(m_lp, j, GLP_LO, 0, 0);
    glp_set_obj_coef(m_lp, j, 0);
    const int ind[] = {0, longer + 1, shorter + 1};
    // The -1 in the longer type's row and +1 in the shorter type's row move one unit of coverage
    // from the longer piece to the shorter one, at no cost.
    const double val[] = {0, -1, 1};
    glp_set_mat_col(m_lp, j, 2, ind, val);
    m_exchanges.push_back(j);
}

void LpMaster::setDemand(int type, int demand)
{
    // Comparing with the current lower bound means an unchanged demand does not set
    // m_boundsChanged, so it does not change which simplex method is chosen.
    if (glp_get_row_lb(m_lp, type + 1) != demand) {
        glp_set_row_bnds(m_lp, type + 1, GLP_LO, demand, 0);
        m_boundsChanged = true;
    }
}

void LpMaster::setAvailable(int stock, int available)
{
    // A negative availability is clamped to 0 both here and in the bound that is set.
    if (m_stockRow[stock] && glp_get_row_ub(m_lp, m_stockRow[stock]) != std::max(0, available)) {
        glp_set_row_bnds(m_lp, m_stockRow[stock], GLP_UP, 0, std::max(0, available));
        m_boundsChanged = true;
    }
}

bool LpMaster::solve(double secondsLeft)
{
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.presolve = GLP_OFF;   // keeps the basis of the previous solve
    // New demands leave the last basis dual feasible (the dual simplex goes
    // on from it, where the primal one would start over with a search for
    // a feasible point); new columns leave it primal feasible.
    if (m_boundsChanged && !m_columnsAdded)
        parm.meth = GLP_DUALP;
    m_boundsChanged = m_columnsAdded = false;
    // GLPK takes whole milliseconds, and the limit is kept at least 1. For example, 0.0004 s or a
    // deadline already passed both give 1 ms.
    parm.tm_lim = int(std::clamp(secondsLeft * 1000.0, 1.0, double(INT_MAX)));
    if (glp_simplex(m_lp, &parm) != 0)
        return false;
    // A return code of 0 can still end without an optimum, for example infeasible or out of time;
    // only GLP_OPT counts as success.
    return glp_get_status(m_lp) == GLP_OPT;
}

std::vector<int> LpMaster::solveInteger(double secondsLeft)
{
    // Fixing the exchange columns at zero means the integer solution is made of pattern columns
    // only.
    for (int j : m_exchanges)
        glp_set_col_bnds(m_lp, j, GLP_FX, 0, 0);
    for (int j : m_patternCol)
        glp_set_col_kind(m_lp, j, GLP_IV);
    glp_iocp parm;
    glp_init_iocp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.presolve = GLP_ON;
    parm.tm_lim = int(std::clamp(secondsLeft * 1000.0, 1.0, double(INT_MAX)));
    std::vector<int> bars;
    const int rc = glp_intopt(m_lp, &parm);
    const int status = glp_mip_status(m_lp);
    // When the time limit is hit but an incumbent exists, its bars are still returned.
    if ((rc == 0 || rc == GLP_ETMLIM) && (status == GLP_OPT || status == GLP_FEAS)) {
        for (int j : m_patternCol)
            bars.push_back(int(std::lround(glp_mip_col_val(m_lp, j))));
    }
    // The pattern columns go back to continuous and the exchange columns get their lower bound
    // again, so later solves are LPs with every column.
    for (int j : m_patternCol)
        glp_set_col_kind(m_lp, j, GLP_CV);
    for (int j : m_exchanges)
        glp_set_col_bnds(m_lp, j, GLP_LO, 0, 0);
    return bars;
}

double LpMaster::objective() const
{
    return glp_get_obj_val(m_lp);
}

double LpMaster::value(int column) const
{
    return glp_get_col_prim(m_lp, m_patternCol[column]);
}

double LpMaster::demandDual(int type) const
{
    return glp_get_row_dual(m_lp, type + 1);
}

double LpMaster::stockDual(int stock) const
{
    return m_stockRow[stock] ? glp_get_row_dual(m_lp, m_stockRow[stock]) : 0.0;
}

} // namespace cutting
