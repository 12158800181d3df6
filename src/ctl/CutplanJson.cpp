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

// A value as Qt writes it: a one-element array, brackets cut off.
QByteArray bare(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// Keys in the order given, values as Qt writes them.
class OrderedObject {
public:
    OrderedObject& add(const char* key, const QJsonValue& value) { return addRaw(key, bare(value)); }
    OrderedObject& addRaw(const char* key, const QByteArray& json)
    {
        m_text += (m_text.isEmpty() ? "{" : ",") + bare(QString::fromLatin1(key)) + ':' + json;
        return *this;
    }
    QByteArray text() const { return m_text + '}'; }

private:
    QByteArray m_text;
};

} // namespace

QByteArray cutErrorLine(const QString& group, const QString& message)
{
    return OrderedObject().add("group", group).add("error", message).text();
}

QByteArray cutPlanLine(const cutting::Plan& plan)
{
    const QString group = QString::fromStdString(plan.group);
    if (!plan.error.empty())
        return cutErrorLine(group, QString::fromStdString(plan.error));
    OrderedObject out;
    out.add("group", group).add("bars", plan.bars).add("lowerBound", plan.lowerBound).add("optimal", plan.optimal);
    // With several lengths or prices the plan minimises length or cost; its
    // value and proven bound say how close it is.
    if (plan.objective != cutting::Objective::Bars) {
        out.add("objective", plan.objective == cutting::Objective::Cost ? "cost" : "length")
            .add("value", plan.value)
            .add("bound", plan.bound);
    }
    QByteArray patterns = "[";
    bool remnantStock = false;
    for (const cutting::Pattern& p : plan.patterns) {
        QJsonArray cuts;
        for (const cutting::Cut& c : p.cuts)
            cuts.append(c.length);
        OrderedObject po;
        po.add("stock", p.stock).add("count", p.count).add("cuts", cuts).add("remnant", p.remnant);
        if (p.remnantStock)
            po.add("fromRemnant", true);
        remnantStock = remnantStock || p.remnantStock;
        patterns += (patterns.size() > 1 ? "," : "") + po.text();
    }
    out.addRaw("patterns", patterns + ']');
    if (remnantStock)
        out.add("remnantBars", plan.remnantBars);
    QByteArray tooLong = "[";
    for (const cutting::Piece& p : plan.tooLong) {
        OrderedObject t;
        t.add("length", p.length).add("count", p.count).add("label", QString::fromStdString(p.label));
        tooLong += (tooLong.size() > 1 ? "," : "") + t.text();
    }
    out.addRaw("tooLong", tooLong + ']');
    out.add("seconds", std::round(plan.seconds * 1000.0) / 1000.0);
    return out.text();
}
