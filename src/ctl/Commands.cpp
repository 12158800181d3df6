// The command table of guardrailctl and the help texts made from it. A
// command's options here are the only ones its command line accepts.
#include "Ctl.h"

#include "core/CornerModel.h"
#include "work/SheetExport.h"

int cmdInit(CtlContext& ctx, const CtlArgs& args);
int cmdLayout(CtlContext& ctx, const CtlArgs& args);
int cmdCorner(CtlContext& ctx, const CtlArgs& args);
int cmdBillAdd(CtlContext& ctx, const CtlArgs& args);
int cmdCornerAdd(CtlContext& ctx, const CtlArgs& args);
int cmdProjectAdd(CtlContext& ctx, const CtlArgs& args);
int cmdCheck(CtlContext& ctx, const CtlArgs& args);
int cmdStoreCheck(CtlContext& ctx, const CtlArgs& args);
int cmdTotals(CtlContext& ctx, const CtlArgs& args);
int cmdUserAdd(CtlContext& ctx, const CtlArgs& args);
int cmdBind(CtlContext& ctx, const CtlArgs& args);
int cmdUserList(CtlContext& ctx, const CtlArgs& args);
int cmdUserGrant(CtlContext& ctx, const CtlArgs& args);
int cmdUserRevoke(CtlContext& ctx, const CtlArgs& args);
int cmdBackup(CtlContext& ctx, const CtlArgs& args);
int cmdRestore(CtlContext& ctx, const CtlArgs& args);
int cmdStoreSweep(CtlContext& ctx, const CtlArgs& args);
int runSheetCommand(CtlContext& ctx, const CtlArgs& args, const SheetExport& run);

// One handler per sheet kind, all through runSheetCommand.
template<const SheetExport& run> int cmdSheet(CtlContext& ctx, const CtlArgs& args)
{
    return runSheetCommand(ctx, args, run);
}
int cmdCutplan(CtlContext& ctx, const CtlArgs& args);
int cmdDiagram(CtlContext& ctx, const CtlArgs& args);
int cmdLabels(CtlContext& ctx, const CtlArgs& args);

namespace {

const QString kProgram = QStringLiteral("guardrailctl");

// The exit code lines: 0 and 1 (none when empty) as the command means them,
// 2 as for every command.
QString exitCodes(const QString& success, const QString& failure = {})
{
    return "Exit codes:\n  0  " + success + '\n' + (failure.isEmpty() ? QString() : "  1  " + failure + '\n') +
           "  2  wrong command line (the message and the usage on stderr)\n";
}

const QString kLayoutKeys = QStringLiteral(
    "  numbers (absent: 0): Guardraillen, GuardrailHeight, LeftValue, Rightvalue, TopValue,\n"
    "    lowerValue, ColumnMaxSpace, TwoSpace, ColumnMargin, CrosspieceMargin, StandPipeSpace,\n"
    "    FixedValue, standpipeLeft, StandpipeRight, StandpipeTop, StandpipeLow, HandrailWidth,\n"
    "    ColumnWidth, CrosspieceWidth, standpipeWidth, handrailLength\n"
    "  flags (true/false or 0/1): HandrailHas, ColumnIsTwo, CrosspieceTopHas, CrosspieceLowHas,\n"
    "    Standpipetype (1: glass)\n"
    "  spaceCalmethod: 0 equal division, 1 fixed spacing;  mode: \"add\" or \"edit\"\n"
    "  texts: handrailname, ColumnName, CrosspieceName, standpipeName, glassName,\n"
    "    removedColumns, replacedBays, replacedStandpipes\n"
    "  diagram: a .bmp file to draw the piece into (optional)\n"
    "  Any other key is an error of its line.\n");

const QString kLayoutResult = QStringLiteral(
    "bayCount, columnSpacing, columnCount, columnHeight, handrailLength, handrailCount,\n"
    "crosspieceCount, crosspieceLength, standpipeHeight, standpipesPerBay, standpipeGap, endGap,\n"
    "CrosspieceHoleNum, CrosspieceHolePosition, glassWidth, glassHeight, glassCount");

// user grant and user revoke: one user, one function or one project.
CtlCommand authCommand(const QString& verb, const QString& summary, CtlHandler run)
{
    return {"user " + verb, summary,
            {{"user", "LOGIN", "login name of the user", true},
             {"function", "ID", "a FunID of funTab (6 is 系统管理维护)"},
             {"project", "ID", "a projectID of mainProject"}},
            "Exactly one of --function and --project. Other users' grants are never touched; the\n"
            "last user holding function 6 cannot lose it, and a project is not granted to its creator.\n"
            "Prints: {\"changed\": true|false, \"function\"|\"project\": id, \"userID\": id} (false: it\n"
            "was already so).\n" +
                exitCodes("done, or it was already so",
                          "refused (unknown user, function or project; the last administrator; the\n"
                          "     creator) or a database failure (one line on stderr)"),
            run,
            {Right::System},
            false};
}

// JSON Lines come from the FILE operand, standard input when it is "-".
bool readsStandardInput(const CtlArgs& args)
{
    return args.operand() == QLatin1String("-");
}

const QString kFileOperand = QStringLiteral("[FILE]");

// The new user's password comes from standard input unless --password gives it.
bool userAddReadsStdin(const CtlArgs& args)
{
    return !args.has("password");
}

const QString kNoRows = QStringLiteral("the project has no bills or no rows (no file)");

// sheet KIND: the same options, output and exit codes for every sheet.
CtlCommand sheetCommand(const QString& kind, const QString& what, const QString& reads, const QString& stops,
                        CtlHandler run)
{
    return {"sheet " + kind, "write " + what + " (.xlsx, or PDF when FILE ends in .pdf)",
            {{"project", "ID", "the project's ID", true},
             {"user", "LOGIN", "the same as --as: the user the sheet is made for (header picture, powder rate)"},
             {"out", "FILE.xlsx|FILE.pdf", "the workbook or PDF to write (a file: neither is a stream)", true}},
            "Reads: " + reads + ".\n"
            "Prints: {\"complete\": true|false, \"file\": FILE} when a workbook was written.\n"
            "Messages of the sheet (a skipped list, a missing picture) go to stderr.\n" +
                exitCodes("the sheet was written",
                          stops + ";\n     the file cannot be written; or no such project or user. The message on stderr"),
            run,
            {Right::Project, {}, true}};
}

QList<CtlCommand> makeCommands()
{
    const CtlOption project{"project", "ID", "the project's ID", true};
    return {
        {"init", "create or upgrade the database schema", {},
         "Reads: the [Database] settings of Config.ini.\n"
         "Prints: {\"ok\": true}\n" +
         exitCodes("the schema is ready",
                   "the database cannot be opened (one line on stderr)"),
         cmdInit,
         {Right::None},
         false},
        {"layout", "straight-piece layouts: JSON Lines in, one result per line out", {},
         "Reads: JSON Lines from FILE (default -, standard input), one straight piece per line, with\n"
         "the keys\n" + kLayoutKeys +
             "Prints: one compact JSON object per non-blank line, in input order:\n" + kLayoutResult +
             ",\n\"summary\" (five rows [title, model, size, count]) and \"caption\";\n"
             "or {\"error\": \"...\"} for a line that cannot be laid out.\n" +
             exitCodes("every line was laid out",
                       "a line gave an error (its output line says why), or FILE cannot be read"),
         cmdLayout,
         {Right::None},
         true,
         kFileOperand},
        {"corner", "corner pieces: JSON Lines in, one result per line out", {},
         QStringLiteral("Reads: JSON Lines from FILE (default -, standard input), one corner piece per line: the\n"
                        "keys of layout shared by all segments, and \"segments\", an array of at most %1 objects with the keys SuitOrderNum,\n"
                        "inputLen, LeftValue, Rightvalue, TopValue, lowerValue, cornerMode, handrailSize,\n"
                        "columnMargin, crosspieceMargin (texts or numbers); \"diagram\" as in layout.\n")
                 .arg(kCornerSegmentCount) +
             "Prints: one compact JSON object per non-blank line, in input order:\n"
             "{\"segments\": [...], \"error\": null | {\"segment\": k, \"message\": \"...\"}}; each segment has the\n"
             "keys of a layout result and segment, layoutLength, startX, summary, caption.\n" +
             exitCodes("every piece was laid out",
                       "a line gave an error (its output line says why), or FILE cannot be read"),
         cmdCorner,
         {Right::None},
         true,
         kFileOperand},
        {"bill add", "save straight bills from JSON Lines into a project",
         {project, {"user", "LOGIN", "the same as --as: the user the bills are saved for"}},
         "Reads: JSON Lines from FILE (default -, standard input), one straight bill per line: the keys of layout except the\n"
         "model widths (HandrailWidth, ColumnWidth, CrosspieceWidth, standpipeWidth), plus\n"
         "SuitOrderNum, GuardrailPin (default 1), GuardrailColor (default the first colour), remark,\n"
         "the models handrail, column, crosspiece, standpipe as {\"model\": ..., \"shape\": ...} and\n"
         "glass as {\"model\": ...} (absent: the first common model). A parameter key left out takes\n"
         "the user's saved parameter (or the defaults of 默认参数设置); null is an empty box. Each bill\n"
         "is computed and saved as the bill editor saves it, with its diagram in the file store.\n"
         "Prints: one line per bill: {\"DetailBillID\": id} or {\"error\": \"...\"}.\n" +
         exitCodes("every bill was saved",
                   "a line was not stored: a refused bill or a line that is not a JSON object (its\n"
                   "     output line says why); or the project or the user does\n"
                   "     not exist, or the database cannot be opened: one line on stderr, no input read"),
         cmdBillAdd,
         {Right::Project, {}, true, false, readsStandardInput},
         true,
         kFileOperand},
        {"corner add", "save corner pieces from JSON Lines into a project",
         {project, {"user", "LOGIN", "the same as --as: the user the pieces are saved for"}},
         "Reads: JSON Lines from FILE (default -, standard input), one corner piece per line: the\n"
         "input of corner, plus\n"
         "GuardrailPin (default 1), GuardrailColor (default the first colour), remark,\n"
         "sharedColumnCount (公用立柱数量, required: 0 when no column is shared) and the models as in\n"
         "bill add. A parameter key left out takes the user's saved parameter. Each piece is computed\n"
         "and saved as the corner add window saves it: one bill per segment under one conerSetNum,\n"
         "with the piece's diagram stored once per bill.\n"
         "Prints: one line per piece: {\"DetailBillIDs\": [...], \"conerSetNum\": n} or\n"
         "{\"error\": \"...\", \"segment\": k} (k = 0: not tied to one segment).\n" +
         exitCodes("every piece was saved",
                   "a line was not stored: a refused piece or a line that is not a JSON object (its\n"
                   "     output line says why); or the project or the user does\n"
                   "     not exist, or the database cannot be opened: one line on stderr, no input read"),
         cmdCornerAdd,
         {Right::Project, {}, true, false, readsStandardInput},
         true,
         kFileOperand},
        {"project add", "create a project",
         {{"user", "LOGIN", "the same as --as: the project's owner (creator)"},
          {"name", "N", "the project's name", true},
          {"start", "YYYY-MM-DD", "start date (default today)"},
          {"end", "YYYY-MM-DD", "end date (default today)"},
          {"desc", "D", "description"},
          {"remark", "R", "remark"},
          {"use", "USE", "the building's use for the code check: residential (default), children, public or other"},
          {"drop", "CLASS", "the drop height: below24 (default, < 24 m), above24 (>= 24 m) or roof (accessible roof or atrium)"}},
         "The code check of the project's bills is on.\n"
         "Prints: {\"projectID\": id}\n" +
             exitCodes("the project was created",
                       "refused: unknown user, empty name, a bad date, a database failure; one line on stderr"),
         cmdProjectAdd,
         {Right::SignedIn, {}, true},
         false},
        {"bind", "bind a part to a project (per group) or to one bill",
         {{"project", "ID", "project binding: the project's ID"},
          {"bill", "ID", "bill binding: the bill's DetailBillID"},
          {"part", "ID", "the part's partsID", true},
          {"nodes", "N", "project binding: the number of mounting nodes"},
          {"per-node", "M", "project binding: the quantity of the part per node"},
          {"group", "G", "project binding: 扶手, 立柱, 横杆, 竖杆 or 其他 (default 其他)"}},
         "A project binding (--project, --nodes, --per-node) stores UseCount = N x M in the group;\n"
         "a project holds one binding per part and group. A bill binding (--bill) binds the part\n"
         "once to the bill; the parts sheets count it once per set of the bill.\n"
         "Prints: {\"UseCount\": total, \"mountBindPartsID\": id} or {\"DetailBillID\": id, \"partsID\": id}\n" +
             exitCodes("the part was bound",
                       "refused, nothing written: the part is already bound there (for a project:\n"
                       "     \"已经存在该配件，可以解除绑定后更改数量！\"), no such project, bill or part, or a\n"
                       "     database failure; one line on stderr"),
         cmdBind,
         {Right::Project},
         false},
        {"store check", "try the configured file store (upload, download, delete)", {},
         "Reads: the [FtpTransfer] settings of Config.ini (empty serverIP: the local folder store,\n"
         "one folder per database) and the [Database] settings (whose folder it is).\n"
         "Prints: \"store: ...\" (local: and \"database: ...\"), \"working directory: ...\",\n"
         "\"billIDbmpPath: ...\",\n"
         "\"projectMapDocumentPath: ...\", one \"<step> <path>: ok\" line per upload, download and\n"
         "delete of a diagram and of a document, then \"store check passed\".\n" +
             exitCodes("the check passed",
                       "a step failed: \"store check failed: ...\" on stderr, its test files removed"),
         cmdStoreCheck,
         {Right::System},
         false},
        sheetCommand("packing", "the main-material production packing sheet",
                     "the project's bills and totals; [TitleCompanyName] CompanyName of Config.ini for the title",
                     "the project has no bills, a block has no rows (the workbook holds what came\n"
                     "     before it)",
                     cmdSheet<mainmaterFeedpackToExcel>),
        sheetCommand("guardrail-shipping", "the guardrail shipping note",
                     "the project's main materials and parts; [TitleCompanyName] CompanyName for the title",
                     "the project has no bills, a main-material group has no rows (the workbook holds\n"
                     "     what came before it)",
                     cmdSheet<GuardrailSendToExcel>),
        sheetCommand("parts-packing", "the parts production packing sheet",
                     "the project's coated and uncoated parts; [TitleCompanyName] CompanyName for the title",
                     "the project has no bills", cmdSheet<PartsFeedpackToExcel>),
        sheetCommand("main-shipping", "the main-material shipping list",
                     "the project's production rows, one per bill and material", kNoRows,
                     cmdSheet<mainmaterSendtoExecl>),
        sheetCommand("main-summary", "the main-material production summary",
                     "the project's production rows grouped as on the packing sheet", kNoRows,
                     cmdSheet<mainmaterFeedtoExecl>),
        sheetCommand("parts-shipping", "the project parts shipping list", "the parts bound to the project",
                     kNoRows, cmdSheet<PartsSendOuttoExecl>),
        sheetCommand("parts-summary", "the project parts summary", "the parts bound to the project", kNoRows,
                     cmdSheet<mainmaterPartstoExecl>),
        {"totals", "the project totals of the packing sheet", {project},
         "Prints: one JSON object with the numbers getTotalMeters, getTotalInputLength,\n"
         "getTotalSurface, getTotalWeight, getGuardrailSets, getHandrailPieces, getColumnTotal,\n"
         "getBayTotal, getCrosspiecePieces, getHoleTotal, getStandpipeTotal.\n" +
         exitCodes("printed",
                   "no such project, or the database cannot be opened (one line on stderr)"),
         cmdTotals,
         {Right::Project},
         false},
        {"check", "check every bill of a project against the building-code rules",
         {project, {"user", "LOGIN", "the same as --as: the user who checks"}},
         "Computes every bill again from its stored inputs and checks its height, the clear gaps of its\n"
         "infill and the opening under its lowest member against the rules the project's settings\n"
         "select (use, drop height; nothing when its checks are off); what is found is recorded with\n"
         "each bill, as its save records it.\n"
         "Prints: one line per finding, in bill order:\n"
         "{\"DetailBillID\": id, \"SuitOrderNum\": \"...\", \"rule\": \"height\"|\"gap\"|\"bottom\", \"value\": mm,\n"
         "\"limit\": mm, \"place\": \"...\"}. A bill whose stored inputs no longer compute is named on stderr.\n" +
             exitCodes("no bill has a finding",
                       "a bill has a finding or could not be checked; or no such project or user, a missing\n"
                       "     right, or the database cannot be opened (one line on stderr)"),
         cmdCheck,
         {Right::Project, {}, true}},
        {"user add", "create a user",
         {{"login", "L", "login name", true},
          {"password-stdin", "", "read the password as one line from standard input"},
          {"password", "P", "the password (WARNING: shown to every local user in the process list)"},
          {"name", "N", "the user's name", true},
          {"email", "E", "e-mail address"},
          {"tel", "T", "telephone number"},
          {"all-functions", "", "grant all functions"}},
         "Reads: the new user's password from standard input with --password-stdin; without it and\n"
         "without --password, asks for it on the terminal without echo.\n"
         "The first user of an empty database is made without a signed-in user: he is the\n"
         "administrator and always gets 系统管理维护 (function 6), every function with --all-functions.\n"
         "Prints: {\"userID\": id}\n" +
         exitCodes("the user was created",
                   "refused (e.g. the login name is taken) or a database failure (one line on stderr)"),
         cmdUserAdd,
         {Right::System, {}, false, true, userAddReadsStdin},
         false},
        {"user list", "list the users (never their passwords)", {},
         "Prints: one JSON object per line and user, in userID order: userID, logname, username,\n"
         "email, telphone and functions (the granted FunIDs).\n" +
         exitCodes("listed", "the database cannot be read (one line on stderr)"),
         cmdUserList,
         {Right::System},
         false},
        authCommand("grant", "grant a user a function or another user's project", cmdUserGrant),
        authCommand("revoke", "withdraw a function or a project from a user", cmdUserRevoke),
        {"backup", "write the database, every diagram and every document into one archive",
         {{"out", "FILE", "the backup file to write", true}},
         "Writes a tar: manifest.json (schema version, time, database kind, every file with its\n"
         "size and SHA-256, the SHA-256 of the dump), manifest.sha256, database.dump, diagrams/NAME,\n"
         "documents/NAME and archive.sha256 (the SHA-256 of all before it). Fetching prints\n"
         "\"fetching N/TOTAL NAME\" on stderr.\n"
         "Prints: {\"ok\": true, \"file\": FILE, \"diagrams\": n, \"documents\": n, \"missing\": [...]}\n"
         "(missing: files of rows the store did not have; the backup goes on without them).\n" +
         exitCodes("written",
                   "failed: the database or the store cannot be read, or FILE cannot be written\n"
                   "     (one line on stderr)"),
         cmdBackup,
         {Right::System},
         false},
        {"restore", "replace the database and the stored files with a backup",
         {{"from", "FILE", "the backup file to read", true}},
         "Checks the manifest and every file's SHA-256 before anything is touched, then puts the\n"
         "files back into the store (\"storing N/TOTAL NAME\" on stderr) and restores the database;\n"
         "when either fails both stay as they were. A database-only backup of an earlier version\n"
         "restores the database and says on stderr that files were not included.\n"
         "Prints: {\"ok\": true, \"file\": FILE, \"filesIncluded\": true|false, \"diagrams\": n,\n"
         "\"documents\": n, \"billsWithoutDiagram\": n} (-1: the store could not be listed).\n" +
         exitCodes("restored",
                   "refused or failed, nothing changed (one line on stderr)"),
         cmdRestore,
         {Right::System},
         false},
        {"store sweep", "list diagrams without a bill, bills without a diagram, documents without a file",
         {{"delete", "", "remove the stored files no row names"},
          {"redraw", "", "draw and store the missing diagrams from the bills' stored inputs"}},
         "Prints: one JSON object per finding, with \"kind\" one of\n"
         "  diagramWithoutBill  {\"file\"} (+ \"deleted\" with --delete)\n"
         "  billWithoutDiagram  {\"file\", \"DetailBillID\", \"projectID\", \"SuitOrderNum\"} (+ \"redrawn\")\n"
         "  documentWithoutFile {\"file\", \"mapDocumentID\", \"projectID\"}\n"
         "  fileWithoutDocument {\"file\"} (+ \"deleted\" with --delete)\n"
         "and \"error\" where a delete or redraw failed. Nothing printed: nothing found.\n" +
         exitCodes("listed (and every delete or redraw asked for done)",
                   "the store or the database cannot be read, or a delete or redraw failed\n"
                   "     (one line on stderr)"),
         cmdStoreSweep,
         {Right::System}},
        {"cutplan", "stock-bar cutting plans of groups given as JSON Lines or of a project, one plan per line",
         {{"pieces", "FILE", "JSON Lines of groups to plan; - reads stdin"},
          {"project", "ID", "plan the project's pieces instead, one group per model and colour"},
          {"user", "LOGIN", "with --project: the same as --as"},
          {"kerf", "K", "with --project: saw kerf in mm instead of the stored setting"},
          {"trim", "T", "with --project: trim per bar in mm instead of the stored setting"},
          {"stock", "L1,L2", "with --project: new bar lengths for every model instead of the stored ones"},
          {"min-remnant", "R", "with --project: shortest reusable remnant in mm"},
          {"time-limit", "S", "with --project: seconds per group"}},
         "With --project: the project's handrails (after splits), columns less the shared ones,\n"
         "  crosspieces and vertical bars (glass is not cut), one group per model and colour, labelled\n"
         "  with their suit order numbers; each model's stock lengths (6000 when it has none) and the\n"
         "  offcuts held for it; one line per group as below.\n"
         "Reads: one group per line:\n"
         "  {\"group\": \"...\", \"stock\": [6000, {\"length\": 5800, \"price\": 95}], \"kerf\": 3, \"trim\": 10,\n"
         "   \"minRemnant\": 500, \"timeLimit\": 1, \"remnants\": [{\"length\": 2500, \"count\": 2}],\n"
         "   \"pieces\": [{\"length\": 2400, \"count\": 5, \"label\": \"1,2\"}]}\n"
         "  stock and pieces are required; kerf 3, trim 10, minRemnant 500 mm and timeLimit 1 s when\n"
         "  absent; remnants are offcuts used before new bars. Any other key is an error of its line.\n"
         "  A bar of length S holds l1..ln when trim + l1 + ... + ln + (n-1) * kerf <= S.\n"
         "Prints: one compact JSON object per non-blank line, in input order:\n"
         "  {\"bars\": N, \"group\": \"...\", \"lowerBound\": M, \"optimal\": true, \"patterns\": [{\"count\": k,\n"
         "   \"cuts\": [2400, 2400, 1070], \"remnant\": 111, \"stock\": 6000}], \"seconds\": t, \"tooLong\":\n"
         "   [{\"count\", \"label\", \"length\"}]}\n"
         "  bars counts new bars; lowerBound is proven (no plan needs fewer); optimal when bars meets it.\n"
         "  With several stock lengths (or prices on all) the plan minimises total length (or cost) and\n"
         "  adds \"objective\", \"value\" and its proven \"bound\". Bars cut from remnants are marked\n"
         "  \"fromRemnant\" and counted in \"remnantBars\". Pieces that fit no stock length are listed\n"
         "  in tooLong, never cut. A group that cannot be planned: {\"group\": \"...\", \"error\": \"...\"}.\n" +
         exitCodes("every group was planned",
                   "a line gave an error (its output line says why), or FILE cannot be read"),
         cmdCutplan,
         {Right::Project, "project", true},
         false},
        {"labels", "write a label for every cut piece of a project's cutting plan (.pdf, one label a page)",
         {{"project", "ID", "the project", true},
          {"user", "LOGIN", "the same as --as: the acting user"},
          {"out", "FILE", "the PDF to write", true},
          {"plan", "", "label a plan made now with the stored settings instead of the confirmed one"}},
         "The labels of the plan last confirmed in 开料优化 (确认方案), or with --plan of a plan made now\n"
         "  with the stored settings and offcut stock (nothing is confirmed, the stock is not changed).\n"
         "One label per cut piece, in cutting order: group by group, bar by bar, the pieces of a bar in\n"
         "  the order they are cut. Each label: project, 序号, category and model, colour, length, bar\n"
         "  and position on it (第3/78支 第2件), and a QR code of the same fields, one \"name:value\"\n"
         "  line each (工程, 序号, 类别, 型号, 颜色, 长度, 料号 bar/bars-position).\n"
         "Each page is one label of the stored label size (60 x 40 mm unless changed in 开料优化).\n"
         "Prints: {\"file\": FILE, \"pages\": N}\n" +
             exitCodes("written",
                       "no such project, no right to it, no confirmed plan (without --plan), nothing to\n"
                       "     label, or the file cannot be written (one line on stderr)"),
         cmdLabels,
         {Right::Project, {}, true}},
        {"diagram", "write the dimensioned division diagrams of a bill or a project (.pdf or .svg)",
         {{"bill", "ID", "a DetailBillID: its page (a corner row: the whole piece)"},
          {"project", "ID", "every bill of the project, one page each, in order-number order"},
          {"user", "LOGIN", "the same as --as: the acting user"},
          {"out", "FILE", "the file to write: FILE.pdf, or FILE.svg (pages one under the other)", true}},
         "Exactly one of --bill and --project. A corner piece takes one page with every segment.\n"
         "Each page: the piece to scale on A4 or A3 landscape with the scale printed, dimension lines\n"
         "for the length, margins, bays, column positions, standpipe or glass positions and punch\n"
         "positions, the stored caption and a table of the bill's cuts.\n"
         "Prints: {\"file\": FILE, \"pages\": N}\n" +
             exitCodes("written",
                       "no such bill or project, no right to it, no bills, or the file cannot be written\n"
                       "     (one line on stderr)"),
         cmdDiagram,
         {Right::Project, {}, true}},
    };
}

} // namespace

const QList<CtlCommand>& ctlCommands()
{
    static const QList<CtlCommand> table = makeCommands();
    return table;
}

// The command's options, with --as and --password-file where it signs in.
QList<CtlOption> shownOptions(const CtlCommand& command)
{
    QList<CtlOption> options = command.options;
    if (command.access.right != Right::None)
        options += actingUserOptions();
    return options;
}

// Who may run the command, and what signing in answers.
QString accessText(const CtlAccess& a)
{
    if (a.right == Right::None)
        return QStringLiteral("Needs: no signed-in user.\n");
    QString text = "Needs: signing in as a user (--as LOGIN" + QString(a.userIsActing ? " or --user LOGIN" : "") +
                   ")" + (a.onlyWith.isEmpty() ? QString() : " with --" + a.onlyWith + " (without it: nobody)") +
                   "; right: " + rightDescription(a.right) + ".\n";
    if (a.firstUserFree)
        text += "  The first user of an empty database needs nobody.\n";
    return text + "  The password: --password-file FILE (- : standard input), else the environment variable\n"
                  "  GUARDRAIL_PASSWORD, else asked on the terminal; never an option's value. A wrong login or\n"
                  "  password exits 1 with \"用户名或密码不正确\", a missing right exits 1 with its message,\n"
                  "  both before anything is written; no user or no password to read exits 2.\n";
}

CliCommand cliCommand(const CtlCommand& c)
{
    return {c.name, c.summary, shownOptions(c), c.details + accessText(c.access), c.operand};
}

const CliProgram& ctlProgram()
{
    static const CliProgram program = [] {
        CliProgram p;
        p.name = kProgram;
        p.summary = QStringLiteral("command-line tool of the Talvik guardrail system");
        p.description = QStringLiteral(
            "guardrailctl runs the layout computation, saves bills, makes projects, users, sheets, cutting "
            "plans and backups on the database named by Config.ini, as the windows of guardrail(1) do, for "
            "scripts and administrators. A command that touches stored data signs its user in first "
            "(--as LOGIN, the password from --password-file, GUARDRAIL_PASSWORD or the terminal) and checks "
            "his rights.\n\n"
            "Output is JSON Lines: one compact JSON object per line, written by Qt's QJsonDocument, so the keys "
            "of an object are sorted by their UTF-16 code units (capitals before small letters: "
            "\"UseCount\" before \"mountBindPartsID\"). Numbers are printed as the windows show them: rounded "
            "as the computation rounds them, otherwise in the shortest form that reads back as the same number.\n\n"
            "A FILE a command reads may be - for standard input; an --out FILE that is a stream may be - for "
            "standard output. A failure is one line on standard error; details go to the log file.");
        p.options = {{"config", "FILE",
                      "the Config.ini to use (default: /etc/guardrail/Config.ini, else the one beside the program)"}};
        p.options += actingUserOptions();
        p.options += {{"help", "", "show this help"}, {"version", "", "print the version"}};
        p.globalUsage = QStringLiteral("[--config FILE]");
        for (const CtlCommand& c : ctlCommands())
            p.commands << cliCommand(c);
        p.exitStatus = QStringLiteral(
            "0: the command did what it was asked.\n\n"
            "1: it failed, or a line of its input failed (JSON Lines commands write an error line for it and "
            "go on with the next line); one line on standard error.\n\n"
            "2: the command line is wrong (unknown command or option, a missing or malformed option value); "
            "the message and the usage on standard error.");
        p.environment = QStringLiteral(
            "GUARDRAIL_PASSWORD\tthe password of the user a command signs in as, when --password-file is not given\n"
            "XDG_STATE_HOME\twhere the log folder is (default ~/.local/state)\n"
            "XDG_RUNTIME_DIR\tQt's runtime folder; when unset, a private folder under the temp folder is used");
        p.files = QStringLiteral(
            "/etc/guardrail/Config.ini\tthe configuration of a shared installation, read first\n"
            "/usr/lib/guardrail/Config.ini\tread when /etc/guardrail has none (older installations)\n"
            "~/.local/state/Talvik/guardrail/guardrail.log\tthe log (XDG_STATE_HOME), kept to a few MB\n"
            "~/.local/share/Talvik/guardrail/GuardrailProject.sqlite\tthe default database (XDG_DATA_HOME)");
        return p;
    }();
    return program;
}

QString commandUsage(const CtlCommand& command)
{
    return commandUsage(ctlProgram(), cliCommand(command));
}

QString commandHelp(const CtlCommand& command)
{
    return commandHelp(ctlProgram(), cliCommand(command));
}

QString globalHelp()
{
    return programHelp(ctlProgram());
}

QString groupHelp(const QString& group)
{
    return groupHelp(ctlProgram(), group);
}
