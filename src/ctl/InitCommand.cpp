#include "Ctl.h"

// init: opening the database creates or upgrades the schema.
int cmdInit(CtlContext& ctx, const CtlArgs&)
{
    ctx.dm();
    printJson({{"ok", true}});
    return 0;
}
