#include "PartsBinding.h"

std::optional<long long> bindingUseCount(const QString& nodes, const QString& perNode)
{
    bool okNodes = false, okPer = false;
    const long long n = nodes.trimmed().toLongLong(&okNodes);
    const long long m = perNode.trimmed().toLongLong(&okPer);
    if (!okNodes || !okPer)
        return std::nullopt;
    return n * m;
}
