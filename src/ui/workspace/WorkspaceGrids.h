#pragma once
// Grid columns the workspace shares with its binding windows.
#include "ui/grid/DataGrid.h"

// The bills of a project; the workspace also shows the input length.
QList<GridColumn> billColumns(bool withInputLength);
// The project's parts bindings.
QList<GridColumn> bindingColumns();
