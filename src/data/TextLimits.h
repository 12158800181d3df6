#pragma once
// The longest text users may type into each text column, and the one check
// of such a text. The limits keep every typed text indexable on both
// databases, and the check runs before anything is written, so SQLite and
// PostgreSQL store (and refuse) the same texts.
#include <QString>
#include <QVariantMap>

inline constexpr int kShortTextLimit = 50;     // suit order numbers, logins, numbers typed as text
inline constexpr int kNameTextLimit = 200;     // names, models, colours
inline constexpr int kRemarkTextLimit = 2000;  // remarks and descriptions

struct TextLimit {
    const char* table;
    const char* column;
    int length;        // characters (code points)
    const char* box;   // the caption of the box the user types it into
};

// The limit of a column users type into (case-insensitive names); nullptr
// for a column the program fills itself.
const TextLimit* textLimit(const QString& table, const QString& column);

// What no text column can keep, on either database: a NUL (PostgreSQL refuses
// it, SQLite cuts the text there) and a lone UTF-16 surrogate (no UTF-8 form:
// SQLite would store invalid bytes, PostgreSQL a "?"). The reason after the
// box's name, as in "不能包含空字符（NUL）"; empty when the text can be stored.
QString unstorableTextReason(const QString& text);

// "<box>不能包含空字符（NUL）" and "<box>包含无效的字符（不成对的代理项）" for
// an unstorable text, "<box>不能超过N个字符" for a longer one,
// "<box>不能包含控制字符" for a tab, line break or other control character;
// empty when the text fits.
QString textProblem(const TextLimit& limit, const QString& text);

// The first problem among the values of a row of `table`, keyed by column
// name (a leading "@" of a procedure parameter is ignored); the column in
// *column. Empty when every typed text fits.
QString rowTextProblem(const QString& table, const QVariantMap& values, QString* column = nullptr);
