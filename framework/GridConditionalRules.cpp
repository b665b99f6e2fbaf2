/*
 * Decides, for a grid cell about to be painted, which stored rules hold for its record and gives
 * the cell their colours, and turns the rule list into JSON and back. Each evaluation parses the
 * expression text again by recursive descent, from or down through and, not and comparison to a
 * single operand, computing the value as it reads, so no tree is kept. A reading error is an
 * exception that abandons the whole expression and ends as a plain false, so a bad rule colours
 * nothing. Rule order matters, since later rules paint over earlier ones.
 */
#include "framework/GridConditionalRules.h"

#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QDateTime>
#include <nlohmann/json.hpp>

namespace {

// A small reader of rule expressions: comparisons of columns ([Name]) and literals (numbers,
// 'texts', true/false, null) joined by and/or/not and parentheses. Values are only read, never
// executed: an unknown column or a syntax error makes the expression false, and so do parentheses
// or "not" nested past MaxDepth (a stored rule may hold anything: it must not exhaust the stack of
// the painting).
class TExpressionReader {
public:
    TExpressionReader(const QString &AText, const TGridTableView *AView, int ARecord)
        : FText(AText), FView(AView), FRecord(ARecord) {}

    bool Run() {
        const QVariant v = Or();
        Blanks();
        // Text left over is an error: in "1 < 2 < 3" one comparison is read, and the second "<"
        // stops here.
        if (FPos != FText.size())
            throw Exception(QStringLiteral("Expression incorrecte"));
        return Truth(v);
    }

private:
    // Null is false, numbers are true unless zero, and text that reads as a number counts as that
    // number: '0' is false, 'abc' is true and empty text is false.
    static bool Truth(const QVariant &v) {
        if (!v.isValid() || v.isNull())
            return false;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d != 0 : !v.toString().isEmpty();
    }
    void Blanks() {
        while (FPos < FText.size() && FText.at(FPos).isSpace())
            ++FPos;
    }
    // Matches a whole word only, so "or" is not found at the start of "order"; on failure at most
    // blanks have been skipped, so another word can be tried.
    bool Word(const char *w) {
        Blanks();
        const QString word = QLatin1String(w);
        if (FText.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = FPos + word.size();
        if (end < FText.size() && (FText.at(end).isLetterOrNumber() || FText.at(end) == QLatin1Char('_')))
            return false;
        FPos = end;
        return true;
    }
    bool Symbol(const char *s) {
        Blanks();
        const QString sym = QLatin1String(s);
        if (FText.mid(FPos, sym.size()) != sym)
            return false;
        FPos += sym.size();
        return true;
    }
    QVariant Or() {
        QVariant l = And();
        while (Word("or")) {
            // The right side is read even when the left is already true, because the position must
            // move past it; so an unknown column there still makes the whole expression false.
            const QVariant r = And();
            l = Truth(l) || Truth(r);
        }
        return l;
    }
    QVariant And() {
        QVariant l = Not();
        while (Word("and")) {
            const QVariant r = Not();
            l = Truth(l) && Truth(r);
        }
        return l;
    }
    static constexpr int MaxDepth = 64;
    // One level deeper for the call's time.
    struct TDeeper {
        explicit TDeeper(int &ADepth) : Depth(ADepth) {
            // Parentheses and not share one count, so 64 levels in any mix pass and the 65th
            // throws. The destructor does not run after that throw, but the reader is abandoned
            // with it.
            if (++Depth > MaxDepth)
                throw Exception(QStringLiteral("Expression incorrecte"));
        }
        ~TDeeper() { --Depth; }
        TDeeper(const TDeeper &) = delete;
        TDeeper &operator=(const TDeeper &) = delete;
        int &Depth;
    };
    QVariant Not() {
        if (Word("not")) {
            const TDeeper deeper(FDepth);
            // Recursing into Not allows "not not x", and since the chain ends at Comparison, "not
            // [Qte] = 5" negates the comparison rather than the column.
            return !Truth(Not());
        }
        return Comparison();
    }
    QVariant Comparison() {
        const QVariant l = Operand();
        // Two-character operators come first: were "<" tried before "<=", "[Qte] <= 5" would leave
        // "=" where an operand is expected and throw.
        static const char *const ops[] = {"<=", ">=", "<>", "!=", "=", "<", ">"};
        for (const char *op : ops)
            if (Symbol(op)) {
                const QVariant r = Operand();
                // Null matches no operator, not even "<>" or "= null"; a not around such a
                // comparison therefore gives true.
                if (l.isNull() || r.isNull() || !l.isValid() || !r.isValid())
                    return false;
                const int c = GridCompareValues(l, r);
                const QString o = QLatin1String(op);
                if (o == QLatin1String("<="))
                    return c <= 0;
                if (o == QLatin1String(">="))
                    return c >= 0;
                if (o == QLatin1String("<>") || o == QLatin1String("!="))
                    return c != 0;
                if (o == QLatin1String("="))
                    return c == 0;
                if (o == QLatin1String("<"))
                    return c < 0;
                return c > 0;
            }
        return l;
    }
    QVariant Operand() {
        Blanks();
        if (FPos >= FText.size())
            throw Exception(QStringLiteral("Expression incorrecte"));
        const QChar c = FText.at(FPos);
        if (c == QLatin1Char('(')) {
            const TDeeper deeper(FDepth);
            ++FPos;
            const QVariant v = Or();
            if (!Symbol(")"))
                throw Exception(QStringLiteral("Expression incorrecte"));
            return v;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = FText.indexOf(QLatin1Char(']'), FPos);
            if (end < 0)
                throw Exception(QStringLiteral("Expression incorrecte"));
            const QString name = FText.mid(FPos + 1, end - FPos - 1).trimmed();
            FPos = end + 1;
            TGridColumn *col = FView->FindColumn(name);
            if (!col)
                throw Exception(QStringLiteral("Colonne inconnue"));
            QVariant v = FView->DataController()->Value(FRecord, col->Index());
            if (!v.isValid())
                v = QVariant(QMetaType::fromType<QString>());
            return v;
        }
        if (c == QLatin1Char('\'')) {
            QString s;
            ++FPos;
            while (FPos < FText.size()) {
                if (FText.at(FPos) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'l''eau' gives l'eau.
                    if (FPos + 1 < FText.size() && FText.at(FPos + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    return s;
                }
                s += FText.at(FPos++);
            }
            throw Exception(QStringLiteral("Expression incorrecte"));
        }
        if (c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit()) {
            qsizetype p = FPos + 1;
            while (p < FText.size() && (FText.at(p).isDigit() || FText.at(p) == QLatin1Char('.')))
                ++p;
            bool ok = false;
            const double d = FText.mid(FPos, p - FPos).toDouble(&ok);
            if (!ok)
                throw Exception(QStringLiteral("Expression incorrecte"));
            FPos = p;
            return d;
        }
        if (Word("true"))
            return true;
        if (Word("false"))
            return false;
        if (Word("null"))
            return QVariant(QMetaType::fromType<QString>());
        throw Exception(QStringLiteral("Expression incorrecte"));
    }

    // A reference, so the text must outlive the reader; Evaluer meets this by building and running
    // the reader within one statement.
    const QString &FText;
    const TGridTableView *FView;
    int FRecord;
    qsizetype FPos = 0;
    int FDepth = 0;
};

} // namespace

bool TGridConditionalRules::RegleExiste(const QString &AExpression) const {
    for (const TGridExpressionRule &r : FRules)
        if (r.Expression.compare(AExpression, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TGridConditionalRules::Delete(int AIndex) {
    if (AIndex >= 0 && AIndex < Count())
        FRules.erase(FRules.begin() + AIndex);
}

bool TGridConditionalRules::Evaluer(const QString &AExpression, int ARecordIndex) const {
    // The record is checked before reading, since Operand passes it to the data controller
    // unchecked.
    if (!FView || ARecordIndex < 0 || ARecordIndex >= FView->DataController()->RecordCount())
        return false;
    // An unreadable expression is false as a whole: "not [Inconnue] = 1" gives false, not true,
    // when that column does not exist.
    try {
        return TExpressionReader(AExpression, FView, ARecordIndex).Run();
    } catch (const Exception &) {
        return false;
    }
}

void TGridConditionalRules::Appliquer(TGridCellDrawInfo &ACell) const {
    for (const TGridExpressionRule &r : FRules)
        if (Evaluer(r.Expression, ACell.RecordIndex)) {
            // The two colours are settled separately: if rule 1 sets only a red background and
            // rule 2 only blue text, a record matching both gets both. Where both set a
            // background, rule 2 wins.
            if (r.Background.isValid())
                ACell.Background = r.Background;
            if (r.TextColor.isValid())
                ACell.TextColor = r.TextColor;
        }
}

QByteArray TGridConditionalRules::SaveRulesToStream() const {
    if (FRules.empty())
        return {};
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    // A colour that is not set is written as empty text, because name() on an invalid QColor would
    // give "#000000" and load back as black.
    for (const TGridExpressionRule &r : FRules)
        a.push_back({{"expression", r.Expression.toStdString()},
                     {"fond", r.Background.isValid() ? r.Background.name().toStdString() : std::string()},
                     {"texte", r.TextColor.isValid() ? r.TextColor.name().toStdString() : std::string()}});
    return QByteArray::fromStdString(a.dump());
}

void TGridConditionalRules::LoadRulesFromStream(const QByteArray &data) {
    // The rules are a user's stored blob: anything unreadable in it is refused with one French
    // message rather than a library's error.
    TJsonValue a;
    try {
        a = Json::ParseUtf8(data);
    } catch (const EJsonError &) {
        throw Exception(QStringLiteral("Règles de mise en forme illisibles"));
    }
    if (!a.is_array())
        throw Exception(QStringLiteral("Règles de mise en forme illisibles"));
    // Filled apart and moved in at the end, so a refusal halfway leaves the current rules
    // untouched.
    std::vector<TGridExpressionRule> rules;
    for (const auto &o : a) {
        if (!o.is_object())
            throw Exception(QStringLiteral("Règles de mise en forme illisibles"));
        TGridExpressionRule r;
        r.Expression = Json::GetString(o, QStringLiteral("expression"));
        r.Background = QColor(Json::GetString(o, QStringLiteral("fond")));
        r.TextColor = QColor(Json::GetString(o, QStringLiteral("texte")));
        rules.push_back(r);
    }
    FRules = std::move(rules);
}
