#include "CutplanJson.h"

#include "LayoutJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <functional>

namespace {

// A count must be a whole number; 2.5 pieces is a typo, not a request.
int jsonCount(const QString& key, const QJsonValue& v)
{
    const double d = jsonNumber(key, v);
    if (d != std::floor(d) || d < 0 || d > 1e6)
        throw JsonInputError{QStringLiteral("%1 must be a whole number from 0 to 1000000").arg(key)};
    return int(d);
}

void refuseUnknownKeys(const QJsonObject& o, const QStringList& known, const QString& where)
{
    for (const QString& key : o.keys())
        if (!known.contains(key))
            throw JsonInputError{QStringLiteral("unknown key %1%2").arg(where, key)};
}

QJsonObject objectAt(const QString& key, const QJsonValue& v)
{
    if (!v.isObject())
        throw JsonInputError{QStringLiteral("%1 must be an object").arg(key)};
    return v.toObject();
}

QJsonArray arrayOf(const QJsonObject& o, const QString& key, bool required)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() && !required)
        return {};
    if (!v.isArray())
        throw JsonInputError{QStringLiteral("%1 must be an array").arg(key)};
    return v.toArray();
}

// Each element of the array `key` as an object with only the known keys;
// `read` gets the element's name ("pieces[2]") for its messages.
void forEachObject(const QJsonObject& o, const QString& key, bool required, const QStringList& known,
                   const std::function<void(const QString&, const QJsonObject&)>& read)
{
    const QJsonArray array = arrayOf(o, key, required);
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString name = QStringLiteral("%1[%2]").arg(key).arg(i);
        const QJsonObject element = objectAt(name, array[i]);
        refuseUnknownKeys(element, known, name + '.');
        read(name, element);
    }
}

} // namespace

cutting::Group readCutGroup(const QJsonObject& o)
{
    refuseUnknownKeys(o, {"group", "stock", "kerf", "trim", "minRemnant", "timeLimit", "remnants", "pieces"}, {});
    cutting::Group g;
    g.name = jsonText("group", o.value("group")).toStdString();
    const auto number = [&o](const char* key, double& into) {
        if (o.contains(key))
            into = jsonNumber(key, o.value(key));
    };
    number("kerf", g.settings.kerf);
    number("trim", g.settings.trim);
    number("minRemnant", g.settings.minRemnant);
    number("timeLimit", g.settings.timeLimitSeconds);

    const QJsonArray stock = arrayOf(o, "stock", true);
    if (stock.isEmpty())
        throw JsonInputError{QStringLiteral("stock must name at least one length")};
    for (qsizetype i = 0; i < stock.size(); ++i) {
        const QString key = QStringLiteral("stock[%1]").arg(i);
        if (stock[i].isDouble()) {
            g.stock.emplace_back(stock[i].toDouble());
            continue;
        }
        const QJsonObject s = objectAt(key, stock[i]);
        refuseUnknownKeys(s, {"length", "price"}, key + '.');
        cutting::Stock st(jsonNumber(key + ".length", s.value("length")));
        if (s.contains("price") && !s.value("price").isNull())
            st.price = jsonNumber(key + ".price", s.value("price"));
        g.stock.push_back(st);
    }

    forEachObject(o, "remnants", false, {"length", "count"}, [&g](const QString& key, const QJsonObject& r) {
        cutting::Stock st(jsonNumber(key + ".length", r.value("length")));
        st.remnant = true;
        st.available = jsonCount(key + ".count", r.value("count"));
        g.stock.push_back(st);
    });
    forEachObject(o, "pieces", true, {"length", "count", "label"}, [&g](const QString& key, const QJsonObject& p) {
        cutting::Piece piece;
        piece.length = jsonNumber(key + ".length", p.value("length"));
        piece.count = p.contains("count") ? jsonCount(key + ".count", p.value("count")) : 1;
        if (p.contains("label"))
            piece.label = jsonText(key + ".label", p.value("label")).toStdString();
        g.pieces.push_back(piece);
    });
    return g;
}

namespace {

QByteArray line(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray cutErrorLine(const QString& group, const QString& message)
{
    return line({{"group", group}, {"error", message}});
}

QByteArray cutPlanLine(const cutting::Plan& plan)
{
    const QString group = QString::fromStdString(plan.group);
    if (!plan.error.empty())
        return cutErrorLine(group, QString::fromStdString(plan.error));
    QJsonObject out{{"group", group}, {"bars", plan.bars}, {"lowerBound", plan.lowerBound}, {"optimal", plan.optimal}};
    // With several lengths or prices the plan minimises length or cost; its
    // value and proven bound say how close it is.
    if (plan.objective != cutting::Objective::Bars) {
        out.insert("objective", plan.objective == cutting::Objective::Cost ? "cost" : "length");
        out.insert("value", plan.value);
        out.insert("bound", plan.bound);
    }
    QJsonArray patterns;
    bool remnantStock = false;
    for (const cutting::Pattern& p : plan.patterns) {
        QJsonArray cuts;
        for (const cutting::Cut& c : p.cuts)
            cuts.append(c.length);
        QJsonObject po{{"stock", p.stock}, {"count", p.count}, {"cuts", cuts}, {"remnant", p.remnant}};
        if (p.remnantStock)
            po.insert("fromRemnant", true);
        remnantStock = remnantStock || p.remnantStock;
        patterns.append(po);
    }
    out.insert("patterns", patterns);
    if (remnantStock)
        out.insert("remnantBars", plan.remnantBars);
    QJsonArray tooLong;
    for (const cutting::Piece& p : plan.tooLong)
        tooLong.append(QJsonObject{{"length", p.length}, {"count", p.count}, {"label", QString::fromStdString(p.label)}});
    out.insert("tooLong", tooLong);
    out.insert("seconds", std::round(plan.seconds * 1000.0) / 1000.0);
    return line(out);
}
