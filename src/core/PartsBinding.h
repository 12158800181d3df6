#pragma once
// The total of a project parts binding.
#include <QString>
#include <optional>

// UseCount: mounting nodes × quantity per node, both trimmed integers;
// nothing when either is empty or not an integer.
std::optional<long long> bindingUseCount(const QString& nodes, const QString& perNode);
